// SPDX-License-Identifier: GPL-3.0-or-later
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <chrono>
#include <memory>

#include "keldar_version.h"
#include "kiss_deframer.h"
#include "live_sharing.h"
#include "local_http_server.h"
#include "sids_uploader.h"

using keldar::SharingSettings;
using keldar::SidsUploader;
using keldar::testing::LocalHttpServer;
using AddResult = keldar::SidsSpool::AddResult;
using Outcome = keldar::SidsUploader::Outcome;
using namespace std::chrono_literals;

namespace {

// Short delays, so retries happen within the test; the doubling is the same as in use.
const keldar::SidsTimings kQuick{50ms, 200ms, 500ms};
constexpr int kWait = 10000;  // ms, the most any step of a test waits

SharingSettings Station(const QUrl& url) {
    SharingSettings settings;
    settings.serverUrl = url;
    settings.callsign = QStringLiteral("DL1ABC-7");
    settings.latitude = 52.5;
    settings.longitude = 13.4;
    settings.noradId = QStringLiteral("99999");
    return settings;
}

QDateTime At(int second) {
    return QDateTime(QDate(2024, 5, 17), QTime(12, 34, second, 789), QTimeZone::utc());
}

QByteArray ExpectedBody(const QByteArray& frameHex, int second) {
    return "noradID=99999&source=DL1ABC-7&timestamp=2024-05-17T12%3A34%3A" +
           QByteArray::number(second).rightJustified(2, '0') + ".789Z&frame=" + frameHex +
           "&locator=longLat&longitude=13.4E&latitude=52.5N&version=" + keldar::kVersionText;
}

// A certificate for 127.0.0.1 that no authority signed, valid until 2126.
constexpr char kSelfSignedCertificate[] = R"(-----BEGIN CERTIFICATE-----
MIIBjzCCATagAwIBAgIUHnQGk9TgkdSdALnX0iZvdL/qN3owCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIxMzAyMTA1MVoYDzIxMjYxMTE5
MDIxMDUxWjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAASrBVE0DSxb4hCPaXYD795pFiEq4yv6a6JpBiZnARuB1svRLTrHlsv8
9/Pxyvle3/R/mbepGooZIzWFpzax9yCQo2QwYjAdBgNVHQ4EFgQU9yYsjINknLkw
C6uMExyqLYRGY9MwHwYDVR0jBBgwFoAU9yYsjINknLkwC6uMExyqLYRGY9MwDwYD
VR0TAQH/BAUwAwEB/zAPBgNVHREECDAGhwR/AAABMAoGCCqGSM49BAMCA0cAMEQC
ID2CvsdrE3y5JhWsGLaOwq3jwo2IBRsz06zXOPGpKjijAiBVX4DUx3U1VoPliUC6
cNBIttiRiWEr+M7tmZyiTVAR6g==
-----END CERTIFICATE-----
)";
constexpr char kSelfSignedKey[] = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgANsDEs72nwJXkLR5
Al8TB96D7CFTqeRg0cK8POgS3E+hRANCAASrBVE0DSxb4hCPaXYD795pFiEq4yv6
a6JpBiZnARuB1svRLTrHlsv89/Pxyvle3/R/mbepGooZIzWFpzax9yCQ
-----END PRIVATE KEY-----
)";

// Starts the uploader and shares the one-byte frames 1, 2, ... `frames`, dated At(1), At(2), ...
bool StartAndShare(SidsUploader& uploader, int frames) {
    QString error;
    if (!uploader.Start(&error)) {
        qWarning() << error;
        return false;
    }
    for (int i = 1; i <= frames; ++i) {
        if (uploader.Share(QByteArray(1, static_cast<char>(i)), At(i), &error) !=
            AddResult::Added) {
            return false;
        }
    }
    return true;
}

QList<Outcome> Outcomes(const QSignalSpy& spy) {
    QList<Outcome> outcomes;
    for (const auto& arguments : spy) {
        outcomes.append(arguments.at(1).value<Outcome>());
    }
    return outcomes;
}

}  // namespace

class SidsUploaderTest : public QObject {
    Q_OBJECT

private slots:
    void sendsTheExactFields();
    void refusedFrameIsSetAsideAndTheNextIsSent();
    void failedAttemptIsRetriedUntilTheServerAccepts_data();
    void failedAttemptIsRetriedUntilTheServerAccepts();
    void answerIsReadOnlyAsFarAsItsStart_data();
    void answerIsReadOnlyAsFarAsItsStart();
    void unansweredFrameIsSetAsideAfterThreeTimeOuts();
    void redirectStopsSendingAndKeepsTheFrames();
    void onlyEntriesTheProgramWroteAreSent();
    void restartSendsWhatWasLeftAndNothingTwice();
    void oneRequestAtATimeOldestFirst();
    void nothingIsSentWithoutTheStationFields();
    void certificateErrorsAreNeverIgnored();
    void liveFramesAreDatedByTheirTimestampRecords();

private:
    QTemporaryDir m_root;
    int m_spools = 0;
    QString NewSpool() { return m_root.filePath(QStringLiteral("spool%1").arg(++m_spools)); }
};

void SidsUploaderTest::sendsTheExactFields() {
    LocalHttpServer server;
    QVERIFY(server.Listen());
    SidsUploader uploader(Station(server.url()), NewSpool(), kQuick);
    QSignalSpy finished(&uploader, &SidsUploader::EntryFinished);
    QString error;
    QVERIFY2(uploader.Start(&error), qPrintable(error));

    // Frames with the bytes that KISS escapes, which go out as the modem sent them, and the
    // largest record a modem's stream may carry.
    const QByteArray frames[] = {
        QByteArray::fromHex("C0DB00DCDDFF"), QByteArray::fromHex("82A0A4A6406060DBDCC0"),
        QByteArray(static_cast<qsizetype>(keldar::KissDeframer::kMaxRecordBytes) - 1, 'K')};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(uploader.Share(frames[i], At(i + 1), &error), AddResult::Added);
    }
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 3, kWait);

    QCOMPARE(server.requests().size(), 3);
    for (int i = 0; i < 3; ++i) {
        const QByteArray body = ExpectedBody(frames[i].toHex().toUpper(), i + 1);
        const auto& request = server.requests()[i];
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.headers.value("content-type"),
                 QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(request.body, body);
        QCOMPARE(request.target, "/api/telemetry/?" + body);
    }
    QCOMPARE(Outcomes(finished), (QList<Outcome>{Outcome::Sent, Outcome::Sent, Outcome::Sent}));
    QCOMPARE(finished[0].at(2).toString(), QStringLiteral("201 Created"));
    QCOMPARE(uploader.sharedCount(), 3);
    QCOMPARE(uploader.waitingCount(), 0);
    QCOMPARE(QDir(uploader.spool().directory()).entryList({QStringLiteral("*.sids")}).size(), 0);
}

void SidsUploaderTest::refusedFrameIsSetAsideAndTheNextIsSent() {
    LocalHttpServer server;
    QVERIFY(server.Listen());
    server.SetAnswers({400}, 201);
    // Only the start of a long answer is kept.
    server.SetAnswerBody("frame too short " + QByteArray(1 << 20, 'x'));
    const QString answer = "400 Bad Request\nframe too short " + QString(4096 - 16, u'x');
    SidsUploader uploader(Station(server.url()), NewSpool(), kQuick);
    QSignalSpy finished(&uploader, &SidsUploader::EntryFinished);
    QVERIFY(StartAndShare(uploader, 2));
    QString error;
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, kWait);

    QCOMPARE(Outcomes(finished), (QList<Outcome>{Outcome::Refused, Outcome::Sent}));
    QCOMPARE(finished[0].at(2).toString(), answer);
    const auto refused = uploader.spool().Refused();
    QCOMPARE(refused.size(), 1);
    QCOMPARE(refused[0].answer, answer.left(4096));  // as much as the spool keeps
    QCOMPARE(uploader.refusedCount(), 1);
    QCOMPARE(uploader.waitingCount(), 0);
    // Never retried, not even when the frame comes again.
    QCOMPARE(uploader.Share("\x01", At(1), &error), AddResult::AlreadyRefused);
    QTest::qWait(3 * kQuick.firstRetry.count());
    QCOMPARE(server.requests().size(), 2);
}

void SidsUploaderTest::failedAttemptIsRetriedUntilTheServerAccepts_data() {
    QTest::addColumn<int>("failure");  // a status, LocalHttpServer::kHang, or -1: refused
    QTest::newRow("500") << 500;
    QTest::newRow("429 Too Many Requests") << 429;
    QTest::newRow("no answer") << LocalHttpServer::kHang;
    QTest::newRow("connection refused") << -1;
}

void SidsUploaderTest::failedAttemptIsRetriedUntilTheServerAccepts() {
    QFETCH(int, failure);
    LocalHttpServer server;
    QVERIFY(server.Listen());
    if (failure < 0) {
        server.Close();
    } else {
        server.SetAnswers({failure, failure}, 201);
    }
    SidsUploader uploader(Station(server.url()), NewSpool(), kQuick);
    QSignalSpy finished(&uploader, &SidsUploader::EntryFinished);
    QString error;
    QVERIFY2(uploader.Start(&error), qPrintable(error));
    QCOMPARE(uploader.Share("\xC0\x01", At(1), &error), AddResult::Added);

    QTRY_VERIFY_WITH_TIMEOUT(finished.size() >= 2, kWait);
    QCOMPARE(Outcomes(finished).mid(0, 2),
             (QList<Outcome>{Outcome::WillRetry, Outcome::WillRetry}));
    QCOMPARE(uploader.waitingCount(), 1);
    QVERIFY2(finished[1].at(2).toString().endsWith(QLatin1String("trying again in 0.1 s")),
             qPrintable(finished[1].at(2).toString()));
    if (failure < 0) {
        QVERIFY(server.Listen(server.port()));
    }
    QTRY_COMPARE_WITH_TIMEOUT(Outcomes(finished).last(), Outcome::Sent, kWait);
    QCOMPARE(server.accepted(), QList<QByteArray>{ExpectedBody("C001", 1)});
    QCOMPARE(uploader.waitingCount(), 0);
    QCOMPARE(uploader.sharedCount(), 1);
}

void SidsUploaderTest::answerIsReadOnlyAsFarAsItsStart_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("detail");  // how it starts
    QTest::newRow("201") << 201 << Outcome::Sent << "201 Created";
    QTest::newRow("400") << 400 << Outcome::Refused << "400 Bad Request\nxxxx";
    QTest::newRow("500") << 500 << Outcome::WillRetry << "server answered 500";
}

void SidsUploaderTest::answerIsReadOnlyAsFarAsItsStart() {
    // An answer in chunks that never ends is judged by its status once its start is read, long
    // before the time-out: it is not read on (the benchmark shows the memory this keeps flat).
    QFETCH(int, status);
    QFETCH(Outcome, outcome);
    QFETCH(QString, detail);
    LocalHttpServer server;
    QVERIFY(server.Listen());
    server.SetAnswers({}, status);
    server.SetEndlessAnswer(true);
    SidsUploader uploader(Station(server.url()), NewSpool(), {5000ms, 5000ms, 5000ms});
    QSignalSpy finished(&uploader, &SidsUploader::EntryFinished);
    QVERIFY(StartAndShare(uploader, 1));
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), kWait);

    QCOMPARE(Outcomes(finished).first(), outcome);
    const QString said = finished[0].at(2).toString();
    QVERIFY2(said.startsWith(detail), qPrintable(said.left(100)));
    QVERIFY2(said.size() < 4200, qPrintable(QString::number(said.size())));
}

void SidsUploaderTest::unansweredFrameIsSetAsideAfterThreeTimeOuts() {
    // The server may have stored a frame it never answered: it is tried again, but only three
    // times, so that one frame cannot hold up the others for ever.
    LocalHttpServer server;
    QVERIFY(server.Listen());
    const int hang = LocalHttpServer::kHang;
    server.SetAnswers({hang, hang, hang}, 201);
    SidsUploader uploader(Station(server.url()), NewSpool(), kQuick);
    QSignalSpy finished(&uploader, &SidsUploader::EntryFinished);
    QVERIFY(StartAndShare(uploader, 2));
    QTRY_COMPARE_WITH_TIMEOUT(uploader.sharedCount(), 1, kWait);

    QCOMPARE(Outcomes(finished), (QList<Outcome>{Outcome::WillRetry, Outcome::WillRetry,
                                                 Outcome::Refused, Outcome::Sent}));
    QVERIFY2(finished[2].at(2).toString().startsWith(
                 QLatin1String("no complete answer three times (last: no answer within 0.5 s)")),
             qPrintable(finished[2].at(2).toString()));
    QCOMPARE(server.accepted(), QList<QByteArray>{ExpectedBody("02", 2)});
    QCOMPARE(uploader.refusedCount(), 1);
    const auto refused = uploader.spool().Refused();
    QCOMPARE(refused.size(), 1);
    QCOMPARE(refused[0].answer, finished[2].at(2).toString());
}

void SidsUploaderTest::redirectStopsSendingAndKeepsTheFrames() {
    LocalHttpServer server;
    QVERIFY(server.Listen());
    server.SetAnswers({301}, 201);
    server.SetAnswerHeaders("Location: https://db.example.org/api/\x1b[2J\r\n");
    SidsUploader uploader(Station(server.url()), NewSpool(), kQuick);
    QSignalSpy stopped(&uploader, &SidsUploader::Stopped);
    QVERIFY(StartAndShare(uploader, 1));
    QString error;
    QTRY_COMPARE_WITH_TIMEOUT(stopped.size(), 1, kWait);

    QCOMPARE(stopped[0].at(0).toString(),
             QString::fromUtf8("the server answered 301 Moved Permanently to "
                               "https://db.example.org/api/\u241b[2J; change the server address"));
    QVERIFY(uploader.stopped());
    // Frames received meanwhile are kept for when the address is mended.
    QCOMPARE(uploader.Share("\x02", At(2), &error), AddResult::Added);
    QTest::qWait(3 * kQuick.firstRetry.count());
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(uploader.waitingCount(), 2);
    QCOMPARE(uploader.sharedCount(), 0);
}

void SidsUploaderTest::onlyEntriesTheProgramWroteAreSent() {
    // Files named like entries that the program did not write are set aside with a reason,
    // never sent: a link could otherwise post any file the station's user can read.
    LocalHttpServer server;
    QVERIFY(server.Listen());
    const QString spool = NewSpool();
    QVERIFY(QDir().mkpath(spool));
    const QString secret = m_root.filePath(QStringLiteral("secret"));
    QFile secretFile(secret);
    QVERIFY(secretFile.open(QIODevice::WriteOnly));
    secretFile.write("password=hunter2");
    secretFile.close();
    // A genuine entry's body, to copy under the wrong name and to link to.
    const auto genuine = keldar::MakeSubmission(Station(server.url()), "\x05", At(5));
    const QByteArray genuineBody = keldar::FormEncode(keldar::SubmissionFields(genuine));
    const QString genuineCopy = m_root.filePath(QStringLiteral("genuine"));
    QFile copy(genuineCopy);
    QVERIFY(copy.open(QIODevice::WriteOnly));
    copy.write(genuineBody);
    copy.close();

    struct Foreign {
        const char* hash;
        QString linkTo;  // empty: a file holding `body`
        QByteArray body;
        const char* reason;
    };
    const Foreign foreign[] = {
        {"00000000000000000000000000000001", secret, {}, "not a regular file"},
        {"00000000000000000000000000000002", genuineCopy, {}, "not a regular file"},
        {"00000000000000000000000000000003", {}, genuineBody, "does not match its name"},
        {"00000000000000000000000000000004", {}, "password=hunter2", "not a frame entry"},
        {"00000000000000000000000000000005", {}, {}, "damaged"},
        {"00000000000000000000000000000006", {}, QByteArray(1 << 20, 'x'), "damaged"},
    };
    for (const Foreign& f : foreign) {
        const QString path = spool + QStringLiteral("/20240517T123400000Z-") +
                             QLatin1String(f.hash) + QStringLiteral(".sids");
        if (!f.linkTo.isEmpty()) {
            QVERIFY(QFile::link(f.linkTo, path));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(f.body);
        }
    }
    SidsUploader uploader(Station(server.url()), spool, kQuick);
    QSignalSpy finished(&uploader, &SidsUploader::EntryFinished);
    QSignalSpy drained(&uploader, &SidsUploader::Drained);
    QString error;
    QVERIFY2(uploader.Start(&error), qPrintable(error));
    drained.clear();
    QCOMPARE(uploader.Share("\x05", At(5), &error), AddResult::Added);
    QTRY_VERIFY_WITH_TIMEOUT(!drained.isEmpty(), kWait);

    QCOMPARE(server.accepted(), QList<QByteArray>{genuineBody});
    QCOMPARE(uploader.sharedCount(), 1);
    QCOMPARE(uploader.refusedCount(), std::size(foreign));
    const auto refused = uploader.spool().Refused();
    QCOMPARE(refused.size(), std::size(foreign));
    for (qsizetype i = 0; i < refused.size(); ++i) {
        QVERIFY2(refused[i].answer.contains(QLatin1String(foreign[i].reason)),
                 qPrintable(refused[i].answer));
    }
    QCOMPARE(secretFile.size(), 16);  // the link moved, its target untouched
}

void SidsUploaderTest::restartSendsWhatWasLeftAndNothingTwice() {
    LocalHttpServer server;
    QVERIFY(server.Listen());
    server.Close();
    const QString spool = NewSpool();
    QString error;
    {
        SidsUploader uploader(Station(server.url()), spool, kQuick);
        QSignalSpy finished(&uploader, &SidsUploader::EntryFinished);
        QVERIFY2(uploader.Start(&error), qPrintable(error));
        for (int second : {3, 1, 2}) {
            QCOMPARE(uploader.Share(QByteArray(1, char(second)), At(second), &error),
                     AddResult::Added);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), kWait);
        QCOMPARE(uploader.waitingCount(), 3);
    }  // the receiver stops with the server still away

    QVERIFY(server.Listen(server.port()));
    SidsUploader restarted(Station(server.url()), spool, kQuick);
    QSignalSpy drained(&restarted, &SidsUploader::Drained);
    QVERIFY2(restarted.Start(&error), qPrintable(error));
    QTRY_VERIFY_WITH_TIMEOUT(!drained.isEmpty(), kWait);
    QCOMPARE(server.accepted(), (QList<QByteArray>{ExpectedBody("01", 1), ExpectedBody("02", 2),
                                                   ExpectedBody("03", 3)}));
    // The same frames again, now or after another restart: never a second time.
    QCOMPARE(restarted.Share("\x02", At(2), &error), AddResult::AlreadySent);
    SidsUploader again(Station(server.url()), spool, kQuick);
    QVERIFY(!again.Start(&error));  // the running one holds the spool
    QVERIFY2(error.contains(QLatin1String("in use")), qPrintable(error));
    QTest::qWait(3 * kQuick.firstRetry.count());
    QCOMPARE(server.requests().size(), 3);
}

void SidsUploaderTest::oneRequestAtATimeOldestFirst() {
    LocalHttpServer server;
    QVERIFY(server.Listen());
    server.SetAnswerDelay(20);
    SidsUploader uploader(Station(server.url()), NewSpool(), kQuick);
    QSignalSpy drained(&uploader, &SidsUploader::Drained);
    QString error;
    QVERIFY2(uploader.Start(&error), qPrintable(error));
    drained.clear();
    // The first goes out at once; the others wait in the spool and go oldest first.
    for (int second : {10, 14, 12, 11, 13}) {
        QCOMPARE(uploader.Share(QByteArray(1, char(second)), At(second), &error), AddResult::Added);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!drained.isEmpty(), kWait);
    QCOMPARE(server.mostUnansweredAtOnce(), 1);
    QList<QByteArray> expected;
    for (int second : {10, 11, 12, 13, 14}) {
        expected.append(ExpectedBody(QByteArray(1, char(second)).toHex().toUpper(), second));
    }
    QCOMPARE(server.accepted(), expected);
}

void SidsUploaderTest::nothingIsSentWithoutTheStationFields() {
    LocalHttpServer server;
    QVERIFY(server.Listen());
    SharingSettings settings = Station(server.url());
    settings.noradId.clear();
    const QString spool = NewSpool();
    SidsUploader uploader(settings, spool, kQuick);
    QString error;
    QVERIFY(!uploader.Start(&error));
    QVERIFY2(error.startsWith(QLatin1String("frames are not shared: the satellite's catalogue")),
             qPrintable(error));
    QCOMPARE(uploader.Share("\x01", At(1), &error), AddResult::Failed);
    QTest::qWait(100);
    QVERIFY(server.requests().isEmpty());
    QVERIFY(!QDir(spool).exists());
}

void SidsUploaderTest::certificateErrorsAreNeverIgnored() {
    if (!QSslSocket::supportsSsl()) {
        QSKIP("no TLS backend");
    }
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(QByteArray(kSelfSignedCertificate)));
    tls.setPrivateKey(QSslKey(QByteArray(kSelfSignedKey), QSsl::Ec));
    QSslServer server;
    server.setSslConfiguration(tls);
    QVERIFY(server.listen(QHostAddress::LocalHost));
    int encrypted = 0;
    connect(&server, &QSslServer::pendingConnectionAvailable, this, [&] {
        while (server.nextPendingConnection()) {
            ++encrypted;
        }
    });

    const QUrl url(QStringLiteral("https://127.0.0.1:%1/api/telemetry/").arg(server.serverPort()));
    SidsUploader uploader(Station(url), NewSpool(), kQuick);
    QSignalSpy finished(&uploader, &SidsUploader::EntryFinished);
    QVERIFY(StartAndShare(uploader, 1));
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), kWait);
    QCOMPARE(Outcomes(finished).first(), Outcome::WillRetry);
    QCOMPARE(uploader.waitingCount(), 1);
    QCOMPARE(encrypted, 0);
}

void SidsUploaderTest::liveFramesAreDatedByTheirTimestampRecords() {
    LocalHttpServer server;
    QVERIFY(server.Listen());
    keldar::LiveSharing sharing(Station(server.url()), NewSpool(), kQuick);
    QSignalSpy changed(&sharing, &keldar::LiveSharing::changed);
    QString error;
    QVERIFY2(sharing.Start(&error), qPrintable(error));
    QCOMPARE(sharing.StatusText(), QStringLiteral("0 frames shared, 0 waiting"));

    keldar::ReceivedFrame modemDated;
    modemDated.frame = "\x01";
    modemDated.timestampRecord = QByteArray(
        "\x09"
        "2024-05-17 12:34:01.789 UTC");
    modemDated.receivedAt = At(9);
    keldar::ReceivedFrame binaryDated = modemDated;
    binaryDated.frame = "\x02";
    binaryDated.timestampRecord = QByteArray::fromHex("090000018f868c5c95");  // 12:34:56.789
    keldar::ReceivedFrame otherText = modemDated;
    otherText.frame = "\x03";
    otherText.timestampRecord = QByteArray(
        "\x09"
        "pass 42");  // no time in it
    otherText.receivedAt = At(3);
    sharing.Take(modemDated);
    sharing.Take(binaryDated);
    sharing.Take(otherText);
    QTRY_COMPARE_WITH_TIMEOUT(sharing.StatusText(), QStringLiteral("3 frames shared, 0 waiting"),
                              kWait);
    QCOMPARE(server.accepted(), (QList<QByteArray>{ExpectedBody("01", 1), ExpectedBody("03", 3),
                                                   ExpectedBody("02", 56)}));
    QVERIFY(changed.size() >= 4);
}

QTEST_GUILESS_MAIN(SidsUploaderTest)
#include "sids_uploader_test.moc"
