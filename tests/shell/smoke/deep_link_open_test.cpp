#include <gtest/gtest.h>

#include <QProcess>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "cloud/sign_in/browser_login.h"
#include "cloud/sign_in/sync_mode.h"
#include "cloud/url.h"
#include "frame/startup/second_instance.h"
#include "frame/startup/startup_deep_link.h"
#include "platform/fake/fake_environment.h"
#include "platform/single_instance.h"
#include "records/json.h"
#include "shell/config/app_identity.h"
#include "shell/smoke/real_launch.h"
#include "store/settings_row.h"
#include "support/cloud_test_context.h"
#include "support/temp_dir.h"

namespace torlu::shell {
namespace {

namespace fs = std::filesystem;

// Argument lists handed over to the running instance, as they arrive.
class Handovers {
  public:
    void add(std::vector<std::string> arguments) {
        std::lock_guard hold(mutex_);
        lists_.push_back(std::move(arguments));
        arrived_.notify_all();
    }
    // The list whose last argument is `link`, once it arrived.
    std::vector<std::string> wait_for(const std::string& link) {
        std::unique_lock hold(mutex_);
        std::vector<std::string> found;
        arrived_.wait_for(hold, std::chrono::seconds(30), [&] {
            for (const auto& list : lists_) {
                if (!list.empty() && list.back() == link) {
                    found = list;
                    return true;
                }
            }
            return false;
        });
        return found;
    }

  private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<std::vector<std::string>> lists_;
};

// The state the browser was sent off with, from the address the sign-in handed to the opener.
std::string state_sent_to_browser(const platform::RecordingOpener& opener) {
    auto url = cloud::parse_url(opener.opened.back());
    for (const auto& [key, value] : cloud::parse_form_urlencoded(url->query.value_or(""))) {
        if (key == "state") {
            return value;
        }
    }
    return {};
}

// The system's own openers find the program through the desktop entry it registers at start and
// hand a link to it; that launch hands the link over to the running instance, whose deep-link
// task finishes the browser sign-in the link answers. xdg-open runs in its generic mode (no
// desktop environment detected), which reads Exec word by word.
TEST(DeepLinkOpeners, TheSystemsOpenersHandALinkToTheRunningInstance) {
    torlu::testing::TempDir dir;
    const fs::path runtime = torlu::testing::private_runtime_folder(dir / "run");
    QProcessEnvironment env = torlu::testing::launch_environment(dir.path(), runtime);
    for (const char* name :
         {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID",
          "MATE_DESKTOP_SESSION_ID", "LXQT_SESSION_CONFIG", "DESKTOP", "DBUS_SESSION_BUS_ADDRESS",
          "BROWSER", "WAYLAND_DISPLAY"}) {
        env.remove(name);
    }
    // The openers look for scheme handlers only when a display is named; none is used.
    env.insert("DISPLAY", ":97");

    platform::FakeEnvironment instance_env;
    instance_env.set("XDG_RUNTIME_DIR", runtime.string());
    auto claim = platform::claim_single_instance(instance_env, kIdentifier, {});
    ASSERT_TRUE(claim && claim->primary) << (claim ? "" : claim.error().text);
    // The running instance: its account, against a cloud service on loopback.
    testing::CloudTestContext instance;
    instance.service.answer("/auth/token", 200,
                            R"({"token":"a","tenant_id":"tenant-1","email":"me@example.com",)"
                            R"("refresh_token":")" +
                                std::string(43, 'R') + R"(","expires_in":900,"hkdf_salt":"s"})");
    const DeepLinkLauncher run_task = [&](std::vector<std::string> arguments,
                                          std::string_view tag) {
        run_deep_link_task(instance.context, arguments, tag);
    };
    Handovers handovers;
    claim->primary->start([&](platform::InstanceHandover handover) {
        second_instance_handler(instance.shell, handover.arguments, run_task);
        handovers.add(std::move(handover.arguments));
    });

    // A first launch registers the scheme for this private user, then hands itself over.
    const std::string marker = "--registering";
    QProcess launch;
    launch.setProcessEnvironment(env);
    launch.start(TORLU_EXECUTABLE, {QString::fromStdString(marker)});
    ASSERT_TRUE(launch.waitForFinished(30000));
    ASSERT_EQ(launch.exitCode(), 0) << launch.readAllStandardError().toStdString();
    ASSERT_FALSE(handovers.wait_for(marker).empty());
    ASSERT_TRUE(fs::exists(dir / "data" / "applications" / "orvane-torlu.desktop"));

    struct Opener {
        const char* program;
        QStringList arguments;
    };
    const Opener openers[] = {{"xdg-open", {}}, {"gio", {"open"}}};
    for (const Opener& opener : openers) {
        ASSERT_TRUE(cloud::logout_account(instance.context));
        instance.shell.events.clear();
        ASSERT_TRUE(cloud::begin_browser_login(instance.context, "github"));
        const std::string link = "orvane-torlu://auth/callback?code=" + std::string(43, 'c') +
                                 "&state=" + state_sent_to_browser(instance.opener);
        QProcess open;
        open.setProcessEnvironment(env);
        QStringList arguments = opener.arguments;
        arguments << QString::fromStdString(link);
        open.start(opener.program, arguments);
        ASSERT_TRUE(open.waitForFinished(30000)) << opener.program;
        EXPECT_EQ(open.exitCode(), 0)
            << opener.program << ": " << open.readAllStandardError().toStdString();
        const auto handed = handovers.wait_for(link);
        ASSERT_EQ(handed.size(), 2u) << opener.program << " handed no link over";
        EXPECT_EQ(fs::path(handed[0]), fs::path(TORLU_EXECUTABLE)) << opener.program;

        auto settings = store::get_settings(instance.context);
        ASSERT_TRUE(settings) << settings.error();
        EXPECT_EQ(settings->syncMode, "pro_cloud") << opener.program;
        EXPECT_EQ(settings->accountEmail, "me@example.com") << opener.program;
        ASSERT_EQ(instance.shell.events.size(), 1u) << opener.program;
        EXPECT_EQ(instance.shell.events[0].second, (Json{{"syncMode", "pro_cloud"}}));
    }
    EXPECT_EQ(instance.service.requests_to("/auth/token").size(), 2u);
}

}  // namespace
}  // namespace torlu::shell
