#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>

#include "records/json.h"
#include "shell/bridge/event_listeners.h"
#include "shell/bridge/page_calls.h"

namespace torlu::shell {

// The native end of one page's bridge, published on that page's web channel. It knows the label
// of its window (the calling window of every call) and the page's event subscriptions.
class PageBridge final : public QObject {
    Q_OBJECT

  public:
    // `route` receives every call of the page, on the UI thread.
    PageBridge(std::string label, std::function<bool()> page_is_local,
               std::function<void(PageCall)> route, QObject* parent);

    const std::string& label() const { return label_; }
    EventListeners& listeners() { return listeners_; }

    // Calls the page's handlers of `event`, in the order they subscribed. UI thread only.
    void deliver_event(std::string_view event, const Json& payload);

  public Q_SLOTS:
    // Called by the page script once per document, before its first call.
    void beginDocument();
    // `asked_ms_ago`: how long before this call the page asked for it (0 for a call sent at once;
    // a page holds a record's changes until the one before is answered).
    void invoke(const QString& command, const QString& args_json, int call_id, int asked_ms_ago);
    // Called by the page script when the page gets or loses the keyboard focus.
    void noteFocus(bool focused);

  Q_SIGNALS:
    void answered(int call_id, bool ok, const QString& json);
    void callbackFired(int callback_id, const QString& json);
    // The page's word on its focus; every call it made before has been routed.
    void pageFocusHeard(bool focused);

  private:
    void route_call(const QString& command, const QString& args_json, int call_id,
                    int asked_ms_ago);
    void answer(std::uint64_t document, int call_id, const CommandAnswer& result);
    // Tells the page that memory ran out for its call, and ends the UI thread's shortage.
    void answer_memory_ran_out(int call_id) noexcept;

    std::string label_;
    std::function<bool()> page_is_local_;
    std::function<void(PageCall)> route_;
    EventListeners listeners_;
    // Counts documents, so answers of a call made by an earlier document are dropped.
    std::uint64_t document_ = 0;
    // Made with the bridge, while memory is plentiful: sent once memory has run out, it asks for
    // no conversion.
    const QString memory_ran_out_answer_;
};

}  // namespace torlu::shell
