/*
 * Smoke tests for the desktop shell. One RunningShell is built for the whole suite: a fake
 * environment, a database, a DesktopShell with three web windows, and the real CommandDispatcher,
 * behind a handler that counts every call and answers two test-only commands itself.
 * SetUpTestSuite waits until every page has loaded and exposes `window.__TORLU__`. The tests then
 * drive the pages through evaluate, await_promise and spin_until, and check the bridge, events,
 * the security policy, window state and threading. The tests share that one shell, so those that
 * maximize, show or quit put the state back before they end. The last tests start the real
 * executable with launch_environment, in subfolders of the suite's temporary folder.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QWebEnginePage>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "context/context.h"
#include "frame/commands/dispatch.h"
#include "frame/startup/second_instance.h"
#include "frame/startup/setup_app.h"
#include "frame/startup/tray_icons.h"
#include "platform/desktop_entry.h"
#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_environment.h"
#include "platform/fake/recording_clipboard.h"
#include "platform/fake/recording_opener.h"
#include "platform/single_instance.h"
#include "records/json.h"
#include "shell/config/app_identity.h"
#include "shell/config/embedded_assets.h"
#include "shell/config/shell_context.h"
#include "shell/qt/desktop_shell.h"
#include "shell/qt/ui_thread.h"
#include "shell/smoke/page_driver.h"
#include "shell/smoke/real_launch.h"
#include "store/database.h"
#include "support/temp_dir.h"

namespace torlu::shell {
namespace {

namespace fs = std::filesystem;
using testing::await_promise;
using testing::evaluate;
using testing::launch_environment;
using testing::Settled;
using testing::spin_until;

// Window labels of the running shell. Tests loop over them in this order, and RunningShell::page
// looks pages up by these exact strings.
constexpr const char* kLabels[] = {"main", "spotlight", "tray-popover"};

// Builds without the web interface (the sanitizer build among them) embed a small built-in page.
bool web_interface_embedded() {
    // The key "/assets/builtin.js" marks the small built-in page. Finding it returns false at
    // once; if no embedded key matches, the full web interface is assumed.
    for (const EmbeddedAsset& file : embedded_web_assets().files) {
        if (file.key == "/assets/builtin.js") {
            return false;
        }
    }
    return true;
}

// One real shell for the whole suite: three web windows over the embedded pages, the real
// command table behind the bridge, and one extra command of the test's own.
struct RunningShell {
    // All members are built before this body runs, in the order they are declared. The handler is
    // installed before create_windows, so the pages' very first calls already go through the
    // counting and routing below.
    RunningShell() {
        fs::create_directories(dir / "run");
        fs::permissions(dir / "run", fs::perms::owner_all);
        env.set("LOCALAPPDATA", (dir / "appdata").string());
        env.set("XDG_RUNTIME_DIR", (dir / "run").string());
        // Returning true means the handler took the invocation itself. Any other name goes to the
        // real dispatcher, whose result is returned.
        shell.set_command_handler([this](Invocation invocation) {
            {
                std::lock_guard hold(calls_mutex);
                // The key is "label name", e.g. "main get_collector_health". The same mutex guards
                // calls_of, so a count read by a test is never torn.
                ++calls[invocation.window_label + " " + invocation.name];
            }
            if (invocation.name == "smoke_emit_then_answer") {
                emit_then_answer(std::move(invocation));
                return true;
            }
            if (invocation.name == "smoke_asked_ago") {
                // Answers with the count of asked_ago. The test reads it as milliseconds:
                // {askedMsAgo: 1500} must come back between 1500 and 2500.
                invocation.respond(OrderedJson(invocation.asked_ago.count()));
                return true;
            }
            return dispatcher.dispatch(std::move(invocation));
        });
        shell.create_windows();
    }

    // Raises an event inside the command, then answers; from a worker thread when asked, as the
    // sign-in commands do.
    void emit_then_answer(Invocation invocation) {
        // A missing "event" argument gives an empty event name. The event is emitted before either
        // answer, and AnEventRaisedInsideACommandArrivesBeforeItsAnswer checks that the page sees
        // it in that order.
        const std::string event = invocation.args.json().value("event", "");
        (void)shell.emit(event, Json{{"step", "event"}});
        if (invocation.args.json().value("fromWorker", false)) {
            // The worker gets its own copy of the respond callback and answers off the calling
            // thread. join makes sure the answer is sent before emit_then_answer returns.
            std::thread worker([respond = invocation.respond] { respond(OrderedJson("answer")); });
            worker.join();
        } else {
            invocation.respond(OrderedJson("answer"));
        }
    }

    // Dereferences without a check, so it is only called with labels from kLabels.
    QWebEnginePage& page(const char* label) { return *shell.page(label); }

    // How often the page of window `label` called `command`.
    int calls_of(const std::string& label, const std::string& command) {
        std::lock_guard hold(calls_mutex);
        // operator[] inserts a zero for a pair that was never called, so an uncalled command reads
        // 0 instead of failing.
        return calls[label + " " + command];
    }

    std::mutex calls_mutex;
    std::map<std::string, int> calls;

    // Construction follows this order: database takes env, the shell shares state.shutting_down,
    // context refers to all the earlier members, and dispatcher uses context. Destruction runs in
    // reverse, so dispatcher and context go before shell and dir.
    torlu::testing::TempDir dir;
    platform::FakeEnvironment env;
    platform::FakeClock clock;
    store::Database database{env};
    AppState state{clock.now_monotonic()};
    ShellContext shell_context = build_shell_context(embedded_web_assets());
    // The web engine keeps its data under the temporary folder. shutting_down is the same flag the
    // quit test sets and resets.
    DesktopShell shell{shell_context, dir.path() / "webview", state.shutting_down};
    platform::RecordingOpener opener;
    platform::RecordingClipboard clipboard;
    Context context{env, clock, database, state, shell, opener, clipboard};
    CommandDispatcher dispatcher{context};
};

class ShellSmoke : public ::testing::Test {
  protected:
    // Built once for the suite. If one page fails to load, ASSERT_TRUE leaves this function at
    // once, and the labels after it are not waited for.
    static void SetUpTestSuite() {
        running_ = new RunningShell();
        for (const char* label : kLabels) {
            const bool ready = spin_until([&] {
                return evaluate(running_->page(label),
                                "document.readyState === 'complete' && "
                                "typeof window.__TORLU__ === 'object'")
                    .toBool();
            });
            ASSERT_TRUE(ready) << label << " did not load its page";
        }
    }
    // Deleting the shell destroys its members in reverse order.
    static void TearDownTestSuite() {
        delete running_;
        running_ = nullptr;
    }

    static RunningShell& running() { return *running_; }

    // command and args are pasted into the script as text, so args is any JavaScript expression,
    // e.g. "{}" or a function called on the spot. When the promise never settles, the expectation
    // fails and a default Settled is returned.
    static Settled invoke(const char* label, const QString& command, const QString& args) {
        auto settled =
            await_promise(running().page(label),
                          QStringLiteral("window.__TORLU__.invoke('%1', %2)").arg(command, args));
        EXPECT_TRUE(settled) << "no answer to " << command.toStdString();
        return settled.value_or(Settled{});
    }

    // Subscribes the page to `event`, collecting every delivery in window.__received[event].
    static double listen(const char* label, const QString& event) {
        const auto settled = await_promise(running().page(label), QStringLiteral(R"js(
                (window.__received = window.__received || {},
                 window.__received['%1'] = [],
                 window.__TORLU__.invoke('plugin:event|listen', {
                   event: '%1', target: { kind: 'Any' },
                   handler: window.__TORLU__.transformCallback(
                       (e) => window.__received['%1'].push(e)) }))
            )js")
                                                                      .arg(event));
        EXPECT_TRUE(settled && settled->ok && settled->value.isDouble());
        return settled ? settled->value.toDouble() : 0;
    }

    // Serializes the list inside the page and parses it back. An event never listened for gives
    // "[]", which is an empty array.
    static QJsonArray received(const char* label, const QString& event) {
        return QJsonDocument::fromJson(
                   evaluate(running().page(label),
                            QStringLiteral("JSON.stringify((window.__received || {})['%1'] || [])")
                                .arg(event))
                       .toString()
                       .toUtf8())
            .array();
    }

  private:
    static RunningShell* running_;
};

// Null until SetUpTestSuite runs.
RunningShell* ShellSmoke::running_ = nullptr;

// Every page gets the bridge functions and its own label, runs in a secure context, and does not
// see QWebChannel. Spotlight and the tray popover load the same index page, told apart by the
// surface query.
TEST_F(ShellSmoke, EveryPageGetsTheBridgeWithItsOwnLabel) {
    for (const char* label : kLabels) {
        QWebEnginePage& page = running().page(label);
        EXPECT_EQ(evaluate(page, "window.__TORLU__.label").toString(), label);
        EXPECT_TRUE(evaluate(page,
                             "typeof window.__TORLU__.invoke === 'function' && "
                             "typeof window.__TORLU__.transformCallback === 'function' && "
                             "typeof window.__TORLU__.unregisterCallback === 'function'")
                        .toBool());
        // The channel client stays private to the bridge.
        EXPECT_EQ(evaluate(page, "typeof window.QWebChannel").toString(), "undefined");
        EXPECT_TRUE(evaluate(page, "window.isSecureContext").toBool()) << label;
    }
    EXPECT_EQ(evaluate(running().page("spotlight"), "location.search").toString(),
              "?surface=spotlight");
    EXPECT_EQ(evaluate(running().page("tray-popover"), "location.href").toString(),
              "torlu://localhost/index.html?surface=tray");
}

// window() returns null for a label the shell did not create.
TEST_F(ShellSmoke, OnlyMainIsShownAtStart) {
    EXPECT_EQ(running().shell.window("main")->is_visible(), true);
    EXPECT_EQ(running().shell.window("spotlight")->is_visible(), false);
    EXPECT_EQ(running().shell.window("tray-popover")->is_visible(), false);
    EXPECT_EQ(running().shell.window("elsewhere"), nullptr);
}

// get_settings reaches the real command table from a page other than main. An unknown name is
// rejected with the dispatcher's "not found" message.
TEST_F(ShellSmoke, PagesCallTheCommandTableThroughTheBridge) {
    const Settled settings = invoke("spotlight", "get_settings", "{}");
    ASSERT_TRUE(settings.ok) << settings.value.toString().toStdString();
    EXPECT_EQ(settings.value.toObject().value("syncMode").toString(), "local_only");

    const Settled unknown = invoke("main", "no_such_command", "{}");
    EXPECT_FALSE(unknown.ok);
    EXPECT_EQ(unknown.value.toString(), "command no_such_command not found");
}

// A page's call may say how long ago it was asked for (a change the page held back): the command
// hears it, at most a day; a call that says nothing, or nothing usable, was asked just now.
TEST_F(ShellSmoke, TheBridgeCarriesHowLongAgoACallWasAsked) {
    // The upper bounds leave 1000 ms for the round trip. A negative or non-numeric value counts as
    // 0. 1e15 is capped at exactly 86400000, which is 24 × 60 × 60 × 1000 ms, i.e. one day.
    struct Case {
        const char* options;
        double at_least;
        double at_most;
    };
    const Case cases[] = {
        {"{askedMsAgo: 1500}", 1500, 2500},
        {"undefined", 0, 1000},
        {"{askedMsAgo: -40}", 0, 1000},
        {"{askedMsAgo: 'soon'}", 0, 1000},
        {"{askedMsAgo: 1e15}", 86400000, 86400000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        const auto settled = await_promise(
            running().page("main"),
            QStringLiteral("window.__TORLU__.invoke('smoke_asked_ago', {}, %1)").arg(c.options));
        ASSERT_TRUE(settled && settled->ok);
        EXPECT_GE(settled->value.toDouble(), c.at_least);
        EXPECT_LE(settled->value.toDouble(), c.at_most);
    }
}

// 2000 nested arrays exceed the argument parser's recursion limit, so the call is refused before
// get_settings runs. The plain call that follows shows the bridge still works afterwards.
TEST_F(ShellSmoke, ArgumentsNestedTooDeeplyAreRefusedBeforeAnyCommandRuns) {
    const Settled deep = invoke(
        "main", "get_settings",
        "(() => { let v = 0; for (let i = 0; i < 2000; i++) v = [v]; return {a: v, b: 1}; })()");
    EXPECT_FALSE(deep.ok);
    EXPECT_EQ(deep.value.toString(),
              "invalid args for command `get_settings`: recursion limit exceeded");
    EXPECT_TRUE(invoke("main", "get_settings", "{}").ok);
}

// Each listed command is refused with "<name> not allowed", even with empty arguments.
TEST_F(ShellSmoke, ShellCommandsOutsideThePermissionsAreRefused) {
    for (const char* command : {"plugin:window|set_size", "plugin:app|exit",
                                "plugin:webview|create_webview_window", "plugin:event|emit"}) {
        const Settled refused = invoke("main", command, "{}");
        EXPECT_FALSE(refused.ok) << command;
        EXPECT_EQ(refused.value.toString(), QString(command) + " not allowed");
    }
}

// Each page subscribes and keeps its own listen id. Two events are then emitted, and each page
// must get exactly two, in that order, with the first carrying the id returned by its own listen.
TEST_F(ShellSmoke, EventsReachEveryPageInEmissionOrder) {
    std::map<std::string, double> event_ids;
    for (const char* label : kLabels) {
        event_ids[label] = listen(label, "smoke-fanout");
    }
    ASSERT_TRUE(running().shell.emit("smoke-fanout", Json{{"n", 1}}));
    // From another thread too, as the background tasks emit.
    std::thread([] { (void)running().shell.emit("smoke-fanout", Json("second")); }).join();

    for (const char* label : kLabels) {
        ASSERT_TRUE(spin_until([&] { return received(label, "smoke-fanout").size() == 2; }))
            << label;
        const QJsonArray events = received(label, "smoke-fanout");
        EXPECT_EQ(events[0].toObject().value("event").toString(), "smoke-fanout");
        EXPECT_EQ(events[0].toObject().value("id").toDouble(), event_ids[label]);
        EXPECT_EQ(events[0].toObject().value("payload").toObject().value("n").toInt(), 1);
        EXPECT_EQ(events[1].toObject().value("payload").toString(), "second");
    }
}

// The marker is emitted after the unlistened event. Since delivery keeps emission order, once the
// marker has arrived the earlier event would have arrived too if the listener were still there, so
// its empty list proves delivery stopped.
TEST_F(ShellSmoke, UnlistenStopsDelivery) {
    const double event_id = listen("main", "smoke-unlisten");
    const Settled stopped =
        invoke("main", "plugin:event|unlisten",
               QStringLiteral("{event: 'smoke-unlisten', eventId: %1}").arg(event_id));
    EXPECT_TRUE(stopped.ok);
    ASSERT_TRUE(running().shell.emit("smoke-unlisten", Json(nullptr)));
    listen("main", "smoke-unlisten-marker");
    ASSERT_TRUE(running().shell.emit("smoke-unlisten-marker", Json(nullptr)));
    ASSERT_TRUE(spin_until([] { return received("main", "smoke-unlisten-marker").size() == 1; }));
    EXPECT_TRUE(received("main", "smoke-unlisten").isEmpty());
}

TEST_F(ShellSmoke, AnEventRaisedInsideACommandArrivesBeforeItsAnswer) {
    // Runs once answering on the calling thread and once from a worker. The promise's then
    // collects the steps received so far and appends the answer. ["event", "answer"] therefore
    // shows the event landed before the promise resolved.
    for (const char* from_worker : {"false", "true"}) {
        const QString event = QStringLiteral("smoke-order-%1").arg(from_worker);
        listen("main", event);
        const auto order = await_promise(running().page("main"), QStringLiteral(R"js(
                window.__TORLU__.invoke('smoke_emit_then_answer',
                                        { event: '%1', fromWorker: %2 })
                  .then((answer) => window.__received['%1'].map((e) => e.payload.step)
                                      .concat([answer]))
            )js")
                                                                     .arg(event, from_worker));
        ASSERT_TRUE(order && order->ok);
        EXPECT_EQ(order->value.toArray(), QJsonArray({"event", "answer"})) << from_worker;
    }
}

TEST_F(ShellSmoke, ThePolicyRefusesInlineScripts) {
    QWebEnginePage& page = running().page("main");
    // Injects an inline script and waits 200 ms. The script must not run, and a
    // securitypolicyviolation for script-src-elem must be reported.
    const auto outcome = await_promise(page, R"js(
        new Promise((resolve) => {
          let violated = '';
          document.addEventListener('securitypolicyviolation',
                                    (e) => { violated = e.effectiveDirective; });
          const script = document.createElement('script');
          script.textContent = 'window.__inlineRan = true;';
          document.head.appendChild(script);
          setTimeout(() => resolve({ ran: window.__inlineRan === true, violated }), 200);
        })
    )js");
    ASSERT_TRUE(outcome && outcome->ok);
    EXPECT_FALSE(outcome->value.toObject().value("ran").toBool());
    EXPECT_EQ(outcome->value.toObject().value("violated").toString(), "script-src-elem");

    // The policy must be the first element of the head: a Content-Security-Policy meta whose
    // script-src allows 'self' plus sha256 hashes.
    const QString meta = evaluate(page, R"js(
        (() => { const first = document.head.firstElementChild;
                 return first.httpEquiv + ' ' + first.content; })()
    )js")
                             .toString();
    EXPECT_TRUE(meta.startsWith("Content-Security-Policy default-src 'self';"))
        << meta.toStdString();
    EXPECT_TRUE(meta.contains("script-src 'self' 'sha256-")) << meta.toStdString();
}

// The engine drops what it cannot parse without a word: a media query it does not understand
// reads "not all", and a rule whose every value it refuses keeps no declaration. Rules under an
// @supports condition the engine does not meet are expected to be dropped.
TEST_F(ShellSmoke, TheEngineUnderstandsEveryRuleOfThePageStyles) {
    // Walks every stylesheet recursively, skipping @supports blocks the engine does not meet. It
    // records media rules read as "not all" (first 80 characters) and style rules with no
    // declarations. With no stylesheet at all it returns 'no stylesheet', so the check fails
    // instead of passing on "[]".
    const std::string dropped = evaluate(running().page("main"), R"js(
        (() => {
          const dropped = [];
          const walk = (rules) => {
            for (const rule of rules) {
              if (rule instanceof CSSSupportsRule && !CSS.supports(rule.conditionText)) continue;
              if (rule instanceof CSSMediaRule && rule.media.mediaText === 'not all') {
                dropped.push(rule.cssText.slice(0, 80));
              }
              if (rule instanceof CSSStyleRule && rule.style.length === 0) {
                dropped.push(rule.selectorText);
              }
              if (rule.cssRules) walk(rule.cssRules);
            }
          };
          for (const sheet of document.styleSheets) walk(sheet.cssRules);
          return document.styleSheets.length > 0 ? JSON.stringify(dropped) : 'no stylesheet';
        })()
    )js")
                                    .toString()
                                    .toStdString();
    EXPECT_EQ(dropped, "[]");
    // The Quick Tour check only applies to the full web interface.
    if (!web_interface_embedded()) {
        return;
    }

    // At the main window's width the Quick Tour pill shows its label.
    const bool label_shown = spin_until([] {
        return evaluate(running().page("main"), R"js(
            (() => {
              const pill = document.querySelector('button[title="Interactive 4-step walkthrough"]');
              const label = pill && pill.querySelector('span');
              return !!label && innerWidth >= 768 && getComputedStyle(label).display !== 'none';
            })()
        )js")
            .toBool();
    });
    EXPECT_TRUE(label_shown);
}

TEST_F(ShellSmoke, UnknownPathsAreAnsweredWithThePage) {
    // This engine's Fetch API does not serve custom schemes; XMLHttpRequest does.
    const auto fetched = await_promise(running().page("main"), R"js(
        new Promise((resolve, reject) => {
          const request = new XMLHttpRequest();
          request.open('GET', '/no/such/file.png?x=1');
          request.onload = () => resolve({
            type: request.getResponseHeader('content-type'),
            page: request.responseText.includes('<title>TORLU</title>') });
          request.onerror = () => reject('request failed');
          request.send();
        })
    )js");
    ASSERT_TRUE(fetched && fetched->ok) << fetched->value.toString().toStdString();
    EXPECT_TRUE(fetched->value.toObject().value("type").toString().startsWith("text/html"));
    EXPECT_TRUE(fetched->value.toObject().value("page").toBool());
}

TEST_F(ShellSmoke, PagesCannotLeaveTheirOrigin) {
    QWebEnginePage& page = running().page("tray-popover");
    // Waits 300 ms after window.open. It passes if no window object was returned, or if the
    // returned one reports closed.
    const auto opened = await_promise(page, R"js(
        new Promise((resolve) => {
          const opened = window.open('index.html');
          setTimeout(() => resolve(opened === null ? 'null' : 'closed=' + opened.closed), 300);
        })
    )js");
    ASSERT_TRUE(opened);
    // The page may get a window object, but the window it stands for is never made.
    const QString outcome = opened->value.toString();
    EXPECT_TRUE(outcome == "null" || outcome == "closed=true") << outcome.toStdString();
    // Tries to navigate to an outside origin. Without a spin_until predicate that can ever hold,
    // spin_until just waits out 300 ms, after which the URL and the bridge label must be
    // unchanged.
    evaluate(page, "location.href = 'https://example.invalid/'; true");
    spin_until([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(page.url().toString(), "torlu://localhost/index.html?surface=tray");
    EXPECT_EQ(evaluate(page, "window.__TORLU__.label").toString(), "tray-popover");
}

// A page is loaded once. The engine's own actions, the page's script and a later load by the
// shell all leave its document as it is: a page loaded again seconds after its load leaves the
// engine's renderer, and with it every window, spinning for good.
TEST_F(ShellSmoke, APageIsLoadedOnceAndNeverAgain) {
    // A marker set on window survives only if no new document replaces the current one. Every
    // reload and navigation path is tried, then 1500 ms are waited out before the marker is read.
    QWebEnginePage& page = running().page("spotlight");
    const QUrl url = page.url();
    evaluate(page, "window.__kept = 'the same document'; true");
    for (const auto action : {QWebEnginePage::Reload, QWebEnginePage::ReloadAndBypassCache,
                              QWebEnginePage::Back, QWebEnginePage::Forward}) {
        page.triggerAction(action);
    }
    evaluate(page, "location.reload(); true");
    evaluate(page, "location.assign(location.href); true");
    page.load(url);
    page.setUrl(url);
    spin_until([] { return false; }, std::chrono::milliseconds(1500));
    EXPECT_EQ(evaluate(page, "window.__kept").toString(), "the same document");
    EXPECT_EQ(page.url(), url);
    EXPECT_EQ(evaluate(page, "window.__TORLU__.label").toString(), "spotlight");
}

TEST_F(ShellSmoke, DoublePressTogglesMaximizeOfResizableWindowsOnly) {
    // Spotlight accepts the toggle yet stays unmaximized. Main toggles twice, so it ends in the
    // state it started in for the tests after this one.
    EXPECT_TRUE(invoke("spotlight", "plugin:window|internal_toggle_maximize", "{}").ok);
    EXPECT_EQ(running().shell.window("spotlight")->is_maximized(), false);

    ShellWindow& main = *running().shell.window("main");
    // is_maximized returns an optional; value() requires it to hold an answer here.
    const bool before = main.is_maximized().value();
    EXPECT_TRUE(invoke("main", "plugin:window|internal_toggle_maximize", "{}").ok);
    spin_until([&] { return main.is_maximized() == !before; }, std::chrono::seconds(2));
    EXPECT_EQ(main.is_maximized(), !before);
    EXPECT_TRUE(invoke("main", "plugin:window|internal_toggle_maximize", "{}").ok);
    spin_until([&] { return main.is_maximized() == before; }, std::chrono::seconds(2));
    EXPECT_EQ(main.is_maximized(), before);
}

TEST_F(ShellSmoke, TheDragRegionScriptTurnsADoublePressIntoMaximize) {
    QWebEnginePage& page = running().page("main");
    // Builds a drag region holding a label, a button and a separator inside a role="menu". __press
    // sends a bubbling mousedown with the given click count (detail) and mouse button (0 is
    // primary, 2 secondary).
    evaluate(page, R"js(
        (() => {
          const region = document.createElement('div');
          region.id = 'smoke-region';
          region.setAttribute('data-torlu-drag-region', '');
          region.innerHTML = '<span id="smoke-label">title</span><button id="smoke-button">x</button>' +
              '<div role="menu"><div id="smoke-divider" role="separator"></div></div>';
          document.body.appendChild(region);
          window.__press = (id, detail, button) => document.getElementById(id).dispatchEvent(
              new MouseEvent('mousedown', { bubbles: true, button: button, detail: detail }));
          return true;
        })()
    )js");
    ShellWindow& main = *running().shell.window("main");
    const bool before = main.is_maximized().value();
    // Waits up to 500 ms for main's maximized state to differ from the start, then reports whether
    // it did. Each press that must not maximize therefore takes the full 500 ms.
    const auto maximized_changes = [&](const char* press) {
        evaluate(page, press);
        spin_until([&] { return main.is_maximized() != before; }, std::chrono::milliseconds(500));
        return main.is_maximized() != before;
    };
    EXPECT_FALSE(maximized_changes("__press('smoke-button', 2, 0)")) << "a button keeps its click";
    EXPECT_FALSE(maximized_changes("__press('smoke-label', 2, 2)")) << "not the primary button";
    EXPECT_FALSE(maximized_changes("__press('smoke-divider', 2, 0)"))
        << "an open menu keeps its presses";
    // Only a primary double press on plain region content toggles. The press on the region itself
    // toggles back, leaving main as it was.
    EXPECT_TRUE(maximized_changes("__press('smoke-label', 2, 0)"));
    evaluate(page, "__press('smoke-region', 2, 0)");
    EXPECT_TRUE(spin_until([&] { return main.is_maximized() == before; }));
}

TEST_F(ShellSmoke, SetUpBuildsTheTrayAndKeepsItsStatusItem) {
    // Inputs are the launch arguments, the starting collector state and its icon. The launch
    // handler passed to setup_app does nothing.
    const SetupInputs inputs{{"/usr/bin/torlu"},
                             CollectorState::shield,
                             tray_icon_png_for_state(CollectorState::shield)};
    const auto ready = setup_app(running().state, inputs, running().shell,
                                 [](std::vector<std::string>, std::string_view) {});
    ASSERT_TRUE(ready) << ready.error();
    TrayHandle* tray = running().shell.tray("torlu-tray");
    ASSERT_NE(tray, nullptr);
    EXPECT_EQ(running().shell.tray("other"), nullptr);
    EXPECT_TRUE(tray->set_icon_png(tray_icon_png_for_state(CollectorState::live)));
    EXPECT_TRUE(tray->set_tooltip("TORLU \u2014 Paused (Standby)"));
    // An empty PNG is refused instead of clearing the icon.
    EXPECT_FALSE(tray->set_icon_png(std::span<const unsigned char>()));
    // Both the locked value and what it holds must be set before the status item's text can be
    // changed.
    auto status = running().state.tray_status_item.lock();
    ASSERT_TRUE(status && **status);
    EXPECT_TRUE((**status)->set_text("Collector: Paused"));

    // Menus read "&" as a mnemonic marker; item texts keep theirs.
    QAction action(menu_text("Privacy & Vault"));
    EXPECT_EQ(action.iconText(), "Privacy & Vault");
}

// What a command on a worker does to a window is done on the UI thread, which it waits for.
TEST_F(ShellSmoke, AWorkerMovesWindowsThroughTheUiThread) {
    ShellWindow& popover = *running().shell.window("tray-popover");
    // The step runs on an async thread while this thread, the UI thread, keeps spinning so the
    // posted window step can run. A bare get() would block both threads.
    const auto on_worker = [](auto step) {
        auto done = std::async(std::launch::async, step);
        EXPECT_TRUE(spin_until(
            [&] { return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        return done.get();
    };
    EXPECT_TRUE(on_worker([&] { return popover.show(); }));
    EXPECT_EQ(on_worker([&] { return popover.is_visible(); }), true);
    EXPECT_TRUE(on_worker([&] { return popover.hide(); }));
    // Read directly on the UI thread, after the worker's hide.
    EXPECT_EQ(popover.is_visible(), false);
}

// At quit the UI thread ends the workers and waits for them: a worker's step of a window, asked
// for once quit has begun or waiting when it begins, fails at once instead of holding that
// thread up for its whole patience.
TEST_F(ShellSmoke, AWorkerWaitingForTheUiThreadIsLetGoOnceQuitBegins) {
    // This thread sleeps instead of spinning, so the worker's posted step stays queued as the UI
    // thread stays busy. Setting quitting must release the waiting worker with no answer, well
    // within half of kUiThreadPatience, and a step asked after that must fail at once.
    ShellWindow& main = *running().shell.window("main");
    std::atomic<bool>& quitting = running().state.shutting_down;
    auto waiting = std::async(std::launch::async, [&] { return main.is_visible(); });
    // Time for the worker to post its step; the UI thread, blocked in this test as in the
    // dispatcher's end, takes none of it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto quit_at = std::chrono::steady_clock::now();
    quitting = true;
    const auto answer = waiting.get();
    const auto let_go_after = std::chrono::steady_clock::now() - quit_at;
    const auto later = std::async(std::launch::async, [&] { return main.is_visible(); }).get();
    // Reset right after both answers, so the check on the UI thread and the later tests run with
    // the shell no longer quitting.
    quitting = false;
    EXPECT_FALSE(answer);
    EXPECT_FALSE(later);
    EXPECT_LT(let_go_after, kUiThreadPatience / 2);
    EXPECT_TRUE(main.is_visible().has_value()) << "the UI thread's own steps go on";
}

// A hidden window's page knows it is hidden and leaves its reads until it is shown, then reads
// at once.
// (The built-in page of builds without the web interface reads nothing: there only the
// visibility the page sees is checked.)
TEST_F(ShellSmoke, AHiddenPageReadsOnlyOnceShown) {
    // Only the full web interface reads collector health; the built-in page just has its
    // visibility checked.
    const bool reads = web_interface_embedded();
    QWebEnginePage& page = running().page("spotlight");
    ShellWindow& spotlight = *running().shell.window("spotlight");
    ASSERT_EQ(spotlight.is_visible(), false);
    EXPECT_EQ(evaluate(page, "document.visibilityState").toString(), "hidden");
    if (reads) {
        // The shown main page's first reads are sent once its script has run, which may be
        // after the page counts as loaded.
        EXPECT_TRUE(
            spin_until([&] { return running().calls_of("main", "get_collector_health") > 0; }));
        EXPECT_EQ(running().calls_of("spotlight", "get_collector_health"), 0);
    }

    ASSERT_TRUE(spotlight.show());
    EXPECT_TRUE(spin_until(
        [&] { return evaluate(page, "document.visibilityState").toString() == "visible"; }));
    if (reads) {
        EXPECT_TRUE(spin_until(
            [&] { return running().calls_of("spotlight", "get_collector_health") >= 1; }));
    }
    ASSERT_TRUE(spotlight.hide());
    EXPECT_TRUE(spin_until(
        [&] { return evaluate(page, "document.visibilityState").toString() == "hidden"; }));
}

// Another process holds the database's write lock: a page's write waits on a worker while the
// page's other calls are answered and the UI thread goes on.
TEST_F(ShellSmoke, APageIsAnsweredWhileItsWriteWaitsOnALockedDatabase) {
    QWebEnginePage& page = running().page("main");
    // A separate connection takes the write lock with BEGIN IMMEDIATE. snooze_thread is started
    // without awaiting it, and other calls must still be answered while it stays "waiting". COMMIT
    // releases the lock so the write can finish.
    auto collector = running().database.open();
    ASSERT_TRUE(collector) << collector.error();
    ASSERT_TRUE(collector->execute_batch("BEGIN IMMEDIATE"));
    evaluate(page, R"js(
        (window.__snooze = 'waiting',
         window.__TORLU__.invoke('snooze_thread', { threadId: 'smoke-thread', hours: 1 })
           .then(() => { window.__snooze = 'answered'; }, (e) => { window.__snooze = String(e); }),
         true)
    )js");
    const Settled policy = invoke("main", "get_vault_policy", "{}");
    EXPECT_TRUE(policy.ok) << policy.value.toString().toStdString();
    const Settled listened =
        invoke("main", "plugin:event|listen", "{event: 'smoke-locked', handler: 1}");
    EXPECT_TRUE(listened.ok);
    EXPECT_EQ(evaluate(page, "window.__snooze").toString(), "waiting");

    ASSERT_TRUE(collector->execute_batch("COMMIT"));
    EXPECT_TRUE(
        spin_until([&] { return evaluate(page, "window.__snooze").toString() != "waiting"; }));
    EXPECT_EQ(evaluate(page, "window.__snooze").toString(), "answered");
}

// As users expect of a tray program: the system's close button only hides the main window; the
// program keeps running and a second launch (or the tray) brings the window back.
TEST_F(ShellSmoke, ClosingMainFromTheSystemHidesItUntilASecondLaunch) {
    // Closing through QWidget hides main but keeps the same window object. second_instance_handler
    // then shows it again.
    ShellWindow* main = running().shell.window("main");
    auto* widget = dynamic_cast<QWidget*>(main);
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(widget->close());
    EXPECT_EQ(main->is_visible(), false);
    EXPECT_EQ(running().shell.window("main"), main);

    second_instance_handler(running().shell, {"/usr/bin/torlu"},
                            [](std::vector<std::string>, std::string_view) {});
    EXPECT_EQ(main->is_visible(), true);
}

TEST_F(ShellSmoke, ASecondLaunchHandsItsArgumentsOverAndExitsZero) {
    // handed is written on the UI thread after the post and read in spin_until, both under mutex.
    // launches is filled by the launch handler running there too.
    std::mutex mutex;
    std::optional<platform::InstanceHandover> handed;
    std::vector<std::pair<std::vector<std::string>, std::string>> launches;
    // Claims the instance in the suite's environment, whose runtime folder is dir/run. It must
    // become the primary for the second process to hand over to.
    auto claim = platform::claim_single_instance(running().env, kIdentifier, {});
    ASSERT_TRUE(claim && claim->primary) << (claim ? "" : claim.error().text);
    claim->primary->start([&](platform::InstanceHandover handover) {
        post_to_ui_thread([&, handover] {
            second_instance_handler(running().shell, handover.arguments,
                                    [&](std::vector<std::string> arguments, std::string_view tag) {
                                        launches.emplace_back(std::move(arguments), tag);
                                    });
            std::lock_guard hold(mutex);
            handed = handover;
        });
    });

    const fs::path root = running().dir / "second";
    const fs::path folder = root / "cwd";
    fs::create_directories(folder);
    QProcess second;
    // The second process shares the suite's runtime folder to find this primary. Its other user
    // folders sit under root, and it starts in its own working folder.
    second.setProcessEnvironment(launch_environment(root, running().dir / "run"));
    second.setWorkingDirectory(QString::fromStdString(folder.string()));
    const QStringList arguments = {"orvane-torlu://auth/callback?code=a&state=b", "--extra"};
    second.start(TORLU_EXECUTABLE, arguments);
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();

    ASSERT_TRUE(spin_until([&] {
        std::lock_guard hold(mutex);
        return handed.has_value();
    }));
    // The handover starts with the executable path, followed by the arguments in the order given.
    // The working folder is compared after resolving it with canonical.
    const std::vector<std::string> expected = {TORLU_EXECUTABLE, arguments[0].toStdString(),
                                               arguments[1].toStdString()};
    EXPECT_EQ(handed->arguments, expected);
    EXPECT_EQ(fs::path(handed->working_folder), fs::canonical(folder));
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].second, "single_instance");
    EXPECT_EQ(launches[0].first, expected);

    // It ran start-up like any launch: the URL scheme points at the executable.
    std::ifstream entry(root / "data" / "applications" / "orvane-torlu.desktop");
    std::string text((std::istreambuf_iterator<char>(entry)), {});
    EXPECT_EQ(text, platform::url_handler_desktop_entry(TORLU_EXECUTABLE));
}

// With every display variable removed, the executable must exit normally with code 101, and its
// error output must start with the error message.
TEST_F(ShellSmoke, WithoutADisplayTheShellFailsWithItsMessageAndCode101) {
    const fs::path root = running().dir / "no-display";
    const fs::path runtime = root / "run";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    QProcessEnvironment env = launch_environment(root, runtime);
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        env.remove(name);
    }
    QProcess launch;
    launch.setProcessEnvironment(env);
    launch.start(TORLU_EXECUTABLE, {});
    ASSERT_TRUE(launch.waitForFinished(30000));
    EXPECT_EQ(launch.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(launch.exitCode(), 101);
    EXPECT_TRUE(launch.readAllStandardError().startsWith("error running TORLU desktop app: "));
}

TEST_F(ShellSmoke, TheRealExecutableRunsHeadlessAndTakesOverASecondLaunch) {
    // The first process gets its own private runtime folder. The second is started only once
    // instance.sock exists there, must exit 0 after handing over, and must leave the first running
    // until it is terminated.
    const fs::path root = running().dir / "first";
    const fs::path runtime = root / "run";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    QProcess first;
    first.setProcessEnvironment(launch_environment(root, runtime));
    first.start(TORLU_EXECUTABLE, {});
    ASSERT_TRUE(first.waitForStarted());

    QProcess second;
    second.setProcessEnvironment(launch_environment(root, runtime));
    ASSERT_TRUE(spin_until([&] { return fs::exists(runtime / kIdentifier / "instance.sock"); }))
        << first.readAllStandardError().toStdString();
    // The running instance answers only once its windows exist.
    second.start(TORLU_EXECUTABLE, {"--from-second-launch"});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();

    EXPECT_EQ(first.state(), QProcess::Running) << first.readAllStandardError().toStdString();
    first.terminate();
    first.waitForFinished(10000);
}

}  // namespace
}  // namespace torlu::shell
