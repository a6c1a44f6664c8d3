#include "shell/qt/page_bridge.h"

#include <QPointer>
#include <new>
#include <string>

#include "frame/commands/guarded_answer.h"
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
      route_(std::move(route)) {}

void PageBridge::beginDocument() {
    ++document_;
    listeners_.clear();
}

void PageBridge::invoke(const QString& command, const QString& args_json, int call_id) {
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
    });
}

void PageBridge::answer(std::uint64_t document, int call_id, const CommandAnswer& result) {
    if (document != document_) {
        return;
    }
    // The text of a large answer asks for more memory than its value; where that runs short, the
    // page hears so instead.
    std::string text;
    bool ok = result.has_value();
    try {
        text = ok ? to_compact_text(*result) : to_compact_text(Json(result.error()));
    } catch (const std::bad_alloc&) {
        ok = false;
        text = to_compact_text(Json("TORLU could not send its answer: " +
                                    std::string(commands::kNotEnoughMemoryReason)));
    }
    Q_EMIT answered(call_id, ok, to_qstring(text));
}

void PageBridge::deliver_event(std::string_view event, const Json& payload) {
    for (const EventListeners::Listener& listener : listeners_.listeners_of(event)) {
        Q_EMIT callbackFired(static_cast<int>(listener.handler),
                             to_qstring(event_message(event, listener.event_id, payload)));
    }
}

}  // namespace torlu::shell
