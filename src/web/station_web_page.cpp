// SPDX-License-Identifier: GPL-3.0-or-later
#include "station_web_page.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "pass_statistics.h"
#include "web_history.h"
#include "web_server.h"

namespace keldar {

namespace {

// Captures written by another program are picked up this often.
constexpr int kPollMilliseconds = 2000;

}  // namespace

// Text without a colon is only the port and keeps the local host address. Otherwise the last colon
// splits host from port, so "[::1]:8080" gives host "::1" and port "8080" once the brackets are
// stripped.
std::optional<WebAddress> ParseWebAddress(const std::string& text, std::string& error) {
    WebAddress web{QHostAddress(QHostAddress::LocalHost), 0};
    std::string port = text;
    if (const auto colon = text.rfind(':'); colon != std::string::npos) {
        std::string host = text.substr(0, colon);
        if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
            host = host.substr(1, host.size() - 2);
        }
        port = text.substr(colon + 1);
        // A host that QHostAddress cannot parse, including an empty one as in ":8080", is refused
        // here before the port is looked at.
        if (!web.address.setAddress(QString::fromStdString(host))) {
            error = "--http: not an IP address: " + host;
            return std::nullopt;
        }
    }
    if (port.empty() || port.size() > 5 ||
        port.find_first_not_of("0123456789") != std::string::npos || std::stoi(port) > 65535) {
        error = "--http: bad port in " + text + " (0 to 65535)";
        return std::nullopt;
    }
    web.port = static_cast<quint16>(std::stoi(port));
    return web;
}

QString DefaultLimitsFile() {
    // A limits.ini beside the executable wins over the configuration folder even when both exist.
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath("limits.ini");
    if (QFileInfo::exists(beside)) {
        return beside;
    }
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // With no configuration location, the path beside the program is returned even though it was
    // just found not to exist, so the file then names no file.
    return config.isEmpty() ? beside : config + QStringLiteral("/keldar/limits.ini");
}

// The limits file is read once, here, and later edits to it are not seen. Its problems land in
// m_limitProblems, which is already constructed because it is declared before the two pointers.
StationWebPage::StationWebPage(std::vector<std::string> sources, const QString& limitsFile,
                               QObject* parent)
    : QObject(parent),
      m_history(std::make_unique<WebHistory>(std::move(sources), kDefaultPassGapSeconds)) {
    m_server = std::make_unique<WebServer>(
        *m_history,
        ReadParameterLimits(QFile::encodeName(limitsFile).toStdString(), m_limitProblems));
    m_poll.setInterval(kPollMilliseconds);
    connect(&m_poll, &QTimer::timeout, this, &StationWebPage::Refresh);
}

// The server is given a reference to the history, so it goes first and never outlives what it
// reads.
StationWebPage::~StationWebPage() {
    m_server.reset();
    m_history.reset();
}

// On a failed listen nothing is read and the poll never starts. On success the first read is
// queued at once rather than after the first two-second tick.
bool StationWebPage::Start(const WebAddress& address, QString& error) {
    if (!m_server->Listen(address.address, address.port, error)) {
        return false;
    }
    m_history->Refresh();
    m_poll.start();
    return true;
}

QString StationWebPage::Url() const {
    return m_server->Url();
}

void StationWebPage::SetStatus(const StationStatus& status) {
    m_server->SetStatus(status);
}

// Shared by the poll and by callers. Calls that come while a read is already waiting are folded
// into that read by the history.
void StationWebPage::Refresh() {
    m_history->Refresh();
}

}  // namespace keldar
