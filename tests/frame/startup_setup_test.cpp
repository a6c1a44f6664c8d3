/*
 * Tests the startup wiring. setup_app builds the tray from the collector state and any database
 * error through a recording builder, stores the returned status item in the app state, and passes
 * the launch arguments to a deep-link callback. second_instance_handler passes a later launch's
 * arguments to the same kind of callback, then brings the main window forward. Recording fakes
 * capture each tray build and each window call, and they can be made to fail so the tests see how
 * errors travel back.
 */
#include <gtest/gtest.h>

#include <optional>

#include "frame/startup/first_database_open.h"
#include "frame/startup/second_instance.h"
#include "frame/startup/setup_app.h"
#include "frame/startup/tray_icons.h"
#include "platform/fake/fake_environment.h"
#include "records/json.h"
#include "support/temp_dir.h"

namespace torlu {
namespace {

using torlu::testing::TempDir;

// Menu item that records each text it is given and always succeeds; it is the status item the tray
// builder hands back.
class RecordingMenuItem final : public MenuItemHandle {
  public:
    ShellResult set_text(std::string_view text) override {
        texts.emplace_back(text);
        return {};
    }
    std::vector<std::string> texts;
};

// Records each spec before choosing a result, so a failing build still shows up in built. It
// returns fail_with's message when that is set, otherwise the shared status_item.
class RecordingTrayBuilder final : public TrayBuilder {
  public:
    std::expected<std::shared_ptr<MenuItemHandle>, std::string> build_tray(
        const TraySpec& tray_spec) override {
        built.push_back(TrayBuilt{std::string(tray_spec.id), std::string(tray_spec.tooltip),
                                  tray_spec.icon_png.data(), tray_spec.items});
        if (fail_with) {
            return std::unexpected(*fail_with);
        }
        return status_item;
    }
    struct TrayBuilt {
        std::string id;
        std::string tooltip;
        // Only the pointer to the PNG bytes is kept, so tests check which icon was chosen by
        // identity rather than by content.
        const unsigned char* icon;
        std::vector<TrayMenuItem> items;
    };
    std::vector<TrayBuilt> built;
    std::optional<std::string> fail_with;
    std::shared_ptr<RecordingMenuItem> status_item = std::make_shared<RecordingMenuItem>();
};

// One call to the deep-link callback: the argument list and the tag naming the caller, such as
// "startup" or "single_instance".
struct Launch {
    std::vector<std::string> arguments;
    std::string tag;
};

class SetupAppTest : public ::testing::Test {
  protected:
    std::expected<void, std::string> run(std::vector<std::string> arguments,
                                         CollectorState state = CollectorState::live,
                                         std::string database_error = "") {
        // The icon is picked for the same state the test passes, so the icon pointer checks line
        // up. Each callback call is appended to launches.
        const SetupInputs inputs{std::move(arguments), state, tray_icon_png_for_state(state),
                                 std::move(database_error)};
        return setup_app(app_state, inputs, trays, [this](auto list, std::string_view tag) {
            launches.push_back({std::move(list), std::string(tag)});
        });
    }

    AppState app_state{std::chrono::steady_clock::time_point{}};
    RecordingTrayBuilder trays;
    std::vector<Launch> launches;
};

TEST_F(SetupAppTest, BuildsTheTrayAndKeepsTheStatusItem) {
    ASSERT_TRUE(run({"/usr/bin/torlu"}, CollectorState::paused));
    ASSERT_EQ(trays.built.size(), 1u);
    EXPECT_EQ(trays.built[0].id, "torlu-tray");
    EXPECT_EQ(trays.built[0].tooltip, "TORLU \xE2\x80\x94 Workspace Memory");
    EXPECT_EQ(trays.built[0].icon, tray_icon_png_for_state(CollectorState::paused).data());
    EXPECT_EQ(trays.built[0].items, tray_menu_items(CollectorState::paused));
    // The slot is read through lock(). The double dereference reaches the stored handle, which
    // must be the very status item the builder returned.
    EXPECT_EQ(**app_state.tray_status_item.lock(), trays.status_item);
    EXPECT_TRUE(launches.empty()) << "the program path alone is never a deep link";
}

// Without a database every page looks merely empty; the tray tells why, with the path.
TEST_F(SetupAppTest, ADatabaseThatCannotBeOpenedIsNamedInTheTooltip) {
    TempDir dir;
    std::filesystem::create_directories(dir / "blocked.db");  // a folder where the file should be
    platform::FakeEnvironment env;
    env.set("ORVANE_TORLU_DB", (dir / "blocked.db").string());
    store::Database database(env);
    // The open fails because a folder stands where the file should be. Its error text is then
    // passed to run as the database error.
    const auto opened = open_database_once(database);
    ASSERT_FALSE(opened);

    ASSERT_TRUE(run({"/usr/bin/torlu"}, CollectorState::live, opened.error()));
    ASSERT_EQ(trays.built.size(), 1u);
    // The error, with the database path, takes the place of the usual "Workspace Memory" text
    // after the em dash.
    EXPECT_EQ(trays.built[0].tooltip,
              "TORLU \xE2\x80\x94 The database cannot be opened: unable to open database file: " +
                  (dir / "blocked.db").string());
    // The menu still follows the collector state; only the tooltip reports the database.
    EXPECT_EQ(trays.built[0].items, tray_menu_items(CollectorState::live));

    env.set("ORVANE_TORLU_DB", (dir / "good.db").string());
    // After a failure, the same Database can be opened once the environment points to a usable
    // path.
    EXPECT_TRUE(open_database_once(database));
}

TEST_F(SetupAppTest, OneDeepLinkTaskGetsTheWholeUntrimmedList) {
    // A quoted link, a flag and a bare link are all passed on as given, in one call: nothing is
    // trimmed or filtered before the task.
    const std::vector<std::string> arguments = {"/usr/bin/torlu", "\"orvane-torlu://auth/a\"",
                                                "--x", "orvane-torlu://auth/b"};
    ASSERT_TRUE(run(arguments));
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].arguments, arguments);
    EXPECT_EQ(launches[0].tag, "startup");
}

TEST_F(SetupAppTest, PoisonedStatusSlotStillBuildsTheTray) {
    // A poisoned status slot must not stop the tray from being built.
    app_state.tray_status_item.poison();
    ASSERT_TRUE(run({"/usr/bin/torlu"}));
    EXPECT_EQ(trays.built.size(), 1u);
}

TEST_F(SetupAppTest, TrayFailureIsReturnedAndNothingIsStored) {
    trays.fail_with = "cannot decode the tray icon";
    const auto result = run({"/usr/bin/torlu"});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "cannot decode the tray icon");
    // On a failed build, the builder's error comes back verbatim and the status slot stays empty.
    EXPECT_EQ(**app_state.tray_status_item.lock(), nullptr);
}

// Window that reports itself visible and not maximized and records the name of each changing call.
// When fail is set, every call still records its name first and then fails with "window is gone".
class RecordingWindow final : public ShellWindow {
  public:
    std::string label() const override { return "main"; }
    std::expected<bool, std::string> is_visible() const override { return true; }
    std::expected<bool, std::string> is_maximized() const override { return false; }
    ShellResult show() override { return record("show"); }
    ShellResult hide() override { return record("hide"); }
    ShellResult minimize() override { return record("minimize"); }
    ShellResult unminimize() override { return record("unminimize"); }
    ShellResult maximize() override { return record("maximize"); }
    ShellResult unmaximize() override { return record("unmaximize"); }
    ShellResult center() override { return record("center"); }
    ShellResult set_focus() override { return record("set_focus"); }
    ShellResult set_position(std::int64_t, std::int64_t) override { return record("position"); }

    std::vector<std::string> calls;
    bool fail = false;

  private:
    ShellResult record(const char* call) {
        calls.emplace_back(call);
        if (fail) {
            return std::unexpected(std::string("window is gone"));
        }
        return {};
    }
};

// Shell with only a "main" window, which exists only once main is emplaced. Tray lookups find
// nothing, and emit and exit do nothing.
class WindowShell final : public Shell {
  public:
    ShellResult emit(std::string_view, const Json&) override { return {}; }
    ShellWindow* window(std::string_view label) override {
        return label == "main" && main ? &*main : nullptr;
    }
    TrayHandle* tray(std::string_view) override { return nullptr; }
    void exit(int) override {}
    std::optional<RecordingWindow> main;
};

TEST(SecondInstanceHandler, HandsTheListOverAndBringsMainForward) {
    WindowShell shell;
    shell.main.emplace();
    shell.main->fail = true;  // failures are dropped; every step still runs
    std::vector<Launch> launches;
    second_instance_handler(shell, {"/usr/bin/torlu"}, [&](auto list, std::string_view tag) {
        launches.push_back({std::move(list), std::string(tag)});
    });
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].arguments, std::vector<std::string>{"/usr/bin/torlu"});
    EXPECT_EQ(launches[0].tag, "single_instance");
    // Even with every window call failing, all three steps run in this order: unminimize, show,
    // then set_focus.
    EXPECT_EQ(shell.main->calls, (std::vector<std::string>{"unminimize", "show", "set_focus"}));
}

TEST(SecondInstanceHandler, WithoutMainOnlyTheTaskStarts) {
    // main is never emplaced, so the window lookup finds nothing. Only the callback is expected to
    // run, and it runs exactly once.
    WindowShell shell;
    int launched = 0;
    second_instance_handler(shell, {"/usr/bin/torlu", "orvane-torlu://auth/x"},
                            [&](auto, std::string_view) { ++launched; });
    EXPECT_EQ(launched, 1);
}

}  // namespace
}  // namespace torlu
