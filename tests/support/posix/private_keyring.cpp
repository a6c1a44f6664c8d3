/*
 * Starts a private D-Bus session with a GNOME Keyring daemon in a forked child placed in a process
 * group of its own, and lets tests drive that keyring through shell commands run in a cleared
 * environment. The child's shell writes the bus address and the first daemon's pid into files
 * under home, which the constructor polls; started holds only once both were read. Later daemons,
 * such as those unlock starts with --replace, are found by scanning /proc for keyring daemons
 * whose HOME is this home, and are signalled directly. The destructor ends them, then the whole
 * group.
 */
#include "support/posix/private_keyring.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

namespace torlu::testing {
namespace {

namespace fs = std::filesystem;

std::string read_first_line(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// Waits for a file that another process writes, for at most 20 s.
std::string await_line(const fs::path& file) {
    // 400 rounds of 50 ms make the 20 s, and a file not yet written reads as an empty line.
    for (int round = 0; round < 400; ++round) {
        if (std::string line = read_first_line(file); !line.empty()) {
            return line;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return {};
}

}  // namespace

// std::system answers 0 only when every command -v check in the chain succeeded.
bool PrivateKeyring::available() {
    return std::system(
               "command -v dbus-run-session >/dev/null && command -v gdbus >/dev/null && "
               "command -v gnome-keyring-daemon >/dev/null") == 0;
}

PrivateKeyring::PrivateKeyring(const fs::path& home) : home_(home) {
    fs::create_directories(home_);
    const fs::path address_file = home_ / "bus-address";
    const fs::path daemon_file = home_ / "keyring-pid";
    session_ = fork();
    if (session_ == 0) {
        // The shell records the bus address and starts the daemon in the background with the
        // password on its standard input. It records the daemon's pid from $! and then replaces
        // itself with a sleep that keeps dbus-run-session alive for up to 600 s.
        const std::string script =
            "echo \"$DBUS_SESSION_BUS_ADDRESS\" > '" + address_file.string() +
            "'; echo -n pw | gnome-keyring-daemon --unlock --foreground --components=secrets "
            ">/dev/null 2>&1 & echo $! > '" +
            daemon_file.string() + "'; exec sleep 600";
        const std::string home_entry = "HOME=" + home_.string();
        const std::string data_entry = "XDG_DATA_HOME=" + (home_ / ".local/share").string();
        // Only PATH, HOME and XDG_DATA_HOME reach the session, so the keyring's files land under
        // home.
        char* const env[] = {const_cast<char*>("PATH=/usr/local/bin:/usr/bin:/bin"),
                             const_cast<char*>(home_entry.c_str()),
                             const_cast<char*>(data_entry.c_str()), nullptr};
        ::setpgid(0, 0);
        // The session's output is discarded, and only the two files carry results back.
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::execle("/usr/bin/env", "env", "dbus-run-session", "--", "sh", "-c", script.c_str(),
                 nullptr, env);
        ::_exit(127);
    }
    bus_address_ = await_line(address_file);
    const std::string daemon = await_line(daemon_file);
    // stoi throws on a first line that is not a number.
    daemon_ = daemon.empty() ? -1 : std::stoi(daemon);
    if (started()) {
        // Waits until the secrets service name is on the bus before any test talks to it.
        run("gdbus wait --session --timeout 20 org.freedesktop.secrets");
    }
}

PrivateKeyring::~PrivateKeyring() {
    if (session_ > 0) {
        // The daemons that left the group (--daemonize) first, then the whole group:
        // dbus-run-session, its bus, the shell and the daemons it started.
        signal_daemons(SIGCONT);
        // The negative pid in the next call signals the whole process group made by setpgid in the
        // child.
        signal_daemons(SIGTERM);
        ::kill(-session_, SIGTERM);
        ::waitpid(session_, nullptr, 0);
    }
}

// Found by their environment: the home is this test's own folder, so no other user's or test's
// daemon is ever touched.
std::vector<pid_t> PrivateKeyring::daemons() const {
    std::vector<pid_t> found;
    const std::string home_entry = "HOME=" + home_.string();
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        // Only numeric names in /proc are processes.
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::ifstream command(entry.path() / "cmdline", std::ios::binary);
        std::string program;
        // cmdline holds NUL-separated arguments, and the first is the program.
        std::getline(command, program, '\0');
        if (!program.ends_with("gnome-keyring-daemon")) {
            continue;
        }
        std::ifstream environment(entry.path() / "environ", std::ios::binary);
        // environ is NUL-separated too, and a match on HOME alone selects the daemon.
        for (std::string variable; std::getline(environment, variable, '\0');) {
            if (variable == home_entry) {
                found.push_back(static_cast<pid_t>(std::stoi(name)));
                break;
            }
        }
    }
    return found;
}

void PrivateKeyring::signal_daemons(int signal) const {
    for (pid_t daemon : daemons()) {
        ::kill(daemon, signal);
    }
}

int PrivateKeyring::run(const std::string& line) const {
    // env -i clears the caller's environment, so the command sees only this keyring's home and
    // bus, and its output is discarded.
    const std::string command = "env -i PATH=/usr/local/bin:/usr/bin:/bin HOME='" + home_.string() +
                                "' XDG_DATA_HOME='" + (home_ / ".local/share").string() + "' " +
                                bus_entry() + " sh -c '" + line + "' >/dev/null 2>&1";
    // This is the raw std::system status, 0 when the shell exited with 0.
    return std::system(command.c_str());
}

bool PrivateKeyring::lock() const {
    return run("gdbus call --session --dest org.freedesktop.secrets --object-path "
               "/org/freedesktop/secrets --method org.freedesktop.Secret.Service.Lock "
               "\"[\\\"/org/freedesktop/secrets/collection/login\\\"]\"") == 0;
}

bool PrivateKeyring::unlock() const {
    return run("echo -n pw | gnome-keyring-daemon --replace --unlock --daemonize "
               "--components=secrets && gdbus wait --session --timeout 20 "
               "org.freedesktop.secrets") == 0;
}

bool PrivateKeyring::clear_sealing_key() const {
    // Every item with the application's attributes, as found by the service, is deleted.
    return run("for item in $(gdbus call --session --dest org.freedesktop.secrets --object-path "
               "/org/freedesktop/secrets --method org.freedesktop.Secret.Service.SearchItems "
               "\"{\\\"application\\\": \\\"zz.orvane.torlu\\\", \\\"purpose\\\": "
               "\\\"credential-sealing-key\\\"}\" | grep -o \"/org/freedesktop/secrets/"
               "collection/[A-Za-z0-9_/]*\"); do gdbus call --session --dest "
               "org.freedesktop.secrets --object-path $item --method "
               "org.freedesktop.Secret.Item.Delete || exit 1; done") == 0;
}

bool PrivateKeyring::start_over(const fs::path& copy) const {
    kill_daemon();
    std::error_code error;
    // Removal errors are ignored, so a keyrings folder that does not exist does not stop the
    // start-over.
    fs::remove_all(files(), error);
    if (!copy.empty()) {
        // The copy becomes the keyrings folder itself, so `copy` is expected to be such a folder.
        fs::copy(copy, files(), fs::copy_options::recursive, error);
        if (error) {
            return false;
        }
    }
    // unlock starts a new daemon with --replace over whatever files are now there.
    return unlock();
}

void PrivateKeyring::kill_daemon() const {
    signal_daemons(SIGKILL);
    // Gone from the bus before the next call, which then starts a new daemon.
    for (int round = 0; round < 100 && !daemons().empty(); ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void PrivateKeyring::stop_daemon() const {
    // SIGSTOP cannot be caught, so the daemon freezes at once, and resume_daemon's SIGCONT lets it
    // go on.
    signal_daemons(SIGSTOP);
}

void PrivateKeyring::resume_daemon() const {
    signal_daemons(SIGCONT);
}

}  // namespace torlu::testing
