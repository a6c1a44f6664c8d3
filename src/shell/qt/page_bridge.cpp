#include "shell/qt/page_bridge.h"

#include <QPointer>
#include <algorithm>
#include <chrono>
#include <new>
#include <string>

#include "frame/commands/guarded_answer.h"
#include "platform/memory_reserve.h"
#include "records/json.h"
#include "records/strict_json.h"
#include "shell/qt/qt_text.h"
#include "shell/qt/ui_thread.h"

namespace torlu::shell {

PageBridge::PageBridge(std::string label, std::function<bool()> page_is_local,
                       std::function<void(PageCall)> route, QObject* parent)
    : QObject(parent),
      label_(std::move(label)),
      page_is_local_(std::move(page_is_local)),
      route_(std::move(route)),
      memory_ran_out_answer_(to_qstring(to_compact_text(Json(
          "TORLU could not send its answer: " + std::string(commands::kNotEnoughMemoryReason))))) {}

void PageBridge::beginDocument() {
    ++document_;
    listeners_.clear();
}

// Qt ends the process on an exception out of a slot, or out of work queued to its event loop: a
// shortage met on the way in or out is answered here instead.
void PageBridge::invoke(const QString& command, const QString& args_json, int call_id,
                        int asked_ms_ago) {
    try {
        route_call(command, args_json, call_id, asked_ms_ago);
    } catch (const std::bad_alloc&) {
        answer_memory_ran_out(call_id);
    }
}

void PageBridge::noteFocus(bool focused) {
    Q_EMIT pageFocusHeard(focused);
}

void PageBridge::route_call(const QString& command, const QString& args_json, int call_id,
                            int asked_ms_ago) {
    const std::uint64_t document = document_;
    QPointer<PageBridge> self(this);
    // Answers always travel through the UI thread's queue, like events do, so a page sees
    // events and answers in the order they were produced, whatever thread produced them.
    auto respond = [self, document, call_id](CommandAnswer result) {
        post_to_ui_thread([self, document, call_id, result = std::move(result)] {
            if (!self.isNull()) {
                self->answer(document, call_id, result);
            }
        });
    };

    const QByteArray args_text = args_json.toUtf8();
    auto args = parse_call_arguments(std::string_view(args_text.constData(), args_text.size()));
    if (!args || !args->json().is_object()) {
        respond(std::unexpected("invalid args for command `" + command.toStdString() +
                                "`: " + (args ? "expected a JSON object" : args.error())));
        return;
    }
    route_(PageCall{
        .command = command.toStdString(),
        .args = std::move(*args),
        .window_label = label_,
        .from_local_page = page_is_local_(),
        .respond = std::move(respond),
        .asked_ago = std::chrono::milliseconds(std::max(asked_ms_ago, 0)),
    });
}

void PageBridge::answer(std::uint64_t document, int call_id, const CommandAnswer& result) {
    if (document != document_) {
        return;
    }
    // The text of a large answer asks for more memory than its value, and its copy for the page
    // as much again; where that runs short, the page hears so instead.
    try {
        const bool ok = result.has_value();
        const QString text =
            to_qstring(ok ? to_compact_text(*result) : to_compact_text(Json(result.error())));
        Q_EMIT answered(call_id, ok, text);
        return;
    } catch (const std::bad_alloc&) {
    }
    answer_memory_ran_out(call_id);
}

void PageBridge::answer_memory_ran_out(int call_id) noexcept {
    try {
        Q_EMIT answered(call_id, false, memory_ran_out_answer_);
    } catch (const std::bad_alloc&) {
        // Not even that could be sent: the page's call stays unanswered, and the page goes on.
    }
    // What was built for the call is freed by now, and the UI thread's shortage ends here.
    platform::retake_memory_reserve();
}

void PageBridge::deliver_event(std::string_view event, const Json& payload) {
    for (const EventListeners::Listener& listener : listeners_.listeners_of(event)) {
        Q_EMIT callbackFired(static_cast<int>(listener.handler),
                             to_qstring(event_message(event, listener.event_id, payload)));
    }
}

}  // namespace torlu::shell
