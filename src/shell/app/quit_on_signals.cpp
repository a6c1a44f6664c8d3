#include "shell/app/quit_on_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <csignal>

namespace torlu::shell {
namespace {

constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The handler may only touch what is async-signal-safe: this descriptor and write(2). It is the
// one place the handler can find the pipe, hence a process-wide value.
std::atomic<int> signal_write_fd{-1};

extern "C" void note_quit_signal(int signal_number) {
    const int saved_errno = errno;
    const int fd = signal_write_fd.load(std::memory_order_relaxed);
    if (fd >= 0) {
        const auto byte = static_cast<unsigned char>(signal_number);
        // A full pipe already holds a pending quit; losing this byte changes nothing.
        (void)::write(fd, &byte, 1);
    }
    errno = saved_errno;
}

// Catches the quit signals, except one the program was started to ignore (as `nohup` does).
void catch_quit_signals() {
    struct sigaction action {};
    action.sa_handler = &note_quit_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal_number : kQuitSignals) {
        struct sigaction current {};
        if (sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) {
            continue;
        }
        sigaction(signal_number, &action, nullptr);
    }
}

void release_quit_signals() {
    for (int signal_number : kQuitSignals) {
        struct sigaction current {};
        if (sigaction(signal_number, nullptr, &current) == 0 &&
            current.sa_handler == &note_quit_signal) {
            std::signal(signal_number, SIG_DFL);
        }
    }
}

}  // namespace

QuitOnSignals::QuitOnSignals(std::function<void()> quit, QObject* parent)
    : QObject(parent), quit_(std::move(quit)) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    read_fd_ = fds[0];
    write_fd_ = fds[1];
    notifier_ = new QSocketNotifier(read_fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &QuitOnSignals::on_signal);
    signal_write_fd.store(write_fd_);
    catch_quit_signals();
}

QuitOnSignals::~QuitOnSignals() {
    if (notifier_ == nullptr) {
        return;
    }
    release_quit_signals();
    signal_write_fd.store(-1);
    ::close(write_fd_);
    ::close(read_fd_);
}

void QuitOnSignals::on_signal() {
    unsigned char drained[64];
    while (::read(read_fd_, drained, sizeof drained) > 0) {
    }
    notifier_->setEnabled(false);
    // From here a further signal acts as if nothing caught it.
    release_quit_signals();
    quit_();
}

}  // namespace torlu::shell
