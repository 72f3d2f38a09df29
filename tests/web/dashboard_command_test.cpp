// SPDX-License-Identifier: GPL-3.0-or-later
#include "dashboard_command.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <sstream>

#include "station_captures.h"
#include "temp_capture.h"

namespace keldar::testing {
namespace {

// Each case is a command line and a fragment of the message it must give; every refusal must end
// with status 2 and also print the usage line.
TEST(DashboardCommand, RefusesWhatItCannotServe) {
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"folder"}, "--http [ADDRESS:]PORT is needed"},
        {{"--http", "8080"}, "no folder or capture to serve"},
        {{"--http"}, "--http needs [ADDRESS:]PORT"},
        {{"--http", "65536", "folder"}, "--http: bad port in 65536"},
        {{"--http", "example.org:80", "folder"}, "--http: not an IP address: example.org"},
        {{"--http", "8080", "--color", "folder"}, "unknown option --color"},
    };
    for (const auto& c : cases) {
        std::ostringstream out, err;
        EXPECT_EQ(RunDashboardCommand(c.args, out, err), 2) << c.message;
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
        EXPECT_NE(err.str().find("usage: keldar-dashboard"), std::string::npos);
    }
}

// The program serves the history of a folder without receiving, and ends on SIGTERM.
TEST(DashboardCommand, ServesAFolderUntilStopped) {
    // The folder holds one capture with one timestamped beacon, which is enough history to serve.
    TempCapture capture(BeaconAt("2024-05-17 12:34:56.789 UTC", 1));
    QProcess dashboard;
    dashboard.setReadChannel(QProcess::StandardError);
    // Port 0 leaves the choice of port to the system, so the test learns the real port from the
    // line the program writes on standard error.
    dashboard.start(QStringLiteral(KELDAR_BIN_DIR "/keldar-dashboard"),
                    {"--http", "127.0.0.1:0", QString::fromStdString(capture.dir().string())});
    QString errors;
    QRegularExpressionMatch page;
    // Standard error is gathered until the address line matches, since it can arrive in pieces;
    // the loop also ends when 10 s pass with nothing new to read.
    while (!page.hasMatch() && dashboard.waitForReadyRead(10'000)) {
        errors += QString::fromUtf8(dashboard.readAllStandardError());
        page = QRegularExpression(QStringLiteral("web page at http://127.0.0.1:(\\d+)/"))
                   .match(errors);
    }
    ASSERT_TRUE(page.hasMatch()) << errors.toStdString();
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, page.captured(1).toUShort());
    // Connection: close makes the server end the connection after its answer, which is what lets
    // the reading loop below finish.
    socket.write("GET /api/status HTTP/1.1\r\nHost: 127.0.0.1:" + page.captured(1).toLatin1() +
                 "\r\nConnection: close\r\n\r\n");
    QByteArray answer;
    // Reading goes on while data keeps coming within 5 s or some is still buffered.
    while (socket.waitForReadyRead(5000) || socket.bytesAvailable() > 0) {
        answer += socket.readAll();
    }
    EXPECT_TRUE(answer.contains("\"state\":\"Not receiving: the history of")) << answer.data();
    // terminate sends SIGTERM, and the program must answer it with a normal exit and status 0.
    dashboard.terminate();
    ASSERT_TRUE(dashboard.waitForFinished(10'000));
    EXPECT_EQ(dashboard.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(dashboard.exitCode(), 0);
}

}  // namespace
}  // namespace keldar::testing
