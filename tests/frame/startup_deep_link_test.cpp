#include "frame/startup/startup_deep_link.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <optional>

#include "cloud/sign_in/browser_login.h"
#include "frame/startup/second_instance.h"
#include "frame/startup/setup_app.h"
#include "frame/status/sign_in_failure.h"
#include "platform/data_dir.h"
#include "platform/file_replace.h"
#include "policy/policy_file.h"
#include "sign_in_fixture.h"
#include "support/lock_holding_child.h"

namespace torlu {
namespace {

// Leading and trailing double quotes are trimmed, even doubled ones, and then the prefix must
// match exactly: case, a leading space, single quotes or any text before the scheme make it not a
// link.
TEST(StartupDeepLink, PrefixIsExactAfterTrimmingQuotes) {
    struct Case {
        const char* argument;
        std::optional<std::string_view> link;
    };
    const Case cases[] = {
        {"orvane-torlu://auth/callback?code=a&state=b",
         "orvane-torlu://auth/callback?code=a&state=b"},
        {"\"orvane-torlu://auth/callback\"", "orvane-torlu://auth/callback"},
        {"\"\"orvane-torlu://x\"", "orvane-torlu://x"},
        {"orvane-torlu://", "orvane-torlu://"},
        {"orvane-torlu:/", std::nullopt},  // one byte short of the prefix
        {"ORVANE-TORLU://auth/callback", std::nullopt},
        {" orvane-torlu://auth/callback", std::nullopt},
        {"'orvane-torlu://auth/callback'", std::nullopt},
        {"x-orvane-torlu://", std::nullopt},
        {"\"\"", std::nullopt},
        {"", std::nullopt},
        {"/usr/bin/torlu", std::nullopt},
    };
    // The argument is printed with any mismatch, so a failing case names itself.
    for (const Case& c : cases) {
        EXPECT_EQ(deep_link_in(c.argument), c.link) << c.argument;
    }
}

TEST(StartupDeepLink, AnyArgumentOfTheListCounts) {
    // An empty list and a list without the prefix report no link; one matching argument anywhere
    // in the list is enough.
    EXPECT_FALSE(has_deep_link_argument({}));
    EXPECT_FALSE(has_deep_link_argument({"/usr/bin/torlu", "--flag"}));
    EXPECT_TRUE(
        has_deep_link_argument({"/usr/bin/torlu", "--flag", "orvane-torlu://auth/callback"}));
}

// A tray that is always built; these tests look at the deep-link task only.
class AnyTray final : public TrayBuilder {
  public:
    // A null handle counts as a built tray, so setup_app goes on to the deep-link task without a
    // real one.
    std::expected<std::shared_ptr<MenuItemHandle>, std::string> build_tray(
        const TraySpec&) override {
        return nullptr;
    }
};

struct DeepLinkTask : ::testing::Test {
    testing::SignInFrame f;

    // The log lives under the app data directory resolved from the frame's environment, so each
    // frame writes its own file.
    std::filesystem::path log_path() const {
        return platform::app_data_dir(f.cloud.env) / "deep-link.log";
    }
    // A missing log file opens as a failed stream and gives an empty list.
    std::vector<std::string> log_lines() const {
        std::vector<std::string> lines;
        std::ifstream in(log_path());
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }
    // A browser sign-in under way, and the link the service would send back for it.
    std::string started_sign_in() {
        // begin_browser_login hands the opener the address that opened_state reads the state from,
        // so the callback built here answers this very request.
        EXPECT_TRUE(cloud::begin_browser_login(f.context, "github"));
        return testing::SignInFrame::callback(f.opened_state());
    }
    // Builds an expected log line in the log's format, with the frame clock's Unix seconds in
    // brackets.
    std::string stamped(const std::string& message) const {
        return "[" + std::to_string(f.cloud.clock.now_unix()) + "] " + message;
    }
    // Runs the task where the launcher is asked to, as the program would on a worker.
    DeepLinkLauncher launcher() {
        // run_deep_link_task is called inside the launcher, so its results can be checked as soon
        // as the handler returns.
        return [this](std::vector<std::string> arguments, std::string_view tag) {
            run_deep_link_task(f.context, arguments, tag);
        };
    }
};

TEST_F(DeepLinkTask, EveryCallbackIsTriedAndTheLastSuccessCounts) {
    const std::string link = started_sign_in();
    // The program path is skipped; the quoted bare prefix is a link and fails as invalid; the
    // uppercase one is not a link; the doubly quoted real link succeeds. That gives two received
    // lines, one ERR, one OK and a count of 4.
    auto kept = scan_launch_args(f.context,
                                 {"/usr/bin/torlu", "\"orvane-torlu://\"",
                                  "ORVANE-TORLU://auth/callback", "\"\"" + link + "\""},
                                 "startup");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->syncMode, "pro_cloud");
    EXPECT_EQ(log_lines(),
              (std::vector<std::string>{
                  stamped("startup: received TORLU desktop callback"),
                  stamped("startup: cloud callback ERR: Invalid TORLU desktop callback"),
                  stamped("startup: received TORLU desktop callback"),
                  stamped("startup: cloud callback OK (mode=pro_cloud)"),
                  stamped("startup: scanned 4 arg(s)"),
              }));
    // Nothing of the link reaches the log: neither its code nor its state.
    std::ifstream in(log_path());
    // Reads the whole log to look for any piece of the link: the 43 letters of the code, the state
    // and the callback path with its query.
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text.find("ccccccccccc"), std::string::npos);
    EXPECT_EQ(text.find(f.opened_state()), std::string::npos);
    EXPECT_EQ(text.find("callback?"), std::string::npos);

    // The same link again: the request it answered is gone.
    EXPECT_FALSE(scan_launch_args(f.context, {"torlu", link, link}, "single_instance"));
    // The second run adds five lines: a received and an ERR line for each copy, then the scan
    // count; its first ERR is line index 6.
    EXPECT_EQ(log_lines().size(), 5u + 5u);
    EXPECT_EQ(
        log_lines()[6],
        stamped("single_instance: cloud callback ERR: Start sign-in from TORLU Desktop first"));
}

TEST_F(DeepLinkTask, AFirstLaunchArgumentSignsInAndTellsEveryWindow) {
    const std::string link = started_sign_in();
    // The link is among the first launch's arguments, and setup_app hands it to the task through
    // the launcher.
    const SetupInputs inputs{{"/usr/bin/torlu", link}, CollectorState::live, {}};
    AnyTray trays;
    ASSERT_TRUE(setup_app(f.cloud.state, inputs, trays, launcher()));
    EXPECT_EQ(f.settings().syncMode, "pro_cloud");
    EXPECT_EQ(f.settings().accountEmail, "user@example.com");
    EXPECT_TRUE(f.cloud_sync());
    const auto log = f.take_log();
    EXPECT_NE(std::ranges::find(
                  log, R"({"event":"torlu-state-changed","payload":{"syncMode":"pro_cloud"}})"),
              log.end());
}

TEST_F(DeepLinkTask, ASecondLaunchHandsItsLinkOverAndBringsMainForward) {
    // Main is minimized first so that the handler's unminimize, show and set_focus are all
    // recorded.
    headless::HeadlessWindow* main = f.shell.find_window("main");
    ASSERT_TRUE(main->minimize());
    f.take_log();

    // A second launch without a link still logs its scan and brings main forward.
    second_instance_handler(f.shell, {"/usr/bin/torlu"}, launcher());
    EXPECT_EQ(log_lines(),
              (std::vector<std::string>{stamped("single_instance: scanned 1 arg(s)")}));
    EXPECT_EQ(f.take_log(), (std::vector<std::string>{R"({"window":"main","op":"unminimize"})",
                                                      R"({"window":"main","op":"show"})",
                                                      R"({"window":"main","op":"set_focus"})"}));

    // With a link the sign-in completes, and its state-changed event is the first entry after the
    // window operations of the previous call were taken.
    second_instance_handler(f.shell, {"/usr/bin/torlu", started_sign_in()}, launcher());
    EXPECT_EQ(f.settings().syncMode, "pro_cloud");
    EXPECT_TRUE(f.cloud_sync());
    EXPECT_EQ(f.take_log().front(),
              R"({"event":"torlu-state-changed","payload":{"syncMode":"pro_cloud"}})");
}

// The browser hands the link over while the user looks at the browser: a failure must come to the
// front with its words, as a success does, and not only to the log.
TEST_F(DeepLinkTask, AFailedCallbackBringsMainForwardAndKeepsItsErrorForThePage) {
    ASSERT_TRUE(f.shell.find_window("main")->minimize());
    // The popover is made visible so the test can see the failure hide it.
    f.shell.find_window("tray-popover")->set_visible(true);
    f.take_log();
    EXPECT_EQ(sign_in_notice(f.context), std::nullopt);

    // A state that was never issued makes the callback fail with no sign-in started.
    second_instance_handler(
        f.shell, {"/usr/bin/torlu", testing::SignInFrame::callback(std::string(43, 's'))},
        launcher());
    const auto log = f.take_log();
    EXPECT_NE(std::ranges::find(log, R"({"event":"torlu-sign-in-failed","payload":null})"),
              log.end());
    EXPECT_FALSE(f.shell.find_window("tray-popover")->visible());
    EXPECT_TRUE(f.shell.find_window("main")->visible());
    EXPECT_TRUE(f.shell.find_window("main")->focused());
    const std::string failure = "Sign-in failed: Start sign-in from TORLU Desktop first";
    EXPECT_EQ(sign_in_notice(f.context), failure);
    // Reading the notice does not clear it.
    EXPECT_EQ(sign_in_notice(f.context), failure) << "kept for a page that loads again";
    // Closing only clears the notice when the text given matches the one kept.
    close_sign_in_notice(f.context, "Sign-in failed: an older one");
    EXPECT_EQ(sign_in_notice(f.context), failure) << "closing another text leaves it";
    close_sign_in_notice(f.context, failure);
    EXPECT_EQ(sign_in_notice(f.context), std::nullopt) << "closed by the user";

    // A success tells nothing of the kind.
    ASSERT_TRUE(scan_launch_args(f.context, {"torlu", started_sign_in()}, "startup"));
    EXPECT_EQ(sign_in_notice(f.context), std::nullopt);
}

// A browser sign-in always ends here. When the policy cannot follow (another writer keeps it past
// the bound, or a folder stands in its place) the user is signed in all the same, and hears that
// cloud sync stayed off: in the log, without the link, and in the main window, as what it is.
TEST_F(DeepLinkTask, APolicyStepThatFailsIsLoggedAndShown) {
    const auto policy = policy::policy_path(f.cloud.env);
    const std::string lead =
        "Signed in to TORLU, but cloud sync could not be turned on: the collector policy file ";
    struct Case {
        const char* name;
        // Makes the policy step fail, and returns a handle that keeps the block for the iteration
        // and undoes it when released.
        std::function<std::shared_ptr<void>()> block;
        std::string text;
    };
    const Case cases[] = {
        {"a folder in the file's place",
         [&] {
             std::filesystem::create_directories(policy / "in-the-way");
             // An empty pointer whose deleter removes the policy path again, so the next case
             // starts without the folder.
             return std::shared_ptr<void>(nullptr,
                                          [&](void*) { std::filesystem::remove_all(policy); });
         },
         lead + policy.string() + " is not a regular file; it is left as it is"},
        {"the lock held by another process",
         [&] {
             std::filesystem::create_directories(policy.parent_path());
             return std::make_shared<testing::LockHoldingChild>(
                 policy::policy_lock_path(f.cloud.env));
         },
         lead + policy.string() +
             ": still locked by another writer after 2000 ms; it is left as it is"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case minimizes main, starts its own sign-in and clears both the shell log and the
        // deep-link log, so only this run's entries are checked.
        ASSERT_TRUE(f.shell.find_window("main")->minimize());
        const std::string link = started_sign_in();
        const auto blocked = c.block();
        f.take_log();
        std::filesystem::remove(log_path());

        second_instance_handler(f.shell, {"/usr/bin/torlu", link}, launcher());
        EXPECT_EQ(f.settings().syncMode, "pro_cloud");
        // The callback succeeds before the policy step, so its OK line and the scan count come
        // first and the policy failure is logged after them as a sync mode error.
        EXPECT_EQ(log_lines(), (std::vector<std::string>{
                                   stamped("single_instance: received TORLU desktop callback"),
                                   stamped("single_instance: cloud callback OK (mode=pro_cloud)"),
                                   stamped("single_instance: scanned 2 arg(s)"),
                                   stamped("single_instance: sync mode ERR: " + c.text),
                               }));
        const auto events = f.take_log();
        EXPECT_NE(
            std::ranges::find(
                events, R"({"event":"torlu-state-changed","payload":{"syncMode":"pro_cloud"}})"),
            events.end());
        // Both events are sent: the pages learn of the account and of the failure.
        EXPECT_NE(std::ranges::find(events, R"({"event":"torlu-sign-in-failed","payload":null})"),
                  events.end());
        EXPECT_TRUE(f.shell.find_window("main")->visible());
        EXPECT_TRUE(f.shell.find_window("main")->focused());
        // The notice holds the policy text as it is, without the "Sign-in failed:" prefix a failed
        // callback gets.
        EXPECT_EQ(sign_in_notice(f.context), c.text);
    }
}

TEST_F(DeepLinkTask, ALogThatCannotBeWrittenChangesNothingElse) {
    // A directory at the log file's path makes every log write fail; the scan must still sign in.
    std::filesystem::create_directories(log_path() / "in-the-way");
    auto kept = scan_launch_args(f.context, {"torlu", started_sign_in()}, "startup");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->syncMode, "pro_cloud");
}

}  // namespace
}  // namespace torlu
