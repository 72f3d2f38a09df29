// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "web_api.h"

namespace keldar {

class WebHistory;
class WebServer;

// "[ADDRESS:]PORT" of --http: the address defaults to 127.0.0.1, PORT 0 takes a free port.
// Nothing when the text is not such an address, with the reason in `error`.
struct WebAddress {
    QHostAddress address;
    quint16 port = 0;
};
std::optional<WebAddress> ParseWebAddress(const std::string& text, std::string& error);

// The web page of a station: the history of its capture folder, followed as it grows, served
// with the station's status. keldar-receive and keldar-dashboard start it the same way.
class StationWebPage : public QObject {
    Q_OBJECT
public:
    // `limitsFile` may name no file: then no limits are marked.
    StationWebPage(std::vector<std::string> sources, const QString& limitsFile,
                   QObject* parent = nullptr);
    ~StationWebPage() override;

    bool Start(const WebAddress& address, QString& error);
    QString Url() const;
    // Problems of the limits file, one line each, to be reported once.
    const std::vector<std::string>& LimitProblems() const { return m_limitProblems; }

    void SetStatus(const StationStatus& status);
    // Something was received: the history reads what is new now instead of at the next poll.
    void Refresh();

private:
    std::vector<std::string> m_limitProblems;
    std::unique_ptr<WebHistory> m_history;
    std::unique_ptr<WebServer> m_server;
    QTimer m_poll;
};

// Where limits.ini is looked for: beside the program, else in the user's configuration
// folder (keldar/limits.ini), as conf.ini is.
QString DefaultLimitsFile();

}  // namespace keldar
