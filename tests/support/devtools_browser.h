// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebSocket>
#include <memory>

namespace keldar::testing {

// Debian's chromium, headless, driven through its DevTools protocol: it opens one page and
// runs scripts in it. Stopped (its process ended by id) with the object.
class DevToolsBrowser {
public:
    // findExecutable searches PATH and gives an empty string when chromium is not there.
    static QString Program() { return QStandardPaths::findExecutable(QStringLiteral("chromium")); }

    // Stops the browser so its process does not outlive the object.
    ~DevToolsBrowser() { Stop(); }

    // Starts the browser on `url`; false with the reason in `error`.
    bool Start(const QString& url, QString& error, int width = 1280, int height = 900) {
        // isValid is false when the temporary profile folder could not be made.
        if (!m_profile.isValid()) {
            error = QStringLiteral("no temporary folder for the browser's profile");
            return false;
        }
        m_process.setProgram(Program());
        // Port 0 lets the browser pick a free port, which is why it must be read back from
        // DevToolsActivePort inside the profile given by --user-data-dir.
        m_process.setArguments({"--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
                                "--no-first-run", "--disable-background-networking",
                                "--disable-component-update", "--disable-sync",
                                "--user-data-dir=" + m_profile.path(),
                                "--remote-debugging-address=127.0.0.1", "--remote-debugging-port=0",
                                QStringLiteral("--window-size=%1,%2").arg(width).arg(height), url});
        // The browser's error output goes straight to the test's own.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        if (!m_process.waitForStarted(10'000)) {
            error = QStringLiteral("chromium did not start: ") + m_process.errorString();
            return false;
        }
        // The port the browser chose comes first in DevToolsActivePort.
        QFile active(m_profile.filePath(QStringLiteral("DevToolsActivePort")));
        // Waits for a non-empty file, not just an existing one, since the port is read from its
        // first line.
        if (!Wait([&] { return active.exists() && active.size() > 0; }, 30'000) ||
            !active.open(QIODevice::ReadOnly)) {
            error = QStringLiteral("chromium gave no DevTools port");
            return false;
        }
        m_port = static_cast<quint16>(active.readLine().trimmed().toUInt());
        QString socketUrl;
        // The lambda stores each attempt in socketUrl, so after the wait it holds the last answer,
        // empty when no page was listed within 30 s.
        Wait([&] { return !(socketUrl = PageSocketUrl()).isEmpty(); }, 30'000);
        if (socketUrl.isEmpty()) {
            error = QStringLiteral("chromium lists no page");
            return false;
        }
        // Replies carrying an id are kept for Call to pick up; Runtime.exceptionThrown events are
        // kept as compact JSON. Connected before the socket opens, so no message is missed.
        QObject::connect(&m_socket, &QWebSocket::textMessageReceived, [this](const QString& text) {
            const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
            if (message.contains(QStringLiteral("id"))) {
                m_replies.insert(message.value(QStringLiteral("id")).toInt(), message);
            } else if (message.value(QStringLiteral("method")) == "Runtime.exceptionThrown") {
                m_exceptions.append(QJsonDocument(message).toJson(QJsonDocument::Compact));
            }
        });
        // The browser listens on 127.0.0.1 only, whatever name its list gives.
        QUrl socketAddress(socketUrl);
        socketAddress.setHost(QStringLiteral("127.0.0.1"));
        socketAddress.setPort(m_port);
        m_socket.open(socketAddress);
        if (!Wait([&] { return m_socket.state() == QAbstractSocket::ConnectedState; }, 10'000)) {
            error = QStringLiteral("no DevTools connection: ") + m_socket.errorString();
            return false;
        }
        // Runtime.enable makes the browser send the exceptionThrown events gathered above.
        Call(QStringLiteral("Runtime.enable"));
        return true;
    }

    // The value of a script run in the page (`undefined` and errors give a null value).
    QJsonValue Evaluate(const QString& expression) {
        // returnByValue asks for the value as JSON rather than a reference, and awaitPromise waits
        // for a promise to settle; the value sits at result.result.value of the reply.
        const QJsonObject reply =
            Call(QStringLiteral("Runtime.evaluate"),
                 {{"expression", expression}, {"returnByValue", true}, {"awaitPromise", true}});
        return reply.value(QStringLiteral("result"))
            .toObject()
            .value(QStringLiteral("result"))
            .toObject()
            .value(QStringLiteral("value"));
    }

    // Waits until the script gives true; false after `milliseconds`.
    bool WaitFor(const QString& expression, int milliseconds = 10'000) {
        // Each look runs Evaluate, which may itself wait up to 30 s for a reply, so the whole wait
        // can run past `milliseconds`.
        return Wait([&] { return Evaluate(expression).toBool(); }, milliseconds);
    }

    // A PNG of the page as it is shown.
    QByteArray Screenshot() {
        const QJsonObject reply =
            Call(QStringLiteral("Page.captureScreenshot"), {{"format", "png"}});
        // The image comes back as base64 in result.data; a missing reply gives an empty array.
        return QByteArray::fromBase64(reply.value(QStringLiteral("result"))
                                          .toObject()
                                          .value(QStringLiteral("data"))
                                          .toString()
                                          .toLatin1());
    }

    // Script errors the page has thrown, one line each.
    const QStringList& Exceptions() const { return m_exceptions; }

    // Aborts the socket first, then asks the browser to end, killing it after 10 s; the state
    // check makes a second call, as from the destructor, do nothing more.
    void Stop() {
        m_socket.abort();
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(10'000)) {
                m_process.kill();
                m_process.waitForFinished(5000);
            }
        }
    }

    // Lets events run until `done` or `milliseconds` have passed.
    template <typename Done>
    static bool Wait(Done done, int milliseconds) {
        QElapsedTimer clock;
        clock.start();
        QTimer tick;  // wakes the wait now and then to look again
        tick.start(10);
        while (!done() && clock.elapsed() < milliseconds) {
            // WaitForMoreEvents sleeps until an event arrives; the 10 ms timer makes sure one
            // does, so the clock is checked again.
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        // done is asked once more, so the result reflects the state at timeout, not the last look
        // in the loop.
        return done();
    }

private:
    QJsonObject Call(const QString& method, const QJsonObject& parameters = {}) {
        // Ids count up from 1, letting the reply handler file each answer under the id sent here.
        const int id = ++m_lastId;
        QJsonObject message{{"id", id}, {"method", method}};
        if (!parameters.isEmpty()) {
            message.insert(QStringLiteral("params"), parameters);
        }
        m_socket.sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson()));
        Wait([&] { return m_replies.contains(id); }, 30'000);
        // take removes the reply; if none came within 30 s the result is an empty object.
        return m_replies.take(id);
    }

    // The DevTools socket of the browser's page, from its /json/list.
    QString PageSocketUrl() {
        QTcpSocket http;
        http.connectToHost(QStringLiteral("127.0.0.1"), m_port);
        if (!http.waitForConnected(2000)) {
            return {};
        }
        // Connection: close makes the browser end the reply, and the loop below reads until no
        // data comes for 2 s.
        http.write("GET /json/list HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
        QByteArray answer;
        while (http.waitForReadyRead(2000)) {
            answer += http.readAll();
        }
        answer += http.readAll();
        const QJsonArray targets =
            QJsonDocument::fromJson(answer.mid(answer.indexOf("\r\n\r\n") + 4)).array();
        for (const QJsonValue& target : targets) {
            // The first target of type "page" wins; other kinds are skipped.
            if (target.toObject().value(QStringLiteral("type")) == "page") {
                return target.toObject().value(QStringLiteral("webSocketDebuggerUrl")).toString();
            }
        }
        return {};
    }

    QTemporaryDir m_profile;
    QProcess m_process;
    // Zero until read from DevToolsActivePort; also the port of the WebSocket address.
    quint16 m_port = 0;
    QWebSocket m_socket;
    int m_lastId = 0;
    // Filled by the message handler, drained by Call through take.
    QHash<int, QJsonObject> m_replies;
    QStringList m_exceptions;
};

}  // namespace keldar::testing
