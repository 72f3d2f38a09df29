// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>

#include "capture_builder.h"

namespace keldar::testing {

// Runs events until `done` holds; false after `milliseconds`.
inline bool WaitFor(const std::function<bool()>& done, int milliseconds = 10000) {
    // The deadline starts before the first check, so time spent inside `done` counts against the
    // limit too.
    QDeadlineTimer deadline(milliseconds);
    while (!done() && !deadline.hasExpired()) {
        // Handles pending events for up to 10 ms a round, then checks `done` and the deadline
        // again.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    // Asks `done` once more, so a condition met just as the deadline ran out still counts as
    // success.
    return done();
}

// A modem's KISS server on 127.0.0.1 that sends what the test gives it.
class Modem {
public:
    Modem() {
        // Port 0 lets the system choose a free port, which Port() then reports to the code under
        // test.
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            // Takes every pending connection, but only the last one becomes m_client; the sockets
            // come from nextPendingConnection as children of the server.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                m_client = socket;
            }
        });
    }
    quint16 Port() const { return m_server.serverPort(); }
    bool Connected() const { return m_client != nullptr; }
    // Needs a connected client: m_client stays null until newConnection has fired.
    void Send(const Bytes& bytes) {
        m_client->write(reinterpret_cast<const char*>(bytes.data()),
                        static_cast<qint64>(bytes.size()));
        // Flushing writes the bytes out now rather than waiting for the event loop.
        m_client->flush();
    }

private:
    QTcpServer m_server;
    QTcpSocket* m_client = nullptr;
};

}  // namespace keldar::testing
