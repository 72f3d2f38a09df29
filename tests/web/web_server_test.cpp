// SPDX-License-Identifier: GPL-3.0-or-later
#include "web_server.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "capture_builder.h"
#include "decode_command.h"
#include "station_captures.h"
#include "temp_capture.h"
#include "timestamp_record.h"
#include "web_history.h"

namespace keldar::testing {
namespace {

namespace fs = std::filesystem;

// Milliseconds since the Unix epoch.
constexpr std::int64_t kStart = 1715949296789;  // 2024-05-17 12:34:56.789 UTC

// A beacon with commands count `n` after a timestamp record of time `ms`.
Bytes BeaconAtMs(std::int64_t ms, int n) {
    return BeaconAt(UtcTimestampText(ms), n);
}

// Lets events run until `done` or five seconds have passed.
template <typename Done>
bool Spin(Done done) {
    // The server and the sockets work through this thread's event loop, so nothing moves unless
    // events are processed; done is asked once more after the loop, so a condition met on the last
    // round still counts.
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return done();
}

// status 0 means no answer was parsed; closed is whether the server had closed the connection when
// reading ended.
struct Reply {
    int status = 0;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
    bool closed = false;
};

// Takes one answer off the front of `data` once it is complete.
bool TakeReply(std::string& data, bool head, Reply& reply) {
    // Nothing is taken until the blank line ending the headers has arrived.
    const auto end = data.find("\r\n\r\n");
    if (end == std::string::npos) {
        return false;
    }
    std::istringstream lines(data.substr(0, end));
    std::string line;
    std::getline(lines, line);
    // The status line starts "HTTP/1.1 ", 9 characters, so e.g. "HTTP/1.1 413 Payload Too Large"
    // yields 413.
    reply.status = std::stoi(line.substr(9, 3));
    while (std::getline(lines, line)) {
        // getline splits on \n only, leaving the \r of each CRLF to be dropped here.
        if (line.ends_with('\r')) {
            line.pop_back();
        }
        const auto colon = line.find(':');
        std::string name = line.substr(0, colon);
        std::transform(name.begin(), name.end(), name.begin(), ::tolower);
        reply.headers[name] = line.substr(colon + 2);
    }
    // A HEAD answer carries the Content-Length of the body a GET would get but sends no body, so
    // no body bytes are waited for.
    const std::size_t length = head ? 0 : std::stoul(reply.headers["content-length"]);
    if (data.size() < end + 4 + length) {
        return false;
    }
    reply.body = data.substr(end + 4, length);
    // The answer is removed from the front, so whatever follows it stays in data.
    data.erase(0, end + 4 + length);
    return true;
}

class WebServerTest : public ::testing::Test {
protected:
    // Two passes an hour apart: commands counts 1 to 5 ten seconds apart, then 6 to 8, and the
    // second capture copied (its beacons counted once).
    void SetUp() override {
        // Pass one has commands counts 1 to 5 at kStart plus 0 to 40 s, pass two 6 to 8 an hour
        // later; copy.kss repeats b.kss byte for byte, giving 8 beacons and 3 duplicates in
        // /api/status.
        Bytes first, second;
        for (int n = 1; n <= 5; ++n) {
            Append(first, BeaconAtMs(kStart + (n - 1) * 10'000, n));
        }
        for (int n = 6; n <= 8; ++n) {
            Append(second, BeaconAtMs(kStart + 3'600'000 + (n - 6) * 10'000, n));
        }
        Write(m_dir.dir() / "a.kss", first);
        Write(m_dir.dir() / "b.kss", second);
        Write(m_dir.dir() / "copy.kss", second);
        m_history =
            std::make_unique<WebHistory>(std::vector<std::string>{m_dir.dir().string()}, 600);
        m_server = std::make_unique<WebServer>(*m_history, ParameterLimits{});
        QString error;
        // Port 0 lets the system choose; Port() reports the chosen one afterwards.
        ASSERT_TRUE(m_server->Listen(QHostAddress::LocalHost, 0, error)) << error.toStdString();
        // Requests are only made once Snapshot is no longer null, so every test sees the loaded
        // history.
        m_history->Refresh();
        ASSERT_TRUE(Spin([&] { return m_history->Snapshot() != nullptr; }));
    }

    // The Host header value the server accepts, with the actual port.
    std::string Host() const { return "127.0.0.1:" + std::to_string(m_server->Port()); }

    // Sends `request` on a new connection and reads one answer.
    Reply Send(const std::string& request, bool head = false) {
        // Each call uses a new connection and reads at most one answer from it.
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_server->Port());
        socket.write(request.data(), static_cast<qint64>(request.size()));
        std::string data;
        Reply reply;
        // Ends once one whole answer is parsed or the server has closed the connection.
        Spin([&] {
            data += socket.readAll().toStdString();
            return TakeReply(data, head, reply) ||
                   socket.state() == QAbstractSocket::UnconnectedState;
        });
        // Only after a 413 does this wait for the server to close, so closed shows whether it did;
        // other statuses return at once.
        Spin([&] {
            return socket.state() == QAbstractSocket::UnconnectedState || reply.status != 413;
        });
        reply.closed = socket.state() == QAbstractSocket::UnconnectedState;
        return reply;
    }

    Reply Get(const std::string& path, const std::string& headers = {}) {
        // Each extra header must end in CRLF; the final CRLF ends the request.
        return Send("GET " + path + " HTTP/1.1\r\nHost: " + Host() + "\r\n" + headers + "\r\n");
    }

    // Starts as a folder holding only an empty capture; SetUp writes the real captures beside it.
    TempCapture m_dir{Bytes{}, "empty.kss"};
    std::unique_ptr<WebHistory> m_history;
    std::unique_ptr<WebServer> m_server;
};

// Each case gives the status, content-type prefix and a fragment of body a route must answer with;
// 404 and 400 answers must carry the script-src 'self' policy too. The latest time 13:35:16.789 is
// kStart plus 1 h and 20 s, and /api/series lists the 8 distinct counts once each.
TEST_F(WebServerTest, AnswersFixedRoutesAndEveryAnswerCarriesTheSecurityPolicy) {
    const struct {
        const char* path;
        int status;
        const char* type;
        const char* content;
    } cases[] = {
        {"/", 200, "text/html", "<canvas id=\"chart\">"},
        {"/?tab=now", 200, "text/html", "<canvas id=\"chart\">"},
        {"/app.js", 200, "text/javascript", "EventSource('/api/events')"},
        {"/chart.js", 200, "text/javascript", "class TimeChart"},
        {"/style.css", 200, "text/css", "prefers-color-scheme: dark"},
        {"/api/status", 200, "application/json",
         "\"beacons\":8,\"without_time\":0,\"duplicates\":3"},
        {"/api/latest", 200, "application/json",
         "{\"utc\":\"2024-05-17T13:35:16.789Z\",\"pass\":2"},
        {"/api/passes", 200, "application/json",
         "\"pass\":2,\"start\":\"2024-05-17T13:34:56.789Z\""},
        {"/api/series?parameters=1", 200, "application/json", "\"v\":[1,2,3,4,5,6,7,8]"},
        {"/api/beacons", 200, "application/x-ndjson", "{\"beacon\":1,"},
        {"/index.html", 404, "text/plain", "no such page"},
        {"/api/status/", 404, "text/plain", "no such page"},
        {"/api/../app.js", 404, "text/plain", "no such page"},
        {"/api/series", 400, "text/plain", "parameters missing"},
    };
    for (const auto& c : cases) {
        Reply reply = Get(c.path);
        EXPECT_EQ(reply.status, c.status) << c.path;
        EXPECT_TRUE(reply.headers["content-type"].starts_with(c.type)) << c.path;
        EXPECT_NE(reply.body.find(c.content), std::string::npos) << c.path << ": " << reply.body;
        EXPECT_NE(reply.headers["content-security-policy"].find("script-src 'self'"),
                  std::string::npos)
            << c.path;
    }
}

// Every bad query must give 400 and a reason that is exactly one line ending in a newline.
TEST_F(WebServerTest, RefusesBadParametersWithAOneLineReason) {
    const struct {
        const char* path;
        const char* reason;
    } cases[] = {
        {"/api/series?parameters=Nope", "no parameter Nope"},
        {"/api/series?parameters=0", "no parameter 0"},
        {"/api/series?parameters=1,2,3,4,5", "at most 4 parameters"},
        {"/api/series?parameters=1&points=1", "points must be a whole number from 2 to 2000"},
        {"/api/series?parameters=1&points=2001", "points must"},
        {"/api/series?parameters=1&points=12x", "points must"},
        {"/api/series?parameters=1&from=yesterday", "from is not an ISO 8601 UTC time"},
        {"/api/series?parameters=1&to=2023-02-29", "to is not an ISO 8601 UTC time"},
        {"/api/series?parameters=1&from=2024-05-18&to=2024-05-17", "from is after to"},
        {"/api/series?parameters=1&colour=red", "unknown parameter colour"},
        {"/api/series?parameters=1&parameters=2", "parameters given twice"},
        {"/api/passes?from=2024-05-17T12:34", "from is not"},
        {"/api/passes?parameters=Battery+Voltage,Nope", "no parameter Nope"},
        {"/api/beacons?parameters=1", "unknown parameter parameters"},
    };
    for (const auto& c : cases) {
        Reply reply = Get(c.path);
        EXPECT_EQ(reply.status, 400) << c.path;
        EXPECT_NE(reply.body.find(c.reason), std::string::npos) << c.path << ": " << reply.body;
        // The first newline must be the last character, so the reason is a single line.
        EXPECT_EQ(reply.body.find('\n'), reply.body.size() - 1) << c.path << ": one line";
    }
}

// Every other method gets 405 and an Allow header naming GET and HEAD.
TEST_F(WebServerTest, AnswersGetAndHeadOnly) {
    for (const char* method : {"POST", "PUT", "DELETE", "OPTIONS", "PATCH"}) {
        Reply reply = Send(std::string(method) + " /api/status HTTP/1.1\r\nHost: " + Host() +
                           "\r\nContent-Length: 0\r\n\r\n");
        EXPECT_EQ(reply.status, 405) << method;
        EXPECT_EQ(reply.headers["allow"], "GET, HEAD") << method;
    }
    Reply got = Get("/api/latest");
    // head = true keeps TakeReply from waiting for a body that HEAD never sends.
    Reply head = Send("HEAD /api/latest HTTP/1.1\r\nHost: " + Host() + "\r\n\r\n", true);
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.headers["content-length"], std::to_string(got.body.size()));
}

TEST_F(WebServerTest, AnswersOnlyRequestsNamingItsAddress) {
    const std::string port = std::to_string(m_server->Port());
    const struct {
        std::string host;
        int status;
    } cases[] = {
        {"127.0.0.1:" + port, 200},
        {"localhost:" + port, 200},
        {"LocalHost:" + port, 200},
        {"127.0.0.1", 403},  // port 80 meant
        {"127.0.0.1:1" + port, 403},
        {"evil.example:" + port, 403},  // a name anybody's DNS can
                                        // point here
        {"127.0.0.2:" + port, 403},
        {"[::1]:" + port, 403},
        {"", 403},
    };
    for (const auto& c : cases) {
        const Reply reply = Send("GET /api/status HTTP/1.1\r\nHost: " + c.host + "\r\n\r\n");
        EXPECT_EQ(reply.status, c.status) << c.host;
    }
}

// An event stream request from another origin or from origin "null" gets 403; the page's own
// origin, or no Origin at all, gets a 200 event stream whose data includes a latest event.
TEST_F(WebServerTest, LiveStreamTakesThePagesOwnOriginOnly) {
    const std::string own = "Origin: http://" + Host() + "\r\n";
    EXPECT_EQ(Get("/api/events", "Origin: http://evil.example\r\n").status, 403);
    EXPECT_EQ(Get("/api/events", "Origin: null\r\n").status, 403);
    for (const std::string& origin : {own, std::string()}) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_server->Port());
        const std::string request =
            "GET /api/events HTTP/1.1\r\nHost: " + Host() + "\r\n" + origin + "\r\n";
        // The stream stays open, so the wait below is for the latest event's text and not for the
        // connection to close.
        socket.write(request.c_str());
        std::string data;
        ASSERT_TRUE(Spin([&] {
            data += socket.readAll().toStdString();
            return data.find("event: latest") != std::string::npos;
        })) << origin;
        EXPECT_TRUE(data.starts_with("HTTP/1.1 200 OK")) << data;
        EXPECT_NE(data.find("text/event-stream"), std::string::npos);
    }
}

// 7000 bytes of padding keeps the request within the limit and is answered with the connection
// kept; 9000 and 100000 exceed 8 KiB and must get 413 with the connection closed.
TEST_F(WebServerTest, RefusesRequestsOver8KiB) {
    for (const std::size_t padding : {7000u, 9000u, 100'000u}) {
        const Reply reply = Get("/api/status", "X-Padding: " + std::string(padding, 'a') + "\r\n");
        EXPECT_EQ(reply.status, padding < 8000 ? 200 : 413) << padding;
        EXPECT_EQ(reply.closed, padding > 8000) << padding;
    }
}

// Fills the server with kMostConnections idle connections; one more request must be answered,
// closing only the first, oldest connection.
TEST_F(WebServerTest, ClosesTheOldestConnectionWhenMoreThan32Come) {
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    for (int i = 0; i < WebServer::kMostConnections; ++i) {
        sockets.push_back(std::make_unique<QTcpSocket>());
        sockets.back()->connectToHost(QHostAddress::LocalHost, m_server->Port());
        ASSERT_TRUE(sockets.back()->waitForConnected(5000));
    }
    // Lets the server take the idle connections before the extra request arrives, so their order
    // is settled.
    QCoreApplication::processEvents();
    EXPECT_EQ(Get("/api/status").status, 200);
    EXPECT_TRUE(Spin([&] { return sockets[0]->state() == QAbstractSocket::UnconnectedState; }));
    for (std::size_t i = 1; i < sockets.size(); ++i) {
        EXPECT_EQ(sockets[i]->state(), QAbstractSocket::ConnectedState) << i;
    }
}

TEST_F(WebServerTest, SeriesAndBeaconsComeInTimeOrderWithTheirPasses) {
    // From 12:35:06 leaves out count 1 at 12:34:56.789 but keeps count 2 at 12:35:06.789; the
    // copied capture's beacons appear once each.
    const Reply series = Get("/api/series?parameters=Cmds+since+boot&from=2024-05-17T12:35:06Z");
    EXPECT_NE(series.body.find("\"v\":[2,3,4,5,6,7,8],\"pass\":[1,1,1,1,2,2,2]"), std::string::npos)
        << series.body;

    // The beacons of the second pass as keldar-decode --json writes them for its capture.
    const Reply beacons = Get("/api/beacons?from=2024-05-17T13:00Z");
    std::ostringstream json, err;
    const std::vector<std::string> args{"--json", (m_dir.dir() / "b.kss").string()};
    ASSERT_EQ(RunDecodeCommand(args, json, err), 0);
    EXPECT_EQ(beacons.body, json.str());

    // To 13:00 gives pass one only: 12:34:56.789 to 40 s later, 5 beacons, counts 1 to 5 with mean
    // 3.
    const Reply passes = Get("/api/passes?parameters=1&to=2024-05-17T13:00Z");
    EXPECT_EQ(passes.body,
              "{\"passes\":[{\"pass\":1,\"start\":\"2024-05-17T12:34:56.789Z\",\"end\":"
              "\"2024-05-17T12:35:36.789Z\",\"beacons\":5,\"values\":{\"Cmds since boot\":"
              "{\"min\":1,\"max\":5,\"mean\":3}}}]}\n");
}

TEST_F(WebServerTest, NewBeaconReachesTheLiveStream) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_server->Port());
    socket.write(("GET /api/events HTTP/1.1\r\nHost: " + Host() + "\r\n\r\n").c_str());
    std::string data;
    // The stream's first data must name the newest time already held, 13:35:16.789.
    ASSERT_TRUE(Spin([&] {
        data += socket.readAll().toStdString();
        return data.find("\"utc\":\"2024-05-17T13:35:16.789Z\"") != std::string::npos;
    }));
    // kStart plus 3700000 ms is 13:36:36.789, 80 s after pass two's last beacon; appending it and
    // calling Refresh must push it to the open stream in pass 2, with 9 beacons counted.
    Write(m_dir.dir() / "b.kss", BeaconAtMs(kStart + 3'700'000, 9), std::ios::app);
    m_history->Refresh();
    ASSERT_TRUE(Spin([&] {
        data += socket.readAll().toStdString();
        return data.find("\"utc\":\"2024-05-17T13:36:36.789Z\",\"pass\":2") != std::string::npos;
    })) << data;
    EXPECT_NE(data.find("\"beacons\":9"), std::string::npos);
}

}  // namespace
}  // namespace keldar::testing
