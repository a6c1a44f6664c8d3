#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonValue>
#include <QVariant>
#include <QWebEnginePage>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "records/json.h"

namespace torlu::testing {

// Runs the event loop until `done` holds or `limit` passes; answers whether it held.
inline bool spin_until(const std::function<bool()>& done,
                       std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limit.count()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The value of a script expression in the page, synchronously (the event loop runs meanwhile).
inline QVariant evaluate(QWebEnginePage& page, const QString& expression) {
    std::optional<QVariant> result;
    page.runJavaScript(expression, [&](const QVariant& value) { result = value; });
    spin_until([&] { return result.has_value(); });
    return result.value_or(QVariant());
}

struct Settled {
    bool ok = false;
    QJsonValue value;  // the resolved value, or the rejection reason
};

// Awaits a promise-valued script expression in the page.
inline std::optional<Settled> await_promise(QWebEnginePage& page, const QString& expression) {
    static int counter = 0;
    const QString key = QStringLiteral("p%1").arg(++counter);
    page.runJavaScript(QStringLiteral(R"js(
        (function () {
          window.__smoke = window.__smoke || {};
          Promise.resolve().then(() => (%1)).then(
            (v) => { window.__smoke['%2'] = JSON.stringify({ ok: true, value: v === undefined ? null : v }); },
            (e) => { window.__smoke['%2'] = JSON.stringify({ ok: false, value: String(e) }); });
        })();
    )js")
                           .arg(expression, key));
    QString settled;
    const bool done = spin_until([&] {
        settled = evaluate(page, QStringLiteral("(window.__smoke || {})['%1'] || ''").arg(key))
                      .toString();
        return !settled.isEmpty();
    });
    if (!done) {
        return std::nullopt;
    }
    const auto object = QJsonDocument::fromJson(settled.toUtf8()).object();
    return Settled{object.value("ok").toBool(), object.value("value")};
}

}  // namespace torlu::testing
