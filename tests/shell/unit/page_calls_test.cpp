/*
 * Checks route_page_call, which checks each page call against page_permissions. Application
 * commands go on to a CommandHandler, event listen and unlisten change the page's EventListeners,
 * and window commands act on the page's ShellWindow. Every call ends in exactly one answer through
 * the call's callback. The fakes record what reached them, so each test can check both the answer
 * and what happened underneath. The last two tests cover EventListeners and event_message on their
 * own.
 */
#include "shell/bridge/page_calls.h"

#include <gtest/gtest.h>

#include <optional>

#include "records/json.h"
#include "shell/bridge/event_listeners.h"

namespace torlu::shell {
namespace {

// maximize and unmaximize flip maximized; fail makes is_maximized return an error, which the
// toggle test expects to come back unchanged.
class FakeWindow final : public ShellWindow {
  public:
    std::string label() const override { return "main"; }
    std::expected<bool, std::string> is_visible() const override { return true; }
    std::expected<bool, std::string> is_maximized() const override {
        if (fail) {
            return std::unexpected(std::string("window is gone"));
        }
        return maximized;
    }
    ShellResult show() override { return {}; }
    ShellResult hide() override { return {}; }
    ShellResult minimize() override { return {}; }
    ShellResult unminimize() override { return {}; }
    ShellResult maximize() override {
        maximized = true;
        return {};
    }
    ShellResult unmaximize() override {
        maximized = false;
        return {};
    }
    ShellResult center() override { return {}; }
    ShellResult set_focus() override { return {}; }
    ShellResult set_position(std::int64_t, std::int64_t) override { return {}; }

    bool maximized = false;
    bool fail = false;
};

// Counts start_dragging calls; is_resizable decides whether a maximize toggle has any effect.
class FakePage final : public PageTarget {
  public:
    EventListeners& listeners() override { return events; }
    ShellResult start_dragging() override {
        ++drags;
        return {};
    }
    bool resizable() const override { return is_resizable; }
    ShellWindow& window() override { return frame; }

    EventListeners events;
    FakeWindow frame;
    int drags = 0;
    bool is_resizable = true;
};

class RoutePageCall : public ::testing::Test {
  protected:
    // The answer is read as soon as route_page_call returns, so a callback that had not run by
    // then fails the test. The value_or fallback only keeps the test going after that failure.
    CommandAnswer call(std::string command, OrderedJson args = OrderedJson::object(),
                       bool local = true) {
        std::optional<CommandAnswer> answer;
        route_page_call(PageCall{std::move(command), std::move(args), "main", local,
                                 [&](CommandAnswer result) { answer = std::move(result); }},
                        page_permissions(), page, commands);
        EXPECT_TRUE(answer) << "every call is answered";
        return answer.value_or(std::unexpected(std::string("no answer")));
    }

    FakePage page;
    std::vector<Invocation> seen;
    // Records every invocation that reaches it but answers only get_settings. Returning false
    // means the command is not handled, which the routing reports as "command ... not found".
    CommandHandler commands = [this](Invocation invocation) {
        seen.push_back(invocation);
        if (invocation.name != "get_settings") {
            return false;
        }
        invocation.respond(OrderedJson{{"syncMode", "local_only"}});
        return true;
    };
};

TEST_F(RoutePageCall, ApplicationCommandsGoToTheCommandTable) {
    const auto answer = call("get_settings", {{"a", 1}});
    ASSERT_TRUE(answer);
    EXPECT_EQ((*answer)["syncMode"], "local_only");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].window_label, "main");
    EXPECT_EQ(seen[0].args.json(), (OrderedJson{{"a", 1}}));

    const auto missing = call("no_such_command");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "command no_such_command not found");
}

// A non-local page is refused for both application and event commands, with the app command's
// message prefixed by "command". Nothing reaches the handler.
TEST_F(RoutePageCall, RemotePagesReachNothing) {
    EXPECT_EQ(call("get_settings", OrderedJson::object(), false).error(),
              "command get_settings not allowed from a remote page");
    EXPECT_EQ(call("plugin:event|listen", OrderedJson::object(), false).error(),
              "plugin:event|listen not allowed from a remote page");
    EXPECT_TRUE(seen.empty());
}

// A plugin command outside the granted four fails the permission check and never falls through to
// the application handler.
TEST_F(RoutePageCall, ShellCommandsNeverReachTheCommandTable) {
    EXPECT_EQ(call("plugin:window|set_size").error(), "plugin:window|set_size not allowed");
    EXPECT_TRUE(seen.empty());
}

// listen answers with a fresh id, and the target argument is optional. unlisten with one id
// answers null and removes only that listener, leaving the handler 18 registration.
TEST_F(RoutePageCall, ListenAndUnlistenKeepThePageSubscriptions) {
    const auto first =
        call("plugin:event|listen",
             {{"event", "torlu-state-changed"}, {"target", {{"kind", "Any"}}}, {"handler", 17}});
    const auto second =
        call("plugin:event|listen", {{"event", "torlu-state-changed"}, {"handler", 18}});
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    EXPECT_EQ(page.events.listeners_of("torlu-state-changed").size(), 2u);

    EXPECT_EQ(call("plugin:event|unlisten",
                   {{"event", "torlu-state-changed"}, {"eventId", first->get<std::int64_t>()}}),
              CommandAnswer(OrderedJson(nullptr)));
    const auto left = page.events.listeners_of("torlu-state-changed");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].handler, 18);
}

// listen needs a non-empty event name and an integral handler; a string, a fraction and 2^32 are
// all refused. For unlisten, eventId is checked before event, since the case missing both reports
// eventId. Failed calls register nothing.
TEST_F(RoutePageCall, EventCommandsCheckTheirArguments) {
    struct Case {
        const char* command;
        OrderedJson args;
        const char* error;
    };
    const Case cases[] = {
        {"plugin:event|listen",
         {{"handler", 1}},
         "invalid args `event` for command `listen`: expected a non-empty event name"},
        {"plugin:event|listen",
         {{"event", ""}, {"handler", 1}},
         "invalid args `event` for command `listen`: expected a non-empty event name"},
        {"plugin:event|listen",
         {{"event", "e"}, {"handler", "1"}},
         "invalid args `handler` for command `listen`: expected a callback id"},
        {"plugin:event|listen",
         {{"event", "e"}, {"handler", 1.5}},
         "invalid args `handler` for command `listen`: expected a callback id"},
        {"plugin:event|listen",
         {{"event", "e"}, {"handler", 4294967296LL}},
         "invalid args `handler` for command `listen`: expected a callback id"},
        {"plugin:event|unlisten",
         {{"event", "e"}},
         "invalid args `eventId` for command `unlisten`: expected an event id"},
        {"plugin:event|unlisten",
         {{"eventId", 1}},
         "invalid args `event` for command `unlisten`: expected an event name"},
    };
    for (const Case& c : cases) {
        const auto answer = call(c.command, c.args);
        ASSERT_FALSE(answer) << c.args.dump();
        EXPECT_EQ(answer.error(), c.error);
    }
    EXPECT_TRUE(page.events.listeners_of("e").empty());
}

// Toggling a window that is not resizable still answers with success but leaves it unmaximized. An
// error from is_maximized comes back as the call's error.
TEST_F(RoutePageCall, DragRegionCommandsMoveAndToggleResizableWindowsOnly) {
    EXPECT_TRUE(call("plugin:window|start_dragging"));
    EXPECT_EQ(page.drags, 1);

    EXPECT_TRUE(call("plugin:window|internal_toggle_maximize"));
    EXPECT_TRUE(page.frame.maximized);
    EXPECT_TRUE(call("plugin:window|internal_toggle_maximize"));
    EXPECT_FALSE(page.frame.maximized);

    page.is_resizable = false;
    EXPECT_TRUE(call("plugin:window|internal_toggle_maximize"));
    EXPECT_FALSE(page.frame.maximized);

    page.is_resizable = true;
    page.frame.fail = true;
    EXPECT_EQ(call("plugin:window|internal_toggle_maximize").error(), "window is gone");
}

// Ids keep growing across events and after clear, so a fresh listener never takes an old id.
// Unlisten with an id that belongs to another event removes nothing.
TEST(EventListeners, IdsAreNeverReusedWithinAPage) {
    EventListeners listeners;
    const auto a = listeners.listen("x", 1);
    const auto b = listeners.listen("y", 2);
    const auto c = listeners.listen("x", 3);
    EXPECT_EQ(listeners.listeners_of("x").size(), 2u);
    EXPECT_EQ(listeners.listeners_of("x")[1].handler, 3);
    listeners.unlisten("y", a);  // the id belongs to another event: nothing happens
    EXPECT_EQ(listeners.listeners_of("x").size(), 2u);
    listeners.clear();
    EXPECT_TRUE(listeners.listeners_of("x").empty());
    const auto d = listeners.listen("x", 4);
    EXPECT_NE(d, a);
    EXPECT_NE(d, b);
    EXPECT_NE(d, c);
}

// The payload's object keys come out sorted (pausedUntil before state), whatever order they were
// given in.
TEST(EventMessage, CarriesTheNameIdAndPayload) {
    EXPECT_EQ(event_message("torlu://collector-state", 7, Json("paused")),
              R"({"event":"torlu://collector-state","id":7,"payload":"paused"})");
    EXPECT_EQ(event_message("torlu://focus-spotlight", 1, Json(nullptr)),
              R"({"event":"torlu://focus-spotlight","id":1,"payload":null})");
    EXPECT_EQ(
        event_message("torlu-state-changed", 2, Json{{"state", "live"}, {"pausedUntil", 0}}),
        R"({"event":"torlu-state-changed","id":2,"payload":{"pausedUntil":0,"state":"live"}})");
}

}  // namespace
}  // namespace torlu::shell
