#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace torlu::testing {

// A session bus and a GNOME Keyring of the test's own, its login collection unlocked with a
// known password, for a user whose home is `home`. Everything it starts ends with it: the bus
// goes when the test's process behind it is ended, and the keyring daemons go with the bus.
class PrivateKeyring {
  public:
    // Whether dbus-run-session, gnome-keyring-daemon and gdbus are installed.
    static bool available();

    explicit PrivateKeyring(const std::filesystem::path& home);
    PrivateKeyring(const PrivateKeyring&) = delete;
    PrivateKeyring& operator=(const PrivateKeyring&) = delete;
    ~PrivateKeyring();

    bool started() const { return !bus_address_.empty() && daemon_ > 0; }
    // DBUS_SESSION_BUS_ADDRESS=..., for the processes that use the keyring.
    std::string bus_entry() const { return "DBUS_SESSION_BUS_ADDRESS=" + bus_address_; }

    // Locks the login collection, as the desktop's screen lock may.
    bool lock() const;
    // A daemon of the same keyring files, its login collection unlocked with the password.
    bool unlock() const;
    // Ends the daemon; the bus starts a new one on the next call, with the collection locked.
    void kill_daemon() const;
    // Deletes the application's sealing key item while the keyring stays unlocked, as the
    // keyring manager or `secret-tool clear` does.
    bool clear_sealing_key() const;
    // The keyring's files (its collections), to copy from or into.
    std::filesystem::path files() const { return home_ / ".local/share/keyrings"; }
    // Ends the daemon and starts it again, unlocked, over the collections copied from `copy`
    // (an older copy restored), or over none (a new login keyring, as after a password reset).
    bool start_over(const std::filesystem::path& copy = {}) const;
    // Stops the daemon (SIGSTOP): it keeps its name on the bus but answers nothing.
    void stop_daemon() const;
    void resume_daemon() const;

  private:
    int run(const std::string& line) const;
    // The keyring daemons of this home now running: the first, or the ones that replaced it.
    std::vector<pid_t> daemons() const;
    void signal_daemons(int signal) const;

    std::filesystem::path home_;
    std::string bus_address_;
    pid_t session_ = -1;  // the shell that keeps dbus-run-session alive
    pid_t daemon_ = -1;   // the first keyring daemon, started by the test
};

}  // namespace torlu::testing
