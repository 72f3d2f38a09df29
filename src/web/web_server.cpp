// SPDX-License-Identifier: GPL-3.0-or-later
#include "web_server.h"

#include <QFile>
#include <QHttpServerRequest>
#include <QNetworkInterface>
#include <QTcpSocket>
#include <algorithm>

#include "web_connections.h"

namespace keldar {

namespace {

// The page's own scripts, styles and requests only; no frames, forms or plug-ins.
constexpr char kSecurityHeaders[] =
    "Content-Security-Policy: default-src 'none'; script-src 'self'; style-src 'self'; "
    "img-src 'self' data:; connect-src 'self'; base-uri 'none'; form-action 'none'; "
    "frame-ancestors 'none'\r\n"
    "X-Content-Type-Options: nosniff\r\n"
    "Referrer-Policy: no-referrer\r\n";

// Streams send a comment this often, so a connection that went away is noticed.
constexpr int kKeepAliveMilliseconds = 15'000;

// Maps a request path to the compiled-in Qt resource served for it and the Content-Type it is sent
// with; handleRequest checks this table by exact path before any API route.
struct PageFile {
    const char* path;
    const char* resource;
    const char* contentType;
};
constexpr PageFile kPageFiles[] = {
    {"/", ":/web/index.html", "text/html; charset=utf-8"},
    {"/app.js", ":/web/app.js", "text/javascript; charset=utf-8"},
    {"/chart.js", ":/web/chart.js", "text/javascript; charset=utf-8"},
    {"/style.css", ":/web/style.css", "text/css; charset=utf-8"},
};

// Gives the reason phrase for the statuses this server sends; any other status gets the generic
// "Error", so the status line stays well formed whatever code a refusal uses.
const char* ReasonPhrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 400:
            return "Bad Request";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 413:
            return "Content Too Large";
        default:
            return "Error";
    }
}

// The status line and headers of an answer; `length` is the body's, or -1 for a stream.
QByteArray Head(int status, const std::string& contentType, qint64 length, bool close) {
    // Content-Type is always sent, and exactly one of Content-Length or chunked transfer encoding,
    // so the client can tell where the body ends; e.g. Head(404, "text/plain", 12, false) starts
    // with "HTTP/1.1 404 Not Found" and carries "Content-Length: 12".
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + ReasonPhrase(status) +
                      "\r\nContent-Type: " + QByteArray::fromStdString(contentType) + "\r\n";
    head += length >= 0 ? "Content-Length: " + QByteArray::number(length) + "\r\n"
                        : QByteArray("Transfer-Encoding: chunked\r\n");
    head += kSecurityHeaders;
    head += "Cache-Control: no-store\r\n";
    // A 405 answer lists the methods that are accepted, the same two that handleRequest lets
    // through.
    if (status == 405) {
        head += "Allow: GET, HEAD\r\n";
    }
    // The answer says it closes only when the client asked to close; Write then disconnects after
    // sending.
    if (close) {
        head += "Connection: close\r\n";
    }
    return head + "\r\n";
}

// How a request wants its answer.
struct Asked {
    // head: send the headers without the body; close: the client's Connection header asked to
    // close.
    bool head = false;
    bool close = false;
};

// The Connection header is lowered and searched for "close", so a value such as "Keep-Alive,
// Close" also counts as a request to close.
Asked AskedOf(const QHttpServerRequest& request) {
    return {request.method() == QHttpServerRequest::Method::Head,
            request.value("connection").toLower().contains("close")};
}

// The headers carry the body's real length even for HEAD, so a HEAD answer announces the same
// Content-Length as the GET would while writing no body.
void Write(QTcpSocket* socket, Asked asked, const WebAnswer& answer) {
    const auto length = static_cast<qint64>(answer.body.size());
    socket->write(Head(answer.status, answer.contentType, length, asked.close));
    if (!asked.head) {
        socket->write(answer.body.data(), length);
    }
    if (asked.close) {
        socket->disconnectFromHost();
    }
}

// Frames data as one HTTP/1.1 chunk: its size in hexadecimal, CRLF, the data, CRLF; e.g. a 16-byte
// event is sent as "10\r\n", the 16 bytes, then "\r\n".
QByteArray Chunk(const QByteArray& data) {
    return QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n";
}

}  // namespace

WebServer::WebServer(WebHistory& history, ParameterLimits limits, QObject* parent)
    : QAbstractHttpServer(parent), m_history(history), m_limits(limits) {
    // Each history change reaches the open event streams through HistoryChanged.
    connect(&m_history, &WebHistory::Changed, this, &WebServer::HistoryChanged);
    m_keepAlive.setInterval(kKeepAliveMilliseconds);
    // Every 15 s a line starting with ':' goes into each stream; event-stream readers ignore it as
    // a comment. Null QPointers of deleted sockets are skipped here and pruned in SendEvent.
    connect(&m_keepAlive, &QTimer::timeout, this, [this] {
        for (const auto& stream : m_streams) {
            if (stream) {
                stream->write(Chunk(": keep-alive\n\n"));
            }
        }
    });
}

WebServer::~WebServer() = default;

bool WebServer::Listen(const QHostAddress& address, quint16 port, QString& error) {
    // The 413 answer is built once here and passed to WebConnections with the size and connection
    // limits; its Content-Length counts the 18-byte reason plus the newline, 19.
    const std::string reason = "request over 8 KiB";
    const QByteArray tooLarge =
        Head(413, "text/plain; charset=utf-8", static_cast<qint64>(reason.size() + 1), true) +
        QByteArray::fromStdString(reason) + '\n';
    m_connections = new WebConnections(kLargestRequest, kMostConnections, tooLarge, this);
    // On failure the connections object is deleted and reset, so Port() reports 0 and a later
    // Listen can try again.
    if (!m_connections->listen(address, port)) {
        error = QStringLiteral("cannot listen on %1 port %2: %3")
                    .arg(address.toString())
                    .arg(port)
                    .arg(m_connections->errorString());
        delete m_connections;
        m_connections = nullptr;
        return false;
    }
    // The address is kept for Url() and for the Host check; the keep-alive timer starts only once
    // something is listening.
    m_address = address;
    bind(m_connections);
    m_keepAlive.start();
    return true;
}

// 0 before a successful Listen; after listening on port 0 it is the port the system chose.
quint16 WebServer::Port() const {
    return m_connections ? m_connections->serverPort() : 0;
}

QString WebServer::Url() const {
    QString host = m_address.toString();
    if (m_address.protocol() == QAbstractSocket::IPv6Protocol) {
        host = QLatin1Char('[') + host + QLatin1Char(']');
    }
    return QStringLiteral("http://%1:%2/").arg(host).arg(Port());
}

void WebServer::SetStatus(const StationStatus& status) {
    m_status = status;
    // The status answer's body is reused as the event's data, so live pages get the same text
    // /api/status would return.
    SendEvent("status", StatusAnswer(m_status, m_history.Snapshot().get()).body);
}

bool WebServer::HostAllowed(const QByteArray& host) const {
    QByteArray name = host;
    QByteArray port;
    if (host.startsWith('[')) {
        const qsizetype close = host.indexOf(']');
        if (close < 0) {
            return false;
        }
        name = host.mid(1, close - 1);
        const QByteArray rest = host.mid(close + 1);
        // After the closing bracket only nothing or ":port" may follow; "[::1]x" is refused.
        if (!rest.isEmpty() && !rest.startsWith(':')) {
            return false;
        }
        port = rest.mid(1);
    } else if (const qsizetype colon = host.indexOf(':'); colon >= 0) {
        // An unbracketed Host is cut at its first colon into name and port.
        name = host.left(colon);
        port = host.mid(colon + 1);
    }
    bool numeric = false;
    const uint number = port.isEmpty() ? 80 : port.toUInt(&numeric);
    if ((!port.isEmpty() && !numeric) || number != Port()) {
        return false;
    }
    // any: listening on a wildcard address, so a request may come in over any local interface.
    const bool any = m_address == QHostAddress::Any || m_address == QHostAddress::AnyIPv4 ||
                     m_address == QHostAddress::AnyIPv6;
    // localhost, in any case, is accepted only when listening on a wildcard or loopback address,
    // where that name leads to this server.
    if (name.toLower() == "localhost") {
        return any || m_address.isLoopback();
    }
    const QHostAddress address(QString::fromLatin1(name));
    if (address.isNull()) {
        return false;  // a name could be made to point here by anybody's DNS
    }
    if (!any) {
        return address.isEqual(m_address, QHostAddress::ConvertV4MappedToIPv4);
    }
    // On a wildcard the Host must be one of the machine's own interface addresses, listed afresh
    // for each request.
    const auto local = QNetworkInterface::allAddresses();
    return std::any_of(local.begin(), local.end(), [&](const QHostAddress& own) {
        return address.isEqual(own, QHostAddress::ConvertV4MappedToIPv4);
    });
}

bool WebServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    WebConnections::RequestTaken(socket);
    const Asked asked = AskedOf(request);
    // Checks run in a fixed order, Host, then method, then page files, then API routes; each
    // refusal is answered at once and every branch returns true.
    if (!HostAllowed(request.value("host"))) {
        Write(socket, asked, Refusal(403, "the request's Host is not this server's address"));
        return true;
    }
    const auto method = request.method();
    if (method != QHttpServerRequest::Method::Get && method != QHttpServerRequest::Method::Head) {
        Write(socket, asked, Refusal(405, "only GET and HEAD"));
        return true;
    }
    const QString path = request.url().path();
    const QUrlQuery query = request.query();
    // One snapshot serves the whole request, so the parts of an answer built here all see the same
    // history even if a read finishes meanwhile.
    const auto snapshot = m_history.Snapshot();
    for (const PageFile& file : kPageFiles) {
        if (path == QLatin1String(file.path)) {
            QFile resource(QString::fromLatin1(file.resource));
            resource.open(QIODevice::ReadOnly);
            Write(socket, asked, {200, file.contentType, resource.readAll().toStdString()});
            return true;
        }
    }
    // These answers only read the snapshot and are built on this thread.
    if (path == QLatin1String("/api/status")) {
        Write(socket, asked, StatusAnswer(m_status, snapshot.get()));
    } else if (path == QLatin1String("/api/latest")) {
        Write(socket, asked, LatestAnswer(snapshot.get(), m_limits));
    } else if (path == QLatin1String("/api/passes")) {
        Write(socket, asked, PassesAnswer(snapshot.get(), query));
    } else if (path == QLatin1String("/api/series") || path == QLatin1String("/api/beacons")) {
        // Values decoded again and files read: done on the history's thread.
        std::function<WebAnswer(WebHistoryAccess&)> work;
        if (path == QLatin1String("/api/series")) {
            auto parsed = ParseSeriesRequest(query);
            // A malformed query is refused at once; only a parsed request is queued on the reading
            // thread.
            if (auto* refusal = std::get_if<WebAnswer>(&parsed)) {
                Write(socket, asked, *refusal);
                return true;
            }
            work = [request = std::get<SeriesRequest>(parsed)](WebHistoryAccess& access) {
                return SeriesAnswer(access, request);
            };
        } else {
            auto parsed = ParseBeaconsRequest(query, snapshot.get());
            if (auto* refusal = std::get_if<WebAnswer>(&parsed)) {
                Write(socket, asked, *refusal);
                return true;
            }
            work = [range = std::get<TimeRange>(parsed)](WebHistoryAccess& access) {
                return BeaconsAnswer(access, range);
            };
        }
        // The answer is written back on this thread after the reading thread ran the work; the
        // socket is held by a QPointer, so if it was deleted meanwhile the answer is dropped.
        m_history.Run<WebAnswer>(std::move(work),
                                 [socket = QPointer<QTcpSocket>(socket), asked](WebAnswer answer) {
                                     if (socket) {
                                         Write(socket, asked, answer);
                                     }
                                 });
    } else if (path == QLatin1String("/api/events")) {
        const QByteArray origin = request.value("origin");
        // A page of this server sends its own origin or, as browsers do for a request to the
        // page's own server, none.
        if (!origin.isEmpty() && origin != "http://" + request.value("host")) {
            Write(socket, asked, Refusal(403, "the live stream is for this server's own page"));
        } else if (asked.head) {
            // HEAD gets the stream's headers only; the socket is not added to the streams.
            socket->write(Head(200, "text/event-stream", -1, false));
        } else {
            StartEventStream(socket);
        }
    } else {
        Write(socket, asked, Refusal(404, "no such page"));
    }
    return true;
}

void WebServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    // Anything the base class routes here gets the same 404 as an unknown path.
    Write(socket, AskedOf(request), Refusal(404, "no such page"));
}

void WebServer::StartEventStream(QTcpSocket* socket) {
    // The headers go out before the socket is registered, and the two first events give the new
    // page the current status and latest beacon without waiting for a change.
    socket->write(Head(200, "text/event-stream", -1, false));
    m_streams.push_back(socket);
    const auto snapshot = m_history.Snapshot();
    auto event = [&](const char* name, const std::string& data) {
        QByteArray text = QByteArray("event: ") + name + "\ndata: ";
        // Whitespace around the body is trimmed, so the event is "event: name", "data: body" and
        // the blank line that ends it.
        text += QByteArray::fromStdString(data).trimmed();
        socket->write(Chunk(text + "\n\n"));
    };
    event("status", StatusAnswer(m_status, snapshot.get()).body);
    event("latest", LatestAnswer(snapshot.get(), m_limits).body);
}

void WebServer::SendEvent(const QByteArray& name, const std::string& data) {
    // Streams whose socket was deleted or is no longer connected are pruned before each broadcast;
    // every remaining stream gets the same chunk.
    m_streams.erase(std::remove_if(m_streams.begin(), m_streams.end(),
                                   [](const QPointer<QTcpSocket>& stream) {
                                       return !stream ||
                                              stream->state() != QAbstractSocket::ConnectedState;
                                   }),
                    m_streams.end());
    const QByteArray chunk =
        Chunk("event: " + name + "\ndata: " + QByteArray::fromStdString(data).trimmed() + "\n\n");
    for (const auto& stream : m_streams) {
        stream->write(chunk);
    }
}

void WebServer::HistoryChanged() {
    const auto snapshot = m_history.Snapshot();
    // On each change latest is sent before status, both built from the same snapshot.
    SendEvent("latest", LatestAnswer(snapshot.get(), m_limits).body);
    SendEvent("status", StatusAnswer(m_status, snapshot.get()).body);
}

}  // namespace keldar
