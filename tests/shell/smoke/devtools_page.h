/*
 * Runs scripts in a page of another process over the web engine's remote debugging endpoint on
 * loopback. connect polls the target list through http_get and page_socket_path for a page whose
 * address matches the prefix, upgrades a socket to a WebSocket in open, then uses evaluate to
 * check that the page has finished loading. evaluate sends one Runtime.evaluate call as a masked
 * text frame and reads frames through read_text and fill until the answer carrying its own id
 * arrives. socket_ and buffer_ persist across calls, and bytes read past a handshake or a frame
 * stay in buffer_ for the next read, so calls come only after open succeeded and run one at a
 * time.
 */
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <memory>
#include <optional>
#include <string>

#include "records/json.h"

namespace torlu::testing {

// A free loopback port for the web engine's remote debugging of a launched program.
inline quint16 free_loopback_port() {
    // Listening on port 0 lets the system pick an unused port; the probe closes when it leaves
    // scope, so the port number is handed back for the launched program to bind.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Runs scripts in a page of another process through the web engine's remote debugging protocol
// (QTWEBENGINE_REMOTE_DEBUGGING), over a plain WebSocket on loopback.
class DevToolsPage {
  public:
    // Connects to the first loaded page whose address starts with `url_prefix`, waiting up to
    // `limit_ms` for the program to offer it.
    static std::unique_ptr<DevToolsPage> connect(quint16 port, const QString& url_prefix,
                                                 int limit_ms = 30000) {
        QElapsedTimer timer;
        timer.start();
        // Polls every 100 ms until limit_ms runs out, fetching the target list afresh each round
        // because the targets can change between rounds.
        while (timer.elapsed() < limit_ms) {
            if (auto path = page_socket_path(port, url_prefix)) {
                // A page that is still loading may be swapped for another target: only a
                // loaded one is kept. Until the page's own document has replaced the window's
                // first empty one (which is "complete" too, has no origin and refuses its
                // storage), the target already shows the address it is loading.
                auto page = std::unique_ptr<DevToolsPage>(new DevToolsPage());
                const QString loaded =
                    QStringLiteral(
                        "document.readyState === 'complete' && "
                        "location.href.startsWith(%1)")
                        .arg(QString::fromUtf8(QJsonDocument(QJsonArray{url_prefix})
                                                   .toJson(QJsonDocument::Compact)
                                                   .mid(1)
                                                   .chopped(1)));
                // A page that fails to open or is not loaded yet is dropped along with its socket,
                // and the next round starts again from the target list.
                if (page->open(port, *path) && page->evaluate(loaded) == QJsonValue(true)) {
                    return page;
                }
            }
            QThread::msleep(100);
        }
        return nullptr;
    }

    // The value of `expression` (a promise is awaited), or nothing when the call failed.
    std::optional<QJsonValue> evaluate(const QString& expression) {
        // Ids start at 1 and grow with each call on this connection, so every answer can be
        // matched to its call.
        const int id = ++last_id_;
        const QJsonObject call{{"id", id},
                               {"method", "Runtime.evaluate"},
                               {"params", QJsonObject{{"expression", expression},
                                                      {"returnByValue", true},
                                                      {"awaitPromise", true}}}};
        // returnByValue asks for the value itself rather than a reference to a remote object, and
        // awaitPromise makes the engine settle a promise before it answers.
        send_text(QJsonDocument(call).toJson(QJsonDocument::Compact));
        while (auto message = read_text()) {
            const QJsonObject answer = QJsonDocument::fromJson(*message).object();
            // Events carry no id, so toInt gives 0, which never equals an id because ids start at
            // 1.
            if (answer.value("id").toInt() != id) {
                continue;  // an event or an earlier answer
            }
            const QJsonObject result = answer.value("result").toObject();
            // A thrown script error, or a reply that has no result, is kept whole in last_error_
            // for the test's message.
            if (result.contains("exceptionDetails") || !result.contains("result")) {
                last_error_ = message->toStdString();
                return std::nullopt;
            }
            return result.value("result").toObject().value("value");
        }
        // Reached when read_text gives up, after a read timeout or a close frame.
        return std::nullopt;
    }

    // The answer of the last call that failed, for the test's message.
    const std::string& last_error() const { return last_error_; }

  private:
    DevToolsPage() = default;

    // A one-shot HTTP/1.1 GET that returns only the body, and only once as many body bytes as the
    // head's Content-Length have arrived; without that header it keeps reading until no data comes
    // for 5 s.
    static std::optional<QByteArray> http_get(quint16 port, const QByteArray& path) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (!socket.waitForConnected(2000)) {
            return std::nullopt;
        }
        socket.write("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
        QByteArray response;
        while (socket.waitForReadyRead(5000)) {
            response += socket.readAll();
            const auto head_end = response.indexOf("\r\n\r\n");
            if (head_end < 0) {
                continue;
            }
            const QByteArray head = response.left(head_end).toLower();
            const auto length_at = head.indexOf("content-length:");
            if (length_at < 0) {
                continue;
            }
            // Takes the text between "content-length:" (15 characters) and the end of that header
            // line; e.g. "content-length: 42" gives 42.
            const int length =
                head.mid(length_at + 15, head.indexOf("\r\n", length_at) - length_at - 15)
                    .trimmed()
                    .toInt();
            // head_end + 4 steps over the blank line that ends the head, so the body starts there.
            if (response.size() >= head_end + 4 + length) {
                return response.mid(head_end + 4, length);
            }
        }
        return std::nullopt;
    }

    static std::optional<QByteArray> page_socket_path(quint16 port, const QString& url_prefix) {
        const auto list = http_get(port, "/json/list");
        if (!list) {
            return std::nullopt;
        }
        for (const QJsonValue& target : QJsonDocument::fromJson(*list).array()) {
            const QJsonObject object = target.toObject();
            const QString address = object.value("webSocketDebuggerUrl").toString();
            if (object.value("type").toString() == "page" &&
                object.value("url").toString().startsWith(url_prefix) && !address.isEmpty()) {
                // ws://host:port/devtools/page/ID
                return address.mid(address.indexOf('/', 5)).toUtf8();
            }
        }
        return std::nullopt;
    }

    // The WebSocket handshake sends a random 16-byte key, base64-encoded; only the 101 status of
    // the reply is checked.
    bool open(quint16 port, const QByteArray& path) {
        socket_.connectToHost(QHostAddress::LocalHost, port);
        if (!socket_.waitForConnected(2000)) {
            return false;
        }
        QByteArray key(16, '\0');
        for (auto& byte : key) {
            byte = static_cast<char>(QRandomGenerator::global()->bounded(256));
        }
        socket_.write("GET " + path +
                      " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
                      "Connection: Upgrade\r\nSec-WebSocket-Key: " +
                      key.toBase64() + "\r\nSec-WebSocket-Version: 13\r\n\r\n");
        // Reads until the end of the response head; any bytes after it may already belong to the
        // first frame, so they stay in buffer_ for read_text.
        while (buffer_.indexOf("\r\n\r\n") < 0) {
            if (!socket_.waitForReadyRead(5000)) {
                return false;
            }
            buffer_ += socket_.readAll();
        }
        const auto head_end = buffer_.indexOf("\r\n\r\n");
        const bool switched = buffer_.startsWith("HTTP/1.1 101");
        buffer_.remove(0, head_end + 4);
        return switched;
    }

    // One masked text frame, as a client must send.
    void send_text(const QByteArray& text) {
        // The first byte sets the final-fragment bit and the text opcode. The second byte's top
        // bit marks the frame as masked, and the length takes 7 bits, or 126 followed by two
        // bytes, or 127 followed by eight bytes, most significant first; e.g. a 300-byte text
        // gives 0xFE then 0x01 0x2C.
        QByteArray frame;
        frame.append(static_cast<char>(0x81));
        const auto size = static_cast<quint64>(text.size());
        if (size < 126) {
            frame.append(static_cast<char>(0x80 | size));
        } else if (size < 65536) {
            frame.append(static_cast<char>(0x80 | 126));
            frame.append(static_cast<char>(size >> 8));
            frame.append(static_cast<char>(size & 0xFF));
        } else {
            frame.append(static_cast<char>(0x80 | 127));
            for (int shift = 56; shift >= 0; shift -= 8) {
                frame.append(static_cast<char>((size >> shift) & 0xFF));
            }
        }
        // The mask follows the length, and each payload byte is XORed with the mask byte at its
        // position modulo 4.
        const char mask[4] = {0x1f, 0x2e, 0x3d, 0x4c};
        frame.append(mask, 4);
        for (qsizetype i = 0; i < text.size(); ++i) {
            frame.append(static_cast<char>(text[i] ^ mask[i % 4]));
        }
        socket_.write(frame);
        socket_.flush();
    }

    // Blocks until buffer_ holds at least `wanted` bytes; it answers false if 20 s pass without
    // new data, leaving in buffer_ whatever arrived.
    bool fill(qsizetype wanted) {
        while (buffer_.size() < wanted) {
            if (!socket_.waitForReadyRead(20000)) {
                return false;
            }
            buffer_ += socket_.readAll();
        }
        return true;
    }

    // The next whole text message from the server (unmasked frames, continuations joined).
    std::optional<QByteArray> read_text() {
        QByteArray message;
        while (true) {
            if (!fill(2)) {
                return std::nullopt;
            }
            const auto first = static_cast<unsigned char>(buffer_[0]);
            // Server frames are unmasked, so the payload follows the length bytes directly; the
            // length is decoded as send_text encodes it.
            quint64 size = static_cast<unsigned char>(buffer_[1]) & 0x7F;
            qsizetype header = 2;
            if (size == 126 || size == 127) {
                const int bytes = size == 126 ? 2 : 8;
                if (!fill(2 + bytes)) {
                    return std::nullopt;
                }
                size = 0;
                for (int i = 0; i < bytes; ++i) {
                    size = (size << 8) | static_cast<unsigned char>(buffer_[2 + i]);
                }
                header += bytes;
            }
            if (!fill(header + static_cast<qsizetype>(size))) {
                return std::nullopt;
            }
            message += buffer_.mid(header, static_cast<qsizetype>(size));
            buffer_.remove(0, header + static_cast<qsizetype>(size));
            // Opcodes 8 and up are control frames, whose payloads never join the message; a close
            // ends reading, while a ping or pong is skipped without a reply.
            if ((first & 0x0F) >= 0x8) {
                message.clear();  // a control frame: ping, pong or close
                if ((first & 0x0F) == 0x8) {
                    return std::nullopt;
                }
                continue;
            }
            // A frame with its final bit set completes the message; otherwise the next frame's
            // payload is appended to it.
            if ((first & 0x80) != 0) {
                return message;
            }
        }
    }

    QTcpSocket socket_;
    // Received bytes not yet consumed, shared by open, fill and read_text.
    QByteArray buffer_;
    int last_id_ = 0;
    std::string last_error_;
};

}  // namespace torlu::testing
