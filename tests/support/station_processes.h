// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <cstdint>
#include <span>

#include "devtools_browser.h"

namespace keldar::testing {

// A modem's KISS TCP server on 127.0.0.1: sends keldar-receive the bytes it is given.
class LocalModem {
public:
    LocalModem() {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection,
                         [this] { m_client = m_server.nextPendingConnection(); });
    }
    quint16 Port() const { return m_server.serverPort(); }
    bool WaitForClient() {
        return DevToolsBrowser::Wait([&] { return !m_client.isNull(); }, 10'000);
    }
    void Send(std::span<const std::uint8_t> bytes) {
        m_client->write(reinterpret_cast<const char*>(bytes.data()),
                        static_cast<qint64>(bytes.size()));
        m_client->flush();
    }

private:
    QTcpServer m_server;
    QPointer<QTcpSocket> m_client;
};

// keldar-receive as a process of its own, recording into `folder` what the modem sends and
// serving the web page on a free port of 127.0.0.1. Stopped by its process id with the object.
class ReceiverProcess {
public:
    ~ReceiverProcess() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(10'000)) {
                m_process.kill();
                m_process.waitForFinished(5000);
            }
        }
    }

    // The page's address, or empty with the reason in `error`.
    QString Start(const QString& program, const QString& folder, quint16 modemPort,
                  const QString& configFolder, QString& error) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configFolder);
        m_process.setProcessEnvironment(environment);
        m_process.start(program, {"--quiet", "-d", folder, "--http", "127.0.0.1:0",
                                  QStringLiteral("127.0.0.1:%1").arg(modemPort)});
        const QRegularExpression page(QStringLiteral("web page at (http://\\S+)"));
        QString url;
        DevToolsBrowser::Wait(
            [&] {
                m_errors += QString::fromUtf8(m_process.readAllStandardError());
                const auto match = page.match(m_errors);
                url = match.hasMatch() ? match.captured(1) : QString();
                return !url.isEmpty() || m_process.state() == QProcess::NotRunning;
            },
            10'000);
        if (url.isEmpty()) {
            error = QStringLiteral("keldar-receive named no web page: ") + m_errors;
        }
        return url;
    }

    qint64 ProcessId() const { return m_process.processId(); }

private:
    QProcess m_process;
    QString m_errors;
};

}  // namespace keldar::testing
