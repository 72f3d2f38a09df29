// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

namespace keldar::testing {

// A small HTTP server on 127.0.0.1 for the uploader's tests. It answers each request with
// the next answer of its list (then the default one): a status, or no answer at all.
class LocalHttpServer {
public:
    // One parsed request, kept in arrival order in m_requests.
    struct Request {
        QByteArray method;
        QByteArray target;                     // path and query as sent
        QMap<QByteArray, QByteArray> headers;  // names in lower case
        QByteArray body;
        int answeredStatus = 0;  // 0: not answered
    };
    // An answer list entry of kHang makes the server record the request and never answer it, so it
    // counts as unanswered for good.
    static constexpr int kHang = 0;  // an "answer" that never comes

    // newConnection is connected once here, so listening again after Close does not add a second
    // handler.
    LocalHttpServer() {
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] { Accept(); });
    }

    // Listen(port()) after Close() listens on the same port again.
    bool Listen(quint16 port = 0) {
        if (!m_server.listen(QHostAddress::LocalHost, port)) {
            return false;
        }
        // The chosen port is kept, so port() still gives it after Close and Listen(port()) can
        // reuse it.
        m_port = m_server.serverPort();
        return true;
    }
    // Stops listening: connections are refused until Listen() again.
    void Close() { m_server.close(); }
    quint16 port() const { return m_port; }
    QUrl url() const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/api/telemetry/").arg(m_port));
    }

    // Answers are used one per request in order, then `otherwise` for every later one: with {500,
    // kHang} the first request gets 500, the second none, and the rest 201.
    void SetAnswers(QList<int> answers, int otherwise = 201) {
        m_answers = std::move(answers);
        m_otherwise = otherwise;
    }
    // Answers only after this many milliseconds, to see whether requests overlap.
    void SetAnswerDelay(int milliseconds) { m_answerDelay = milliseconds; }
    void SetAnswerBody(QByteArray body) { m_answerBody = std::move(body); }
    // Header lines added to every answer, each ending in "\r\n" ("Location: ...\r\n").
    void SetAnswerHeaders(QByteArray headers) { m_answerHeaders = std::move(headers); }
    // Answers in chunks that never end, as fast as the client takes them.
    void SetEndlessAnswer(bool on) { m_endless = on; }
    // Called with each request's body as it arrives.
    void OnRequest(std::function<void(const QByteArray&)> observer) {
        m_observer = std::move(observer);
    }

    const QList<Request>& requests() const { return m_requests; }
    int mostUnansweredAtOnce() const { return m_mostUnanswered; }
    // Bodies of the requests answered with a 2xx status.
    QList<QByteArray> accepted() const {
        QList<QByteArray> bodies;
        for (const Request& request : m_requests) {
            if (request.answeredStatus >= 200 && request.answeredStatus <= 299) {
                bodies.append(request.body);
            }
        }
        return bodies;
    }

private:
    // QPointer turns null if the socket is deleted; buffer collects bytes until a whole request
    // has arrived.
    struct Connection {
        QPointer<QTcpSocket> socket;
        QByteArray buffer;
    };

    void Accept() {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            // The shared_ptr is kept in m_connections and captured by the lambda, so the buffer
            // lasts as long as the server; using the socket as context ends the connection when
            // the socket is destroyed.
            auto connection = std::make_shared<Connection>();
            connection->socket = socket;
            m_connections.append(connection);
            QObject::connect(socket, &QTcpSocket::readyRead, socket,
                             [this, connection] { Read(*connection); });
        }
    }

    // Each call parses at most one request: it waits for the blank line after the headers, then
    // for Content-Length bytes of body; a second request already in the buffer is left for the
    // next readyRead.
    void Read(Connection& connection) {
        connection.buffer += connection.socket->readAll();
        const qsizetype headerEnd = connection.buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0) {
            return;
        }
        Request request;
        // Lines are split on '\n' and trimmed, which removes the '\r'; the first line is split
        // into method, target and version.
        const QList<QByteArray> lines = connection.buffer.left(headerEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.target = requestLine.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            // colon > 0 skips lines that have no name before a colon.
            if (colon > 0) {
                request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                       lines[i].mid(colon + 1).trimmed());
            }
        }
        // Without Content-Length the length is 0 and the body is empty; with headers ending at 100
        // and a length of 12, 116 bytes are needed.
        const qsizetype length = request.headers.value("content-length").toLongLong();
        if (connection.buffer.size() < headerEnd + 4 + length) {
            return;
        }
        request.body = connection.buffer.mid(headerEnd + 4, length);
        connection.buffer.remove(0, headerEnd + 4 + length);

        // The answer is chosen when the request is complete, so answers follow the order in which
        // requests finish arriving.
        const int status = m_answers.isEmpty() ? m_otherwise : m_answers.takeFirst();
        const qsizetype index = m_requests.size();
        // The observer sees the body before the request is added to the list.
        if (m_observer) {
            m_observer(request.body);
        }
        m_requests.append(request);
        ++m_unanswered;
        // A request counts as unanswered until its answer is written, so the peak shows how many
        // requests were open at once.
        m_mostUnanswered = std::max(m_mostUnanswered, m_unanswered);
        if (status == kHang) {
            return;
        }
        // With the socket as the timer's context, the answer is not sent if the socket is gone
        // before the delay ends, and the request stays unanswered.
        QPointer<QTcpSocket> socket = connection.socket;
        QTimer::singleShot(m_answerDelay, socket, [this, socket, status, index] {
            Answer(*socket, status);
            m_requests[index].answeredStatus = status;
            --m_unanswered;
        });
    }

    void Answer(QTcpSocket& socket, int status) {
        // Four statuses have their own reason phrase; any other gets "Status".
        const QByteArray reason = status == 201   ? "Created"
                                  : status == 301 ? "Moved Permanently"
                                  : status == 400 ? "Bad Request"
                                  : status == 500 ? "Internal Server Error"
                                                  : "Status";
        const QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
                                "\r\nContent-Type: text/plain\r\n" + m_answerHeaders;
        // An endless answer sends a chunked head and then, each time bytes are written, adds one
        // more 16 KiB chunk while fewer than four chunks' worth is waiting; the final chunk never
        // comes and the socket stays open.
        if (m_endless) {
            socket.write(head + "Transfer-Encoding: chunked\r\n\r\n");
            const QByteArray chunk =
                QByteArray::number(16 * 1024, 16) + "\r\n" + QByteArray(16 * 1024, 'x') + "\r\n";
            // The socket is captured by reference, which holds because the socket is also the
            // connection's context and the lambda goes with it.
            QObject::connect(&socket, &QTcpSocket::bytesWritten, &socket, [&socket, chunk] {
                if (socket.bytesToWrite() < 4 * chunk.size()) {
                    socket.write(chunk);
                }
            });
            return;
        }
        // A normal answer has a fixed Content-Length and "Connection: close", and
        // disconnectFromHost closes the socket once the pending bytes are written.
        socket.write(head + "Content-Length: " + QByteArray::number(m_answerBody.size()) +
                     "\r\nConnection: close\r\n\r\n" + m_answerBody);
        socket.disconnectFromHost();
    }

    QTcpServer m_server;
    quint16 m_port = 0;
    QList<std::shared_ptr<Connection>> m_connections;
    QList<Request> m_requests;
    QList<int> m_answers;
    int m_otherwise = 201;
    int m_answerDelay = 0;
    QByteArray m_answerBody;
    QByteArray m_answerHeaders;
    bool m_endless = false;
    std::function<void(const QByteArray&)> m_observer;
    int m_unanswered = 0;
    int m_mostUnanswered = 0;
};

}  // namespace keldar::testing
