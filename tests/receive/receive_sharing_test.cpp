// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QDir>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimeZone>

#include <set>
#include <sstream>

#include "capture_builder.h"
#include "keldar_version.h"
#include "live_receiver.h"
#include "local_http_server.h"
#include "receive_command.h"

namespace keldar::testing {
namespace {

using namespace std::chrono_literals;

// Only the status and standard error are kept; these tests look at the server and the spool, not
// at standard output.
struct Result {
    int status;
    std::string err;
};

// A modem's KISS server on 127.0.0.1 that sends `stream` to each client and closes.
class Modem {
public:
    // Unlike the modem in the command tests, this one always closes after sending.
    explicit Modem(const Bytes& stream) {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [=, this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                socket->write(reinterpret_cast<const char*>(stream.data()),
                              static_cast<qint64>(stream.size()));
                socket->disconnectFromHost();
            }
        });
    }
    std::string Address() const { return "127.0.0.1:" + std::to_string(m_server.serverPort()); }

private:
    QTcpServer m_server;
};

// Four data frames: two dated by the modem (text and binary timestamps), two by their
// reception; one with bytes that KISS escapes.
Bytes APass() {
    // Unlike the command test's pass, this one has no noise or garbage, only well-formed records.
    Bytes stream;
    Append(stream, KissRecord(TextTimestampContent("2024-05-17 12:00:01.000 UTC")));
    Append(stream, BeaconBuilder().U16(34, 7).Record());
    Append(stream, KissRecord(BinaryTimestampContent(1715947202701)));
    Append(stream, BeaconBuilder().U16(34, 8).U32(210, 0xC0DBC0DB).Record());
    Append(stream, KissRecord(OtherFrameContent("CQ", "KLD1", 12, 0xC0)));
    Bytes onChannel2 = BeaconBuilder().U16(34, 9).Content();
    onChannel2[0] = 0x20;
    Append(stream, KissRecord(onChannel2));
    return stream;
}

// Drops the command byte and upper-case hex-encodes the rest. For example, content {0x00, 0xAB}
// gives "AB". The expected frame field is built this way.
std::string Hex(const Bytes& content) {
    // The frame: the record's content after its command byte.
    return QByteArray(reinterpret_cast<const char*>(content.data()) + 1,
                      static_cast<qsizetype>(content.size()) - 1)
        .toHex()
        .toUpper()
        .toStdString();
}

// A fixed reception time, so frames without a modem timestamp always get 12:00:09.500Z and
// repeated runs produce identical submissions.
const QDateTime kReceivedAt(QDate(2024, 5, 17), QTime(12, 0, 9, 500), QTimeZone::utc());

// Every run gets the fixed clock through SetClock, which is what lets the second run recognise
// frames as already shared.
Result Receive(std::vector<std::string> args, const SharingTuning& tuning = {}) {
    std::ostringstream out, err;
    const int status = RunReceiveCommand(
        args, out, err,
        [](LiveReceiver& receiver) { receiver.SetClock([] { return kReceivedAt; }); }, tuning);
    return {status, err.str()};
}

// Gives a complete set of sharing options plus --quiet and --once. `more` adds the folder, the
// spool and the modem address.
std::vector<std::string> Sharing(const std::string& url, std::vector<std::string> more) {
    std::vector<std::string> args = {"--quiet",     "--once",   "--share",    url,
                                     "--callsign",  "DL1ABC-7", "--latitude", "52.5",
                                     "--longitude", "-13.4",    "--norad",    "99999"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// Splits a form-encoded body on '&' and at the first '='. Only the value is percent-decoded; the
// key is kept as it stands.
std::map<std::string, std::string> Fields(const QByteArray& body) {
    std::map<std::string, std::string> fields;
    for (const QByteArray& pair : body.split('&')) {
        const qsizetype equals = pair.indexOf('=');
        fields[pair.left(equals).toStdString()] =
            QByteArray::fromPercentEncoding(pair.mid(equals + 1)).toStdString();
    }
    return fields;
}

// Spooled frames are counted as the *.sids files in the folder.
int SpoolEntries(const QString& folder) {
    return static_cast<int>(QDir(folder).entryList({"*.sids"}, QDir::Files).size());
}

// Short durations so each run ends quickly. The stalling test changes only the third one, to
// 700ms.
const SharingTuning kQuick{{50ms, 200ms, 300ms}, 1500ms};

TEST(ReceiveSharing, EveryFrameReceivedArrivesOnceWithItsFields) {
    LocalHttpServer server;
    ASSERT_TRUE(server.Listen());
    const std::string url = server.url().toString().toStdString();
    QTemporaryDir dir;
    const QString spool = dir.filePath("spool");
    Modem modem(APass());

    Result first = Receive(Sharing(url, {"-d", dir.filePath("one").toStdString(), "--spool",
                                         spool.toStdString(), modem.Address()}),
                           kQuick);
    EXPECT_EQ(first.status, 0) << first.err;
    // Four requests for the four data frames; timestamp records are not shared on their own.
    ASSERT_EQ(server.accepted().size(), 4) << first.err;
    const Bytes frames[] = {BeaconBuilder().U16(34, 7).Content(),
                            BeaconBuilder().U16(34, 8).U32(210, 0xC0DBC0DB).Content(),
                            OtherFrameContent("CQ", "KLD1", 12, 0xC0), [] {
                                Bytes content = BeaconBuilder().U16(34, 9).Content();
                                content[0] = 0x20;
                                return content;
                            }()};
    // The last two frames have no modem timestamp, so both get kReceivedAt.
    const char* times[] = {"2024-05-17T12:00:01.000Z", "2024-05-17T12:00:02.701Z",
                           "2024-05-17T12:00:09.500Z", "2024-05-17T12:00:09.500Z"};
    // Oldest first; the two frames dated by the same reception time in either order.
    std::set<std::pair<std::string, std::string>> sent, expected;
    for (int i = 0; i < 4; ++i) {
        auto fields = Fields(server.accepted()[i]);
        // The first two have distinct times, so their order is checked. The last two share a time,
        // so they are compared only as a set at 371.
        if (i < 2) {
            EXPECT_EQ(fields["timestamp"], times[i]) << i;
            EXPECT_EQ(fields["frame"], Hex(frames[i])) << i;
        }
        sent.insert({fields["timestamp"], fields["frame"]});
        expected.insert({times[i], Hex(frames[i])});
        EXPECT_EQ(fields["noradID"], "99999");
        EXPECT_EQ(fields["source"], "DL1ABC-7");
        // A negative longitude becomes a W suffix (-13.4 gives 13.4W), and a positive latitude
        // gets N.
        EXPECT_EQ(fields["longitude"], "13.4W");
        EXPECT_EQ(fields["latitude"], "52.5N");
        EXPECT_EQ(fields["locator"], "longLat");
        EXPECT_EQ(fields["version"], kVersionText);
        // Exactly these eight fields; any extra field fails the test.
        EXPECT_EQ(fields.size(), 8u);
    }
    EXPECT_EQ(sent, expected);
    EXPECT_NE(first.err.find("shared 2024-05-17T12:00:02.701Z: 201 Created"), std::string::npos)
        << first.err;
    EXPECT_NE(first.err.find("4 frames shared, 0 waiting"), std::string::npos) << first.err;
    // Every frame was accepted, so nothing is left in the spool.
    EXPECT_EQ(SpoolEntries(spool), 0);

    // The same frames at the same times again: none is sent a second time.
    Result again = Receive(Sharing(url, {"-d", dir.filePath("two").toStdString(), "--spool",
                                         spool.toStdString(), modem.Address()}),
                           kQuick);
    EXPECT_EQ(again.status, 0) << again.err;
    // requests(), not only accepted(), stays at four, so the second run sent no request at all.
    EXPECT_EQ(server.requests().size(), 4);
    EXPECT_NE(again.err.find("already shared 2024-05-17T12:00:01.000Z"), std::string::npos)
        << again.err;
}

TEST(ReceiveSharing, OnceEndsAfterABoundedWaitAndTheNextRunSendsWhatWasLeft) {
    LocalHttpServer server;
    ASSERT_TRUE(server.Listen());
    // With kHang as the answer, no submission is accepted, and the run reports "no answer within".
    server.SetAnswers({}, LocalHttpServer::kHang);
    const std::string url = server.url().toString().toStdString();
    QTemporaryDir dir;
    Modem modem(APass());

    // Time-outs long enough that no frame meets its third one (and is set aside) in the wait.
    const SharingTuning stalling{{50ms, 200ms, 700ms}, 1500ms};
    Result stalled =
        Receive(Sharing(url, {"-d", dir.path().toStdString(), modem.Address()}), stalling);
    EXPECT_EQ(stalled.status, 0) << stalled.err;
    EXPECT_NE(stalled.err.find("not shared yet 2024-05-17T12:00:01.000Z: no answer within"),
              std::string::npos)
        << stalled.err;
    EXPECT_NE(stalled.err.find("the frames waiting stay in"), std::string::npos) << stalled.err;
    // The default spool is beside the captures.
    const QString spool = dir.filePath("sids-spool");
    // All four data frames were still waiting when the run ended, so each stays as a spool file.
    EXPECT_EQ(SpoolEntries(spool), 4);
    EXPECT_TRUE(server.accepted().isEmpty());

    // Back in service: a run that receives nothing sends the four left, oldest first.
    server.SetAnswers({}, 201);
    // An empty stream sends nothing and closes, so this run only sends what the spool holds.
    Modem silent({});
    Result restarted = Receive(Sharing(url, {"-d", dir.filePath("later").toStdString(), "--spool",
                                             spool.toStdString(), silent.Address()}),
                               kQuick);
    EXPECT_EQ(restarted.status, 0) << restarted.err;
    ASSERT_EQ(server.accepted().size(), 4) << restarted.err;
    EXPECT_EQ(Fields(server.accepted()[0])["timestamp"], "2024-05-17T12:00:01.000Z");
    EXPECT_EQ(SpoolEntries(spool), 0);
}

TEST(ReceiveSharing, DryRunPrintsEachRequestAndSendsNothing) {
    LocalHttpServer server;
    ASSERT_TRUE(server.Listen());
    QTemporaryDir dir;
    Modem modem(APass());
    // --dry-run prints each request to standard error instead of sending it.
    Result run = Receive(Sharing(server.url().toString().toStdString(),
                                 {"--dry-run", "-d", dir.path().toStdString(), modem.Address()}),
                         kQuick);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("would share: noradID=99999 source=DL1ABC-7 "
                           "timestamp=2024-05-17T12:00:01.000Z frame=" +
                           Hex(BeaconBuilder().U16(34, 7).Content()) +
                           " locator=longLat longitude=13.4W latitude=52.5N version="),
              std::string::npos)
        << run.err;
    EXPECT_TRUE(server.requests().isEmpty());
    // A dry run does not even create the default spool folder.
    EXPECT_FALSE(QDir(dir.filePath("sids-spool")).exists());
}

TEST(ReceiveSharing, IncompleteSharingOptionsAreUsageErrors) {
    // Cases: station options without --share, --share alone, no --norad, plain http to a host
    // other than this machine, and a latitude that is not a number.
    const std::vector<std::vector<std::string>> cases = {
        {"--callsign", "DL1ABC"},
        {"--share", "https://db.example/api/"},
        {"--share", "https://db.example/api/", "--callsign", "DL1ABC", "--latitude", "52.5",
         "--longitude", "13.4"},
        {"--share", "http://db.example/api/", "--callsign", "DL1ABC", "--latitude", "52.5",
         "--longitude", "13.4", "--norad", "99999"},
        {"--latitude", "north"},
    };
    for (const auto& args : cases) {
        Result run = Receive(args);
        EXPECT_EQ(run.status, 2) << ::testing::PrintToString(args);
        EXPECT_NE(run.err.find("usage: keldar-receive"), std::string::npos) << run.err;
    }
}

}  // namespace
}  // namespace keldar::testing
