#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <atomic>
#include <chrono>
#include <expected>
#include <functional>
#include <future>
#include <memory>
#include <string>

namespace torlu::shell {

// How long a worker waits for the UI thread to do a step of its work: long enough for a busy UI
// thread. Quitting does not wait this long (see `run_on_ui_thread`).
inline constexpr std::chrono::milliseconds kUiThreadPatience{5000};

// How often a worker waiting for the UI thread looks whether quit has begun.
inline constexpr std::chrono::milliseconds kQuitLookInterval{10};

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
// queued. A worker gives up after `patience`, and at once when `quitting` is or becomes set: the
// UI thread that quits ends the workers, and must never wait for one that waits for it.
template <typename T>
std::expected<T, std::string> run_on_ui_thread(std::function<std::expected<T, std::string>()> work,
                                               std::chrono::milliseconds patience,
                                               const std::atomic<bool>& quitting) {
    if (on_ui_thread()) {
        return work();
    }
    const std::string quit_text = "the desktop shell is closing";
    if (quitting) {
        return std::unexpected(quit_text);
    }
    auto promise = std::make_shared<std::promise<std::expected<T, std::string>>>();
    auto future = promise->get_future();
    post_to_ui_thread([promise, work = std::move(work)] { promise->set_value(work()); });
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (future.wait_for(kQuitLookInterval) != std::future_status::ready) {
        if (quitting) {
            return std::unexpected(quit_text);
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return std::unexpected(std::string("the desktop shell did not answer in time"));
        }
    }
    return future.get();
}

}  // namespace torlu::shell
