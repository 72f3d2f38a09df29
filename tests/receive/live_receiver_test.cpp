// SPDX-License-Identifier: GPL-3.0-or-later
#include "live_receiver.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <functional>

#include "capture_builder.h"
#include "kiss_record.h"

namespace keldar::testing {
namespace {

using namespace std::chrono_literals;
using State = ConnectionStatus::State;

// Runs the event loop until `done` holds, for at most `limit`.
bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s) {
    // The deadline starts on each call, with 5 s by default.
    QDeadlineTimer deadline(limit);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    // done() is checked once more after the loop, so a condition that became true just as the
    // deadline passed still counts.
    return done();
}

QByteArray AsBytes(const Bytes& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
}

// A modem's KISS server on 127.0.0.1: sends what the test gives it and notes anything the
// client sends, which must be nothing.
class FakeModem {
public:
    // Port 0 lets the system choose a free port, which Port() then reports.
    FakeModem() { Listen(0); }

    bool Listen(quint16 port) {
        if (!m_server.listen(QHostAddress::LocalHost, port)) {
            return false;
        }
        // Each accepted socket becomes m_client, so Send and DropClient act on the most recent
        // connection, while m_connections counts every accepted one, dropped ones included.
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                ++m_connections;
                m_client = socket;
                QObject::connect(socket, &QTcpSocket::readyRead,
                                 [this, socket] { m_bytesFromClient += socket->readAll().size(); });
                // Closes each connection right after accepting it, acting like a modem that drops
                // its clients at once.
                if (m_dropAtOnce) {
                    socket->disconnectFromHost();
                }
            }
        });
        return true;
    }
    void StopListening() { m_server.close(); }
    quint16 Port() const { return m_server.serverPort(); }

    // Waits until the most recent client is connected, for at most RunUntil's default 5 s.
    bool WaitForClient() {
        return RunUntil(
            [this] { return m_client && m_client->state() == QTcpSocket::ConnectedState; });
    }
    // One byte per write, each flushed before the next, so the client sees the stream split at
    // every position the network lets through.
    void SendByteByByte(const Bytes& bytes) {
        for (std::uint8_t b : bytes) {
            m_client->write(reinterpret_cast<const char*>(&b), 1);
            m_client->flush();
            // Running the event loop after each byte lets the receiver read it before the next one
            // is written.
            QCoreApplication::processEvents();
        }
    }
    // Writes all the bytes in one call, so the client may get them together.
    void Send(const Bytes& bytes) {
        m_client->write(AsBytes(bytes));
        m_client->flush();
    }
    void DropClient() {
        if (m_client) {
            m_client->disconnectFromHost();
        }
    }
    void SetDropAtOnce(bool on) { m_dropAtOnce = on; }

    int Connections() const { return m_connections; }
    qint64 BytesFromClient() const { return m_bytesFromClient; }

private:
    QTcpServer m_server;
    QTcpSocket* m_client = nullptr;
    int m_connections = 0;
    qint64 m_bytesFromClient = 0;
    bool m_dropAtOnce = false;
};

// The fixed time 12:00:05.250 UTC is what the receiver sees as "now", so its reception timestamps
// and the capture file name are known ahead.
const QDateTime kNow = QDateTime(QDate(2024, 5, 17), QTime(12, 0, 5, 250), Qt::UTC);

// A receiver with a fixed clock that keeps what it reports.
struct Reception {
    LiveReceiver receiver;
    std::vector<ReceivedFrame> frames;
    std::vector<ConnectionStatus> statuses;
    std::vector<qint64> statusTimes;  // milliseconds since the start of the test
    QElapsedTimer clock;

    Reception() {
        clock.start();
        // The clock always returns kNow, so every frame's receivedAt and any added timestamp are
        // predictable.
        receiver.SetClock([] { return kNow; });
        QObject::connect(&receiver, &LiveReceiver::frameReceived,
                         [this](const ReceivedFrame& frame) { frames.push_back(frame); });
        QObject::connect(&receiver, &LiveReceiver::statusChanged,
                         [this](const ConnectionStatus& status) {
                             statuses.push_back(status);
                             // statusTimes has one entry per status at the same index, measured in
                             // real time, so the tests can check that retry waits really elapsed.
                             statusTimes.push_back(clock.elapsed());
                         });
    }
    // Counts as Closed before any status has been reported.
    State Last() const { return statuses.empty() ? State::Closed : statuses.back().state; }
};

// Gives empty bytes when the file cannot be opened.
QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The stream arrives one byte at a time; noise, the 'g' record and the TXDELAY record stay out of
// the capture and the frames, and the frame that comes without a timestamp record gets one made
// from the receiver's clock.
TEST(LiveReceiver, FramesReachTheCaptureExactlyWithTheirTimestamps) {
    QTemporaryDir dir;
    FakeModem modem;
    Reception reception;
    QString error;
    ASSERT_TRUE(reception.receiver.Start("127.0.0.1", modem.Port(), dir.path(), error));
    ASSERT_TRUE(modem.WaitForClient());

    const Bytes textStamp = TextTimestampContent("2024-05-17 12:00:01.000 UTC");
    const Bytes binaryStamp = BinaryTimestampContent(1715947202701);
    // 0xDBC0 puts bytes needing escapes inside the beacon.
    const Bytes beacon = BeaconBuilder().U16(34, 0xDBC0).Content();
    Bytes onChannel3 = OtherFrameContent("CQ", "KLD1", 20, 0xC0);
    // Changing the command byte to 0x30 turns it into a data frame on channel 3.
    onChannel3[0] = 0x30;
    const Bytes untimed = OtherFrameContent("APRS", "KLD2", 3, 0xDB);

    Bytes stream = {'n', 'o', 'i', 's', 'e'};
    Append(stream, KissRecord(textStamp));
    Append(stream, KissRecord(beacon));
    // The beacon's closing FEND opens this record, and its own FEND ends it, so the record's
    // command byte is 'g'.
    Append(stream, Bytes{'g', 'a', 'r', 'b', 'a', 'g', 'e', 0xC0});  // a record of command 'g'
    Append(stream, KissRecord(binaryStamp));
    stream.pop_back();  // the frame shares the timestamp's closing FEND
    Append(stream, KissRecord(onChannel3));
    Append(stream, KissRecord(Bytes{0x01, 50}));  // TXDELAY: not a frame
    Append(stream, KissRecord(untimed));
    modem.SendByteByByte(stream);
    // Only the beacon, the channel 3 frame and the untimed frame are data frames.
    ASSERT_TRUE(RunUntil([&] { return reception.frames.size() == 3; }));

    // The untimed frame follows a TXDELAY record instead of a timestamp, so the expected capture
    // has a timestamp from kNow just before it.
    const Bytes receptionStamp = ReceptionTimestampContent(kNow.toMSecsSinceEpoch());
    Bytes expected = KissRecord(textStamp);
    Append(expected, KissRecord(beacon));
    Append(expected, KissRecord(binaryStamp));
    Append(expected, KissRecord(onChannel3));
    Append(expected, KissRecord(receptionStamp));
    Append(expected, KissRecord(untimed));
    // The capture holds the timestamps and data frames in canonical KISS form, with the noise, the
    // 'g' record and the TXDELAY record left out.
    EXPECT_EQ(ReadFile(reception.receiver.CapturePath()), AsBytes(expected));

    const auto& frames = reception.frames;
    EXPECT_EQ(frames[0].command, 0x00);
    // frame holds the content without its command byte.
    EXPECT_EQ(frames[0].frame, AsBytes(Bytes(beacon.begin() + 1, beacon.end())));
    EXPECT_EQ(frames[0].timestampText, "2024-05-17 12:00:01.000 UTC");
    EXPECT_EQ(frames[1].command, 0x30);
    EXPECT_EQ(frames[1].timestampText, "2024-05-17 12:00:02.701 UTC");
    EXPECT_EQ(frames[1].timestampRecord, AsBytes(binaryStamp));
    // This text comes from the fixed clock, 12:00:05.250, because the modem sent no timestamp for
    // this frame.
    EXPECT_EQ(frames[2].timestampText, "2024-05-17 12:00:05.250 UTC");
    for (const ReceivedFrame& frame : frames) {
        EXPECT_TRUE(frame.recorded);
        EXPECT_EQ(frame.receivedAt, kNow);
    }
    // Joining each frame's captureBytes rebuilds the whole file, so each frame carries its
    // timestamp record as well as its own record.
    Bytes together;
    for (const ReceivedFrame& frame : frames) {
        Append(together, frame.captureBytes);
    }
    EXPECT_EQ(together, expected);

    reception.receiver.Stop();
    // After Stop the capture is still there under the name made from kNow, since it is not empty.
    EXPECT_EQ(ReadFile(dir.filePath(CaptureRecorder::FileNameFor(kNow))), AsBytes(expected));
    // The receiver only listens: it never sends a byte to the modem.
    EXPECT_EQ(modem.BytesFromClient(), 0);
}

TEST(LiveReceiver, ReconnectsWithADoublingWaitAndStartsOverAfterAConnection) {
    QTemporaryDir dir;
    FakeModem modem;
    const quint16 port = modem.Port();
    Reception reception;
    // Short retry times keep the test fast: waits double from 20 ms and stop growing at 80 ms.
    reception.receiver.Client().SetTiming(
        {.firstRetry = 20ms, .longestRetry = 80ms, .connectTimeout = 2s});
    QString error;
    ASSERT_TRUE(reception.receiver.Start("127.0.0.1", port, dir.path(), error));
    ASSERT_TRUE(modem.WaitForClient());
    ASSERT_TRUE(RunUntil([&] { return reception.Last() == State::Receiving; }));

    // A frame cut off by the drop is lost; the frames before it are kept.
    Bytes partial = KissRecord(Bytes{0x00, 1});
    Append(partial, Bytes{0xC0, 0x00, 2, 3});
    modem.Send(partial);
    // Stopping the server before dropping the client makes every reconnection attempt get refused.
    modem.StopListening();
    modem.DropClient();
    auto waits = [&] {
        std::vector<std::chrono::milliseconds> delays;
        for (const ConnectionStatus& s : reception.statuses) {
            if (s.state == State::WaitingToReconnect) {
                delays.push_back(s.retryIn);
            }
        }
        return delays;
    };
    // Waits until at least five waits before reconnecting have been reported.
    ASSERT_TRUE(RunUntil([&] { return waits().size() >= 5; }));
    EXPECT_EQ(reception.frames.size(), 1u);
    // The first wait follows the drop of a working connection, the next ones refusals.
    const std::vector<std::chrono::milliseconds> expected = {20ms, 40ms, 80ms, 80ms, 80ms};
    const auto firstWaits = waits();
    EXPECT_EQ(std::vector(firstWaits.begin(), firstWaits.begin() + 5), expected);
    // i + 1 < size makes sure each waiting status has a next status to compare with.
    for (std::size_t i = 0; i + 1 < reception.statuses.size(); ++i) {
        const ConnectionStatus& s = reception.statuses[i];
        if (s.state == State::WaitingToReconnect) {
            EXPECT_FALSE(s.reason.isEmpty());
            // The text says "Connection lost" because the receiver was connected before, and waits
            // under a second round up to "1 s".
            EXPECT_TRUE(s.Text().startsWith("Connection lost (")) << s.Text().toStdString();
            EXPECT_TRUE(s.Text().endsWith("), retrying in 1 s")) << s.Text().toStdString();
            EXPECT_EQ(reception.statuses[i + 1].state, State::Connecting);
            // Whole milliseconds on both sides: one may be lost to rounding.
            EXPECT_GE(reception.statusTimes[i + 1] - reception.statusTimes[i],
                      s.retryIn.count() - 1);
        }
    }

    // Listening again on the same port lets the next attempt succeed within the 80 ms cap.
    ASSERT_TRUE(modem.Listen(port));
    ASSERT_TRUE(RunUntil([&] { return reception.Last() == State::Receiving; }));
    modem.Send(KissRecord(Bytes{0x00, 4}));
    ASSERT_TRUE(RunUntil([&] { return reception.frames.size() == 2; }));
    // frame holds the content without the 0x00 command byte, so only the byte 4 is left.
    EXPECT_EQ(reception.frames[1].frame, QByteArray("\x04"));
    const std::size_t before = waits().size();
    modem.DropClient();
    ASSERT_TRUE(RunUntil([&] { return waits().size() > before; }));
    // The connection delivered a record before the drop, so the wait starts over at 20 ms.
    EXPECT_EQ(waits().back(), 20ms);
    // The very first status reports the host and port being connected to.
    EXPECT_EQ(reception.statuses.front().Text(), QString("Connecting to 127.0.0.1:%1").arg(port));
    reception.receiver.Stop();
}

TEST(LiveReceiver, ModemThatClosesAtOnceIsTriedLessAndLessOften) {
    // Only a connection that delivered a record (or stayed up) starts the waiting over.
    QTemporaryDir dir;
    FakeModem modem;
    modem.SetDropAtOnce(true);
    Reception reception;
    // provenAfter is far longer than the test runs, so only a delivered record could start the
    // waits over, and the modem sends none.
    reception.receiver.Client().SetTiming(
        {.firstRetry = 20ms, .longestRetry = 80ms, .connectTimeout = 2s, .provenAfter = 10s});
    QString error;
    ASSERT_TRUE(reception.receiver.Start("127.0.0.1", modem.Port(), dir.path(), error));
    std::vector<std::chrono::milliseconds> waits;
    ASSERT_TRUE(RunUntil([&] {
        waits.clear();
        for (const ConnectionStatus& s : reception.statuses) {
            if (s.state == State::WaitingToReconnect) {
                waits.push_back(s.retryIn);
            }
        }
        return waits.size() >= 4;
    }));
    // Several connections were accepted and each was dropped, yet the waits kept doubling as for
    // refusals.
    EXPECT_GE(modem.Connections(), 3);
    EXPECT_EQ(std::vector(waits.begin(), waits.begin() + 4),
              (std::vector<std::chrono::milliseconds>{20ms, 40ms, 80ms, 80ms}));
    reception.receiver.Stop();
}

// With reconnection off, a modem that closes at once and a port where nothing listens must both
// end in Closed.
TEST(LiveReceiver, WithoutReconnectionTheFirstCloseEndsIt) {
    QTemporaryDir dir;
    {
        FakeModem modem;
        modem.SetDropAtOnce(true);
        Reception reception;
        // Without reconnection the first close is final, so the last status is Closed.
        reception.receiver.Client().SetReconnect(false);
        QString error;
        ASSERT_TRUE(reception.receiver.Start("127.0.0.1", modem.Port(), dir.path(), error));
        ASSERT_TRUE(RunUntil([&] { return reception.Last() == State::Closed; }));
        EXPECT_TRUE(reception.receiver.Client().WasEverConnected());
        EXPECT_EQ(modem.Connections(), 1);
    }
    // A FakeModem listens and is then destroyed, closing its server; the port it had is then used
    // as one that no server is listening on.
    quint16 freePort = 0;
    {
        FakeModem closed;
        freePort = closed.Port();
    }
    Reception reception;
    reception.receiver.Client().SetReconnect(false);
    QString error;
    ASSERT_TRUE(reception.receiver.Start("127.0.0.1", freePort, dir.path(), error));
    ASSERT_TRUE(RunUntil([&] { return reception.Last() == State::Closed; }));
    EXPECT_FALSE(reception.receiver.Client().WasEverConnected());
    // The final status gives a reason, and its text starts with "Connection closed (".
    EXPECT_FALSE(reception.statuses.back().reason.isEmpty());
    EXPECT_TRUE(reception.statuses.back().Text().startsWith("Connection closed ("));
}

TEST(LiveReceiver, CaptureFolderThatCannotBeWrittenStopsItBeforeConnecting) {
    QTemporaryDir dir;
    QFile blocker(dir.filePath("not-a-folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    FakeModem modem;
    Reception reception;
    QString error;
    // Start fails right away and returns the error, without starting a connection.
    EXPECT_FALSE(reception.receiver.Start("127.0.0.1", modem.Port(), blocker.fileName(), error));
    EXPECT_TRUE(error.contains("not-a-folder")) << error.toStdString();
    EXPECT_FALSE(reception.receiver.IsRunning());
    // One pass of the event loop gives any connection attempt a chance to reach the modem; none
    // must, and no status must be reported.
    QCoreApplication::processEvents();
    EXPECT_EQ(modem.Connections(), 0);
    EXPECT_TRUE(reception.statuses.empty());
}

// 3500 ms is shown as 4 s; before any connection the text names the host and port, after one it
// says "Connection lost" without them.
TEST(ConnectionStatus, AWaitBeforeTheFirstConnectionSaysItCannotConnect) {
    ConnectionStatus status;
    status.host = "127.0.0.1";
    status.port = 8001;
    status.reason = "Connection refused";
    status.retryIn = 3500ms;
    status.state = State::WaitingToReconnect;
    EXPECT_EQ(status.Text(),
              "Cannot connect to 127.0.0.1:8001 (Connection refused), retrying in 4 s");
    status.everConnected = true;
    EXPECT_EQ(status.Text(), "Connection lost (Connection refused), retrying in 4 s");
}

}  // namespace
}  // namespace keldar::testing
