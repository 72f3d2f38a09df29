// SPDX-License-Identifier: GPL-3.0-or-later
#include "receive_command.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>
#include <sstream>

#include "capture_builder.h"
#include "decode_command.h"
#include "live_receiver.h"

namespace keldar::testing {
namespace {

// Exit status plus everything one command run wrote to standard output and standard error, so a
// test can check all three together.
struct Result {
    int status;
    std::string out;
    std::string err;
};

// A modem's KISS server on 127.0.0.1 that sends `stream` to each client and then, if asked,
// closes the connection.
class OneShotModem {
public:
    // Listening on port 0 lets the system pick a free port, and Address reads it back. The handler
    // captures the stream and the flag by value. Each pending connection gets the whole stream in
    // a single write.
    OneShotModem(const Bytes& stream, bool closeAfterSending) {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [=, this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                socket->write(reinterpret_cast<const char*>(stream.data()),
                              static_cast<qint64>(stream.size()));
                // With this flag false the connection stays open, so a receiver run without --once
                // keeps waiting until something else ends it, as the stop-signal test does with a
                // signal.
                if (closeAfterSending) {
                    socket->disconnectFromHost();
                }
            }
        });
    }
    // The host:port form that keldar-receive takes as its last argument.
    std::string Address() const { return "127.0.0.1:" + std::to_string(m_server.serverPort()); }

private:
    QTcpServer m_server;
};

// Runs the command in-process with string streams in place of the real ones. When `prepare` is
// given, it is passed on to RunReceiveCommand and is handed the LiveReceiver, so a test can
// connect to its signals or start timers.
Result Receive(std::vector<std::string> args,
               const std::function<void(LiveReceiver&)>& prepare = {}) {
    std::ostringstream out, err;
    int status = RunReceiveCommand(args, out, err, prepare);
    return {status, out.str(), err.str()};
}

Result Decode(std::vector<std::string> args) {
    std::ostringstream out, err;
    int status = RunDecodeCommand(args, out, err);
    return {status, out.str(), err.str()};
}

// Only files matching keldar-*Z.kss count, so any other file in the folder is ignored.
QStringList Captures(const QTemporaryDir& dir) {
    return QDir(dir.path()).entryList({"keldar-*Z.kss"}, QDir::Files);
}

// The stream opens with noise and has a garbage run ending in 0xC0. Between them are text and
// binary timestamp records, three beacons, and one other frame.
Bytes APass() {
    Bytes stream = {'n', 'o', 'i', 's', 'e'};
    Append(stream, KissRecord(TextTimestampContent("2024-05-17 12:00:01.000 UTC")));
    Append(stream, BeaconBuilder("ABC", 0, "DEF", 1).U16(34, 7).S16(104, -885).Record());
    Append(stream, KissRecord(BinaryTimestampContent(1715947202701)));
    Append(stream, BeaconBuilder().U16(34, 8).U16(178, 1000).U32(210, 0xC0DBC0DB).Record());
    Append(stream, KissRecord(OtherFrameContent("CQ", "KLD1", 12, 0xC0)));
    Append(stream, Bytes{'g', 'a', 'r', 'b', 'a', 'g', 'e', 0xC0});
    Bytes onChannel2 = BeaconBuilder().U16(34, 9).Content();
    // Changing the command byte moves this beacon to channel 2. No timestamp record goes before
    // it, so it is dated by its reception, and the quiet test expects "on channel 2" for it.
    onChannel2[0] = 0x20;
    Append(stream, KissRecord(onChannel2));  // dated by its reception
    return stream;
}

TEST(ReceiveCommand, WritesWhatKeldarDecodeWritesForTheCaptureItKept) {
    // For each output format, the live output must match what decoding the kept capture gives in
    // that same format.
    for (std::string selector : {"--csv", "--raw", "--json", "--beacon-log", "--frame-log"}) {
        QTemporaryDir dir;
        OneShotModem modem(APass(), /*closeAfterSending=*/true);
        Result received =
            Receive({selector, "--once", "-d", dir.path().toStdString(), modem.Address()});
        EXPECT_EQ(received.status, 0) << selector << received.err;
        const QStringList captures = Captures(dir);
        ASSERT_EQ(captures.size(), 1) << selector;
        const std::string capture = dir.filePath(captures[0]).toStdString();
        EXPECT_NE(received.err.find("capture " + capture), std::string::npos) << received.err;
        EXPECT_NE(received.err.find("Receiving from " + modem.Address()), std::string::npos);

        // Decoding the kept capture with the same selector must reproduce the live output byte for
        // byte.
        Result decoded = Decode({selector, capture});
        EXPECT_EQ(decoded.status, 0);
        EXPECT_EQ(received.out, decoded.out) << selector;
        if (selector == "--csv") {
            // Three beacons after the header, the last one dated by its reception.
            EXPECT_EQ(std::count(received.out.begin(), received.out.end(), '\n'), 4);
            // The leading 1 and 2 are beacon numbers. The 7 and 8 are the U16 values that APass
            // put at position 34.
            EXPECT_NE(received.out.find("\n1,2024-05-17 12:00:01.000 UTC,7,"), std::string::npos);
            EXPECT_NE(received.out.find("\n2,2024-05-17 12:00:02.701 UTC,8,"), std::string::npos);
            // Only the value is matched here, because this beacon's time comes from the wall
            // clock.
            EXPECT_NE(received.out.find(" UTC,9,"), std::string::npos);
        }
    }
}

TEST(ReceiveCommand, QuietWritesOnlyTheCapture) {
    QTemporaryDir dir;
    OneShotModem modem(APass(), true);
    Result received =
        Receive({"--quiet", "--once", "-d", dir.path().toStdString(), modem.Address()});
    EXPECT_EQ(received.status, 0);
    EXPECT_TRUE(received.out.empty());
    ASSERT_EQ(Captures(dir).size(), 1);
    // Progress goes to standard error: one line per data frame, none for other records.
    EXPECT_NE(received.err.find(": frame 4, 270 bytes on channel 2, "), std::string::npos)
        << received.err;
    EXPECT_EQ(received.err.find(": frame 5"), std::string::npos) << received.err;
}

TEST(ReceiveCommand, ReceivedTextInAMessageIsShortAndCannotDriveATerminal) {
    // A long timestamp text with a C1 CSI (0x9B) in it.
    std::string text =
        "\x9B"
        "2J";
    // The 60000 bytes make the text far longer than what the progress line keeps.
    text += std::string(60000, 'x');
    Bytes stream = KissRecord(TextTimestampContent(text));
    Append(stream, BeaconBuilder().Record());
    QTemporaryDir dir;
    OneShotModem modem(stream, true);
    Result received =
        Receive({"--quiet", "--once", "-d", dir.path().toStdString(), modem.Address()});
    EXPECT_EQ(received.status, 0) << received.err;
    const std::size_t start = received.err.find(": frame 1, 270 bytes on channel 0, ");
    ASSERT_NE(start, std::string::npos) << received.err;
    const std::string line = received.err.substr(start, received.err.find('\n', start) - start);
    // The CSI byte is replaced by U+FFFD, which leaves "2J" inert. The text is then cut after 61
    // x's and ends in an ellipsis.
    EXPECT_EQ(line,
              ": frame 1, 270 bytes on channel 0, \xEF\xBF\xBD"
              "2J" +
                  std::string(61, 'x') + "\xE2\x80\xA6");
}

TEST(ReceiveCommand, OnceWithoutAConnectionFailsWithTheReason) {
    QTemporaryDir dir;
    std::string address;
    {
        // The modem is destroyed at the end of this block, so its port is closed by the time
        // Receive connects to it.
        OneShotModem gone({}, true);
        address = gone.Address();
    }
    Result received = Receive({"--once", "-d", dir.path().toStdString(), address});
    EXPECT_EQ(received.status, 1);
    EXPECT_NE(received.err.find("Connection closed ("), std::string::npos) << received.err;
    // The header is written before anything arrives; the capture, empty, is not kept.
    EXPECT_EQ(received.out.rfind("Beacon,Timestamp,", 0), 0u);
    EXPECT_EQ(Captures(dir).size(), 0);
}

TEST(ReceiveCommand, StopSignalLeavesTheCaptureCompleteAndExitsWithZero) {
    // Both stop signals must end the run with status 0 and leave a complete capture.
    for (int signal : {SIGTERM, SIGINT}) {
        QTemporaryDir dir;
        OneShotModem modem(APass(), /*closeAfterSending=*/false);
        int frames = 0;
        Result received =
            Receive({"--beacon-log", "-d", dir.path().toStdString(), modem.Address()},
                    [&](LiveReceiver& receiver) {
                        QObject::connect(&receiver, &LiveReceiver::frameReceived, [&] {
                            // The fourth data frame is the last one in APass, so the signal comes
                            // only after the whole pass is in the capture.
                            if (++frames == 4) {
                                std::raise(signal);
                            }
                        });
                        // Bounds the test should the signal never arrive.
                        QTimer::singleShot(10000, &receiver, [] { std::raise(SIGTERM); });
                    });
        EXPECT_EQ(received.status, 0) << received.err;
        EXPECT_EQ(frames, 4);
        ASSERT_EQ(Captures(dir).size(), 1);
        Result decoded = Decode({"--beacon-log", dir.filePath(Captures(dir)[0]).toStdString()});
        EXPECT_EQ(received.out, decoded.out);
        // Three lines, one for each beacon in the pass.
        EXPECT_EQ(std::count(decoded.out.begin(), decoded.out.end(), '\n'), 3);
    }
}

TEST(ReceiveCommand, CaptureFolderThatCannotBeWrittenEndsItWithAMessage) {
    QTemporaryDir dir;
    // A plain file stands where the capture folder should be, so creating a capture inside it
    // fails.
    QFile blocker(dir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    OneShotModem modem(APass(), true);
    Result received = Receive({"--once", "-d", blocker.fileName().toStdString(), modem.Address()});
    EXPECT_EQ(received.status, 1);
    EXPECT_NE(received.err.find("Cannot create"), std::string::npos) << received.err;
}

TEST(ReceiveCommand, UsageErrorsExitWithTwo) {
    // Cases: two selectors together, unknown options, -d with no value, ports out of range or not
    // numeric, an empty host, two addresses, bad bracketed IPv6 forms, and --quiet together with
    // --json.
    const std::vector<std::vector<std::string>> cases = {
        {"--csv", "--raw"}, {"--hex-log"}, {"--bogus"}, {"-d"},   {"host:0"}, {"host:65536"},
        {"host:port"},      {":8001"},     {"a", "b"},  {"[::1"}, {"[::1]x"}, {"--quiet", "--json"},
    };
    for (const auto& args : cases) {
        Result run = Receive(args);
        EXPECT_EQ(run.status, 2) << ::testing::PrintToString(args);
        EXPECT_NE(run.err.find("usage: keldar-receive"), std::string::npos);
        EXPECT_TRUE(run.out.empty());
    }
    // --help writes to standard output and exits with 0, unlike the usage errors.
    Result help = Receive({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--once"), std::string::npos);
}

}  // namespace
}  // namespace keldar::testing
