#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <chrono>
#include <expected>
#include <functional>
#include <future>
#include <memory>
#include <string>

namespace torlu::shell {

// How long a worker waits for the UI thread to do a step of its work: long enough for a busy UI
// thread, short enough that a worker is not stuck at shutdown.
inline constexpr std::chrono::milliseconds kUiThreadPatience{5000};

inline bool on_ui_thread() {
    return QCoreApplication::instance() != nullptr &&
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Queues `work` to the UI thread from any thread, in posting order with everything else queued
// there. Dropped once the application object is gone.
template <typename Work>
void post_to_ui_thread(Work work) {
    if (QCoreApplication* app = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
    }
}

// Queues `work` to `context`'s thread; dropped when `context` is destroyed before it runs. The
// caller must know that `context` outlives this call.
template <typename Work>
void post_to(QObject* context, Work work) {
    QMetaObject::invokeMethod(context, std::move(work), Qt::QueuedConnection);
}

// Runs `work` on the UI thread and waits for its answer: directly when already there, else
// queued. A worker gives up after `patience`, so it never hangs on a UI thread that has stopped
// taking work (for example while the application shuts down).
template <typename T>
std::expected<T, std::string> run_on_ui_thread(std::function<std::expected<T, std::string>()> work,
                                               std::chrono::milliseconds patience) {
    if (on_ui_thread()) {
        return work();
    }
    auto promise = std::make_shared<std::promise<std::expected<T, std::string>>>();
    auto future = promise->get_future();
    post_to_ui_thread([promise, work = std::move(work)] { promise->set_value(work()); });
    if (future.wait_for(patience) != std::future_status::ready) {
        return std::unexpected(std::string("the desktop shell did not answer in time"));
    }
    return future.get();
}

}  // namespace torlu::shell
