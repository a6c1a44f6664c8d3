/*
 * Builds the JavaScript each page runs first, wrapping Qt's web channel client and the bridge code
 * in one function, with the window label and bridge object name substituted for the script's `%1`
 * and `%2`. In the page, calls and focus changes queue until the channel connects, then go out in
 * their original order. Each call is tagged with how long ago it was asked. Answers settle pending
 * promises by random id, and native event callbacks reach the registered functions. Primary-button
 * presses on drag regions become window move or maximize commands sent through the same `invoke`.
 */
#include "shell/qt/bridge_script.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonValue>

#include "records/json.h"

namespace torlu::shell {
namespace {

// Callback and call ids are random rather than counted, so an answer meant for an earlier
// document of the same window can never land on a callback of the current one.
constexpr const char* kBridge = R"js(
  const label = %1;
  const callbacks = new Map();
  const pending = new Map();
  function freshId() {
    const draw = new Uint32Array(1);
    let id = 0;
    while (id === 0 || callbacks.has(id) || pending.has(id)) {
      crypto.getRandomValues(draw);
      id = draw[0] & 0x7fffffff;
    }
    return id;
  }
  function transformCallback(fn, once) {
    const id = freshId();
    callbacks.set(id, { fn: fn, once: once === true });
    return id;
  }
  function unregisterCallback(id) {
    callbacks.delete(id);
  }

  // A call may say how long ago the page asked for it (`askedMsAgo`: a change the page held until
  // the one before it was answered); the native side counts the change's waits from then. The
  // time a call waits here for the channel counts too. At most a day, a number the channel
  // carries as it is.
  const longestAsking = 86400000;
  function askedAt(options) {
    const ago = options !== null && typeof options === 'object' ? Number(options.askedMsAgo) : 0;
    return performance.now() - (ago > 0 ? Math.min(ago, longestAsking) : 0);
  }
  let bridge = null;
  const waiting = [];
  function send(message) {
    if (bridge) {
      const ago = Math.min(Math.max(Math.round(performance.now() - message[3]), 0), longestAsking);
      bridge.invoke(message[0], message[1], message[2], ago);
    } else {
      waiting.push(message);
    }
  }
  // The native side hears of the page's focus on the same channel as its calls, and so in order
  // with them, before the page's own handlers act on it.
  function noteFocus(event) {
    if (event.target !== window) return;
    const focused = event.type === 'focus';
    if (bridge) {
      bridge.noteFocus(focused);
    } else {
      waiting.push(focused);
    }
  }
  window.addEventListener('focus', noteFocus, true);
  window.addEventListener('blur', noteFocus, true);
  function invoke(cmd, args, options) {
    const asked = askedAt(options);
    return new Promise(function (resolve, reject) {
      let text;
      try {
        text = JSON.stringify(args === undefined || args === null ? {} : args);
      } catch (error) {
        reject(String(error));
        return;
      }
      const id = freshId();
      pending.set(id, { resolve: resolve, reject: reject });
      send([String(cmd), text, id, asked]);
    });
  }

  new QWebChannel(qt.webChannelTransport, function (channel) {
    const native = channel.objects.%2;
    native.answered.connect(function (id, ok, text) {
      const call = pending.get(id);
      if (!call) return;
      pending.delete(id);
      const value = JSON.parse(text);
      if (ok) call.resolve(value); else call.reject(value);
    });
    native.callbackFired.connect(function (id, text) {
      const entry = callbacks.get(id);
      if (!entry) return;
      if (entry.once) callbacks.delete(id);
      entry.fn(JSON.parse(text));
    });
    native.beginDocument();
    bridge = native;
    waiting.splice(0).forEach(function (message) {
      if (typeof message === 'boolean') native.noteFocus(message); else send(message);
    });
  });

  // A press of the primary button on an element marked as a drag region (or inside one) moves
  // the window, a double press toggles maximize; interactive elements keep their own clicks, and
  // so do composite widgets (a menu that opens inside the title bar, with its padding and
  // dividers).
  const interactive = 'a, button, input, select, textarea, option, label, summary, details, ' +
    '[contenteditable]:not([contenteditable="false"]), [role="button"], [role="link"], ' +
    '[role="menuitem"], [role="tab"], [role="switch"], [role="checkbox"], [role="option"], ' +
    '[role="menu"], [role="menubar"], [role="listbox"], [role="tablist"], ' +
    '[role="radiogroup"], [role="combobox"], [role="tree"], [role="grid"], ' +
    '[tabindex]:not([tabindex="-1"])';
  document.addEventListener('mousedown', function (event) {
    if (event.button !== 0) return;
    let node = event.target instanceof Element ? event.target : null;
    while (node && !node.hasAttribute('data-torlu-drag-region')) {
      if (node.matches(interactive)) return;
      node = node.parentElement;
    }
    if (!node) return;
    event.preventDefault();
    const command = event.detail === 2 ? 'plugin:window|internal_toggle_maximize'
                                       : 'plugin:window|start_dragging';
    invoke(command, {}).catch(function () {});
  }, true);

  Object.defineProperty(window, '__TORLU__', {
    value: Object.freeze({
      label: label,
      invoke: invoke,
      transformCallback: transformCallback,
      unregisterCallback: unregisterCallback,
    }),
    writable: false,
    enumerable: false,
    configurable: false,
  });
)js";

// Reads Qt's web channel client script from Qt's resource system. If the resource cannot be
// opened, the result is empty and nothing of the client is added to the bridge script.
QString web_channel_client() {
    QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    // The file is decoded as UTF-8 and inlined as it is, so the client's definitions live inside
    // the bridge's wrapping function rather than among the page's globals.
    return QString::fromUtf8(file.readAll());
}

}  // namespace

// The two-argument `arg` fills `%1` and `%2` in one pass. A label that itself contains `%2` is
// therefore not substituted again. The wrapping `'use strict'` applies to the client and the
// bridge code alike.
QString bridge_script(std::string_view window_label) {
    // QJsonDocument holds only an array or an object, so the label goes into a one-element array
    // to get JSON escaping. For example, `main` becomes `["main"]` and `a"b` becomes `["a\"b"]`.
    // Removing the first and last character leaves a quoted JS string literal such as `"main"`,
    // which replaces `%1` and becomes the page's `label` constant.
    const QString label_literal = QString::fromUtf8(
        QJsonDocument::fromVariant(
            QVariantList{QString::fromUtf8(window_label.data(),
                                           static_cast<qsizetype>(window_label.size()))})
            .toJson(QJsonDocument::Compact));
    // The label as a JSON string: the array's only element.
    const QString label_json = label_literal.mid(1, label_literal.size() - 2);
    // One function scope keeps the channel client and the bridge's state out of the page's
    // globals; only `window.__TORLU__` is published.
    return QStringLiteral("(function () {\n'use strict';\n") + web_channel_client() +
           QString::fromUtf8(kBridge).arg(label_json, QString::fromUtf8(kBridgeObjectName)) +
           QStringLiteral("\n})();\n");
}

}  // namespace torlu::shell
