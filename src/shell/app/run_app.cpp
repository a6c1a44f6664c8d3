#include "shell/app/run_app.h"

#include <QApplication>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "context/context.h"
#include "frame/commands/dispatch.h"
#include "frame/startup/collector_state_at_start.h"
#include "frame/startup/first_database_open.h"
#include "frame/startup/interrupted_logout.h"
#include "frame/startup/launch_args.h"
#include "frame/startup/leftover_temporaries.h"
#include "frame/startup/second_instance.h"
#include "frame/startup/setup_app.h"
#include "frame/startup/startup_deep_link.h"
#include "frame/startup/startup_sync_mode.h"
#include "frame/startup/tray_icons.h"
#include "frame/status/database_recheck.h"
#include "frame/tray/tray_events.h"
#include "platform/data_dir.h"
#include "platform/http_client.h"
#include "platform/posix/background_programs.h"
#include "platform/posix/proc_process_probe.h"
#include "platform/posix/xdg_opener.h"
#include "platform/single_instance.h"
#include "platform/system_clock.h"
#include "platform/system_cloud_platform.h"
#include "platform/system_environment.h"
#include "platform/url_scheme.h"
#include "privacy/kept_collector_state.h"
#include "shell/app/drawing_notes.h"
#include "shell/app/engine_switches.h"
#include "shell/app/quit_on_signals.h"
#include "shell/app/shell_context_thread.h"
#include "shell/app/software_drawing.h"
#include "shell/config/app_identity.h"
#include "shell/qt/desktop_shell.h"
#include "shell/qt/qt_services.h"
#include "shell/qt/scheme_handler.h"
#include "shell/qt/ui_thread.h"
#include "store/database.h"

namespace torlu::shell {
namespace {

constexpr int kFailureExitCode = 101;

void print_error(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
}

bool has_display(const platform::Environment& env) {
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        if (auto value = env.get(name); value && !value->empty()) {
            return true;
        }
    }
    return false;
}

std::string working_folder() {
    std::error_code error;
    const auto folder = std::filesystem::current_path(error);
    return error ? std::string() : folder.string();
}

struct Startup {
    platform::SystemEnvironment env;
    platform::SystemClock clock;
    store::Database database{env};
    platform::ProcProcessProbe process_probe;
    SetupInputs setup;
    std::unique_ptr<AppState> state;
    // Made with the state, whose quit flag stops its requests, and gone before it.
    std::optional<platform::SystemCloudPlatform> cloud;
};

// Everything after the shell context: the application object, the windows, the command table,
// the tray (through the set-up step) and the event loop.
int run_shell(int argc, char** argv, Startup& startup, const ShellContext& shell_context,
              std::unique_ptr<platform::PrimaryInstance> primary) {
    register_page_scheme();
    SoftwareDrawing software_drawing(startup.env);
    const bool quiet = quiet_drawing_notes(startup.env, software_drawing.active());
    if (quiet) {
        hide_drawing_notes();
    }
    add_engine_switches(quiet);
    if (!software_drawing.active()) {
        // The web engine draws into the windows' OpenGL contexts through a shared one.
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    }
    QCoreApplication::setApplicationName(QString::fromUtf8(kProductName.data()));
    QCoreApplication::setApplicationVersion(QString::fromUtf8(kVersion.data()));
    // Deep links are attacker-controlled text: the process arguments never reach Qt or the web
    // engine, which would read options from them.
    int qt_argc = 1;
    char* qt_argv[] = {argc > 0 ? argv[0] : const_cast<char*>("torlu"), nullptr};
    QApplication application(qt_argc, qt_argv);
    QApplication::setQuitOnLastWindowClosed(false);

    const std::atomic<bool>& quitting = startup.state->shutting_down;
    DesktopShell shell(shell_context, platform::app_data_dir(startup.env) / "webview", quitting);
    // Waits for the opener program's exit status, so a target it refuses never counts as opened;
    // quitting ends the wait.
    platform::XdgOpener opener(std::string(platform::XdgOpener::kProgram),
                               platform::XdgOpener::kHandoverWait, &quitting);
    QtClipboard clipboard(quitting);
    Context context{startup.env, startup.clock, startup.database, *startup.state,
                    shell,       opener,        clipboard};
    context.process_probe = &startup.process_probe;
    context.cloud = &startup.cloud->get();
    CommandDispatcher dispatcher(context);
    shell.set_command_handler([&dispatcher](Invocation invocation) {
        return dispatcher.dispatch(std::move(invocation));
    });
    shell.set_tray_callbacks({
        .on_icon =
            [&context](const TrayIconEvent& event) { tray_icon_click_handler(context, event); },
        // Here, on the UI thread: the pause enters the changes' lane at the click, in click order,
        // and waits neither here nor on a worker the pages' reads need.
        .on_menu = [&context](std::string_view item) { tray_menu_handler(context, item); },
    });
    // While the app rests in the tray its pages stop refreshing: the native side keeps the tray's
    // database hint true instead.
    QTimer database_recheck;
    database_recheck.setInterval(kDatabaseRecheckInterval);
    QObject::connect(&database_recheck, &QTimer::timeout, [&context, &dispatcher] {
        dispatcher.run_on_worker([&context] { (void)recheck_database_unattended(context); });
    });
    database_recheck.start();
    shell.create_windows();
    software_drawing.windows_made();
    // A sign-in callback waits on the credential lock and the network: never on the UI thread.
    const DeepLinkLauncher launch_deep_link =
        [&context, &dispatcher](std::vector<std::string> arguments, std::string_view tag) {
            dispatcher.run_on_worker(
                [&context, arguments = std::move(arguments), tag = std::string(tag)] {
                    run_deep_link_task(context, arguments, tag);
                });
        };
    // A stop from the system quits the way the tray's "Quit TORLU" does.
    QuitOnSignals quit_on_signals([&context] { tray_menu_handler(context, "tray_quit"); });

    if (primary) {
        // The handover thread stops (below) before the shell goes, so the shell outlives every
        // post; a post still queued then is dropped with the shell.
        primary->start([&shell, &launch_deep_link](platform::InstanceHandover handover) {
            post_to(&shell, [&shell, &launch_deep_link, arguments = std::move(handover.arguments)] {
                second_instance_handler(shell, arguments, launch_deep_link);
            });
        });
    }
    QTimer::singleShot(0, &shell, [&] {
        auto ready = setup_app(*startup.state, startup.setup, shell, launch_deep_link);
        if (!ready) {
            print_error("error while setting up TORLU: " + ready.error());
            QCoreApplication::exit(kFailureExitCode);
            return;
        }
        // Waits on the credential lock and perhaps the policy's: never on the UI thread. Not in
        // the changes' lane as a whole: a sign-in holds the credential lock while it waits for
        // its turn there, and the policy step below takes a turn of its own.
        dispatcher.run_on_worker([&context] { resume_cloud_sync(context); });
    });
    const int code = QApplication::exec();
    // However the loop ended (a session that ends quits it too): nothing waits on the UI thread,
    // nor for another process, while the workers are ended below, and nothing of the program
    // stays on screen meanwhile.
    startup.state->shutting_down = true;
    shell.withdraw();
    primary.reset();
    return code;
}

}  // namespace

int run_app(int argc, char** argv) {
    platform::init_http_globally();
    // Outlives everything below, so a launch ends only once what it started in the background
    // (the link handler's registration) has finished.
    platform::BackgroundPrograms background;
    Startup startup;
    // Each command worker keeps its connection between commands rather than opening the file,
    // setting its pragmas and reading its schema anew for every read.
    startup.database.keep_connections(kCommandThreads);
    remove_leftover_temporaries(startup.database);
    startup.state = std::make_unique<AppState>(startup.clock.now_monotonic());
    if (auto opened = open_database_once(startup.database); !opened) {
        startup.setup.database_error = opened.error();
        print_error("TORLU: the database cannot be opened: " + opened.error());
    } else {
        settle_interrupted_logout(startup.database);
        settle_collector_state_at_start(*startup.state, startup.env, startup.clock,
                                        startup.database);
    }
    if (auto executable = platform::current_executable_path()) {
        // `xdg-mime` is a shell script of a tenth of a second, and nothing at start needs the
        // handler it records: the first window does not wait for it.
        platform::register_url_scheme(
            startup.env, *executable,
            [&background](const std::vector<std::string>& command) { background.start(command); });
    }
    startup.setup.arguments = launch_arguments(argc, argv);
    // The tray says what the pages say: the rows' state where the file still holds no policy.
    startup.setup.collector_state = privacy::collector_state_shown(*startup.state, startup.env,
                                                                   startup.clock, startup.database);
    startup.setup.tray_icon_png = tray_icon_png_for_state(startup.setup.collector_state);
    startup.cloud.emplace(startup.env, &startup.state->shutting_down);

    auto shell_context = build_shell_context_on_own_thread();
    if (!shell_context) {
        print_error(shell_context.error());
        return kFailureExitCode;
    }

    std::unique_ptr<platform::PrimaryInstance> primary;
    auto claim = platform::claim_single_instance(startup.env, kIdentifier,
                                                 {startup.setup.arguments, working_folder()});
    if (claim && !claim->primary) {
        return 0;  // the running instance took this launch over
    }
    if (claim) {
        primary = std::move(claim->primary);
    } else if (claim.error().kind == platform::InstanceClaimError::Kind::NoAnswer) {
        print_error("TORLU is already running but did not take this launch over: " +
                    claim.error().text);
        return 1;
    } else {
        print_error("TORLU cannot make sure it runs only once: " + claim.error().text);
    }

    if (!has_display(startup.env)) {
        // Qt would abort here; the shell cannot be built, and that ends like any such failure.
        print_error(
            "error running TORLU desktop app: no graphical display was found (DISPLAY and "
            "WAYLAND_DISPLAY are not set). Start it from a desktop session, or try it with "
            "xvfb-run or QT_QPA_PLATFORM=offscreen.");
        return kFailureExitCode;
    }
    try {
        return run_shell(argc, argv, startup, *shell_context, std::move(primary));
    } catch (const std::exception& error) {
        print_error(std::string("error running TORLU desktop app: ") + error.what());
        return kFailureExitCode;
    }
}

}  // namespace torlu::shell
