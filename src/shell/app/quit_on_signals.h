#pragma once

#include <QObject>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace torlu::shell {

// Turns SIGTERM, SIGINT and SIGHUP into one call of `quit` on the UI thread, so a session that
// ends, a terminal that closes or a service manager that stops the program shuts it down like the
// tray's quit: the windows close and the web profile writes what the pages stored. A second
// signal after that ends the process at once, as one that hangs while shutting down must still
// be stoppable, and a signal the program was started to ignore (`nohup`) stays ignored. Only one
// may exist at a time; its end gives the signals back.
class QuitOnSignals : public QObject {
  public:
    explicit QuitOnSignals(std::function<void()> quit, QObject* parent = nullptr);
    ~QuitOnSignals() override;
    QuitOnSignals(const QuitOnSignals&) = delete;
    QuitOnSignals& operator=(const QuitOnSignals&) = delete;

    // Whether the signals are caught (the pipe and the handlers could be set up).
    bool active() const { return notifier_ != nullptr; }

  private:
    void on_signal();

    std::function<void()> quit_;
    int read_fd_ = -1;
    int write_fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace torlu::shell
