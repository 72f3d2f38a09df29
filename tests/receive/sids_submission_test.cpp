// SPDX-License-Identifier: GPL-3.0-or-later
#include <QTest>
#include <QTimeZone>

#include <chrono>
#include <cmath>
#include <limits>

#include "keldar_version.h"
#include "sharing_settings.h"
#include "sharing_text.h"
#include "sids_submission.h"
#include "sids_uploader.h"

using keldar::FormEncode;
using keldar::FormFields;
using keldar::SharingSettings;

Q_DECLARE_METATYPE(SharingSettings)

namespace {

SharingSettings Station() {
    SharingSettings settings;
    settings.callsign = QStringLiteral("DL1ABC-7");
    settings.latitude = 52.5;
    settings.longitude = 13.4;
    settings.noradId = QStringLiteral("99999");
    return settings;
}

}  // namespace

class SidsSubmissionTest : public QObject {
    Q_OBJECT

private slots:
    void formEncodesFields_data();
    void formEncodesFields();
    void submissionOfAFrame();
    void timestampRecordTime_data();
    void timestampRecordTime();
    void degreesWithHemisphere_data();
    void degreesWithHemisphere();
    void settingsProblems_data();
    void settingsProblems();
    void retryDelayDoublesUpToTheLongest();
    void linesForTheUser();
};

void SidsSubmissionTest::formEncodesFields_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("encoded");
    QTest::newRow("unreserved kept") << QStringLiteral("AZaz09-._~") << QByteArray("AZaz09-._~");
    QTest::newRow("space as plus") << QStringLiteral("a b") << QByteArray("a+b");
    QTest::newRow("delimiters escaped")
        << QStringLiteral("&=+%/?#:") << QByteArray("%26%3D%2B%25%2F%3F%23%3A");
    QTest::newRow("UTF-8 bytes, upper-case hex")
        << QStringLiteral("\u00e4\u20ac") << QByteArray("%C3%A4%E2%82%AC");
    QTest::newRow("control characters") << QStringLiteral("\t\n") << QByteArray("%09%0A");
}

void SidsSubmissionTest::formEncodesFields() {
    QFETCH(QString, value);
    QFETCH(QByteArray, encoded);
    QCOMPARE(FormEncode({{QStringLiteral("k"), value}}), "k=" + encoded);
    QCOMPARE(FormEncode({{value, QStringLiteral("v")}, {QStringLiteral("n"), QString()}}),
             encoded + "=v&n=");
}

void SidsSubmissionTest::submissionOfAFrame() {
    // The frame as the modem sent it, with the bytes KISS escapes (C0, DB) and a NUL.
    const QByteArray frame = QByteArray::fromHex("C0DB00FF7A0a");
    SharingSettings settings = Station();
    settings.longitude = -0.25;
    settings.latitude = -33.9;
    const auto time = keldar::TimestampRecordTime("2024-05-17 12:34:56.789 UTC");
    QVERIFY(time.has_value());
    const auto submission = keldar::MakeSubmission(settings, frame, *time);
    QCOMPARE(FormEncode(keldar::SubmissionFields(submission)),
             QByteArray("noradID=99999&source=DL1ABC-7&timestamp=2024-05-17T12%3A34%3A56.789Z"
                        "&frame=C0DB00FF7A0A&locator=longLat&longitude=0.25W&latitude=33.9S"
                        "&version=") +
                 keldar::kVersionText);
}

void SidsSubmissionTest::timestampRecordTime_data() {
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QString>("expected");  // empty: no time
    QTest::newRow("text") << QByteArray("2024-05-17 12:34:56.789 UTC")
                          << QStringLiteral("2024-05-17T12:34:56.789Z");
    QTest::newRow("binary milliseconds, big-endian")
        << QByteArray::fromHex("0000018f868c5c95") << QStringLiteral("2024-05-17T12:34:56.789Z");
    QTest::newRow("binary zero") << QByteArray(8, '\0')
                                 << QStringLiteral("1970-01-01T00:00:00.000Z");
    QTest::newRow("binary past year 9999") << QByteArray::fromHex("0000e677d21fdc00") << QString();
    QTest::newRow("binary too short") << QByteArray::fromHex("00000000000000") << QString();
    QTest::newRow("text without UTC") << QByteArray("2024-05-17 12:34:56.789    ") << QString();
    QTest::newRow("text, impossible date")
        << QByteArray("2024-02-30 12:34:56.789 UTC") << QString();
    QTest::newRow("text, no milliseconds") << QByteArray("2024-05-17 12:34:56 UTC") << QString();
    QTest::newRow("empty") << QByteArray() << QString();
}

void SidsSubmissionTest::timestampRecordTime() {
    QFETCH(QByteArray, payload);
    QFETCH(QString, expected);
    const auto time = keldar::TimestampRecordTime(payload);
    QCOMPARE(time.has_value(), !expected.isEmpty());
    if (time) {
        QCOMPARE(keldar::SidsTimestampText(*time), expected);
    }
    // Without a time of its own, the frame is dated by its reception.
    const QDateTime received(QDate(2025, 1, 2), QTime(3, 4, 5, 6), QTimeZone::utc());
    QCOMPARE(keldar::SidsTimestampText(keldar::FrameTime(payload, received)),
             expected.isEmpty() ? QStringLiteral("2025-01-02T03:04:05.006Z") : expected);
}

void SidsSubmissionTest::degreesWithHemisphere_data() {
    QTest::addColumn<double>("degrees");
    QTest::addColumn<QString>("longitude");
    QTest::addColumn<QString>("latitude");
    QTest::newRow("east, north") << 13.4 << "13.4E"
                                 << "13.4N";
    QTest::newRow("west, south") << -52.5 << "52.5W"
                                 << "52.5S";
    QTest::newRow("zero") << 0.0 << "0E"
                          << "0N";
    QTest::newRow("negative zero") << -0.0 << "0E"
                                   << "0N";
    QTest::newRow("small, never an exponent") << -1e-7 << "0.0000001W"
                                              << "0.0000001S";
    QTest::newRow("whole degrees") << 180.0 << "180E"
                                   << "180N";
    QTest::newRow("full precision kept") << 13.123456789 << "13.123456789E"
                                         << "13.123456789N";
}

void SidsSubmissionTest::degreesWithHemisphere() {
    QFETCH(double, degrees);
    QFETCH(QString, longitude);
    QFETCH(QString, latitude);
    QCOMPARE(keldar::LongitudeText(degrees), longitude);
    QCOMPARE(keldar::LatitudeText(degrees), latitude);
}

void SidsSubmissionTest::settingsProblems_data() {
    QTest::addColumn<SharingSettings>("settings");
    QTest::addColumn<QString>("problemStart");  // empty: usable
    const SharingSettings station = Station();
    auto with = [&](auto change) {
        SharingSettings changed = station;
        change(changed);
        return changed;
    };
    QTest::newRow("complete, https") << station << QString();
    QTest::newRow("no callsign") << with([](auto& s) { s.callsign.clear(); }) << "a callsign";
    QTest::newRow("callsign with a space")
        << with([](auto& s) { s.callsign = QStringLiteral("DL1 ABC"); }) << "a callsign";
    QTest::newRow("no latitude") << with([](auto& s) { s.latitude.reset(); }) << "a latitude";
    QTest::newRow("latitude past the pole")
        << with([](auto& s) { s.latitude = 90.5; }) << "a latitude";
    QTest::newRow("latitude not a number")
        << with([](auto& s) { s.latitude = std::numeric_limits<double>::quiet_NaN(); })
        << "a latitude";
    QTest::newRow("no longitude") << with([](auto& s) { s.longitude.reset(); }) << "a longitude";
    QTest::newRow("longitude too far west")
        << with([](auto& s) { s.longitude = -180.01; }) << "a longitude";
    QTest::newRow("no catalogue number")
        << with([](auto& s) { s.noradId.clear(); }) << "the satellite's catalogue";
    QTest::newRow("catalogue number not digits")
        << with([](auto& s) { s.noradId = QStringLiteral("12a"); }) << "the satellite's catalogue";
    QTest::newRow("catalogue number zero")
        << with([](auto& s) { s.noradId = QStringLiteral("00"); }) << "the satellite's catalogue";
    QTest::newRow("plain http to another host")
        << with([](auto& s) { s.serverUrl = QUrl(QStringLiteral("http://db.example/api/")); })
        << "plain http://";
    QTest::newRow("plain http confirmed") << with([](auto& s) {
        s.serverUrl = QUrl(QStringLiteral("http://db.example/api/"));
        s.plainHttpConfirmed = true;
    }) << QString();
    QTest::newRow("plain http to 127.0.0.1")
        << with([](auto& s) { s.serverUrl = QUrl(QStringLiteral("http://127.0.0.1:8080/")); })
        << QString();
    QTest::newRow("plain http to ::1")
        << with([](auto& s) { s.serverUrl = QUrl(QStringLiteral("http://[::1]:8080/")); })
        << QString();
    QTest::newRow("plain http to localhost")
        << with([](auto& s) { s.serverUrl = QUrl(QStringLiteral("http://localhost/")); })
        << QString();
    QTest::newRow("loopback-looking host name")
        << with([](auto& s) { s.serverUrl = QUrl(QStringLiteral("http://127.0.0.1.example/")); })
        << "plain http://";
    QTest::newRow("other scheme") << with([](auto& s) {
        s.serverUrl = QUrl(QStringLiteral("ftp://db.example/"));
    }) << "the server address must";
    QTest::newRow("no host") << with([](auto& s) {
        s.serverUrl = QUrl(QStringLiteral("https:///api"));
    }) << "the server address is not";
    // It would be remembered and shown in clear.
    QTest::newRow("a password in the address") << with([](auto& s) {
        s.serverUrl = QUrl(QStringLiteral("https://ana:secret@db.example/api/"));
    }) << "the server address must not hold";
    QTest::newRow("a user name in the address")
        << with([](auto& s) { s.serverUrl = QUrl(QStringLiteral("https://ana@db.example/api/")); })
        << "the server address must not hold";
}

void SidsSubmissionTest::settingsProblems() {
    QFETCH(SharingSettings, settings);
    QFETCH(QString, problemStart);
    const QString problem = keldar::SharingSettingsProblem(settings);
    if (problemStart.isEmpty()) {
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    } else {
        QVERIFY2(problem.startsWith(problemStart), qPrintable(problem));
    }
}

void SidsSubmissionTest::retryDelayDoublesUpToTheLongest() {
    using std::chrono::seconds;
    const keldar::SidsTimings timings;
    const int failures[] = {1, 2, 3, 6, 7, 8, 1000000};
    const seconds expected[] = {seconds(10),  seconds(20),  seconds(40), seconds(320),
                                seconds(600), seconds(600), seconds(600)};
    for (std::size_t i = 0; i < std::size(failures); ++i) {
        QCOMPARE(keldar::RetryDelay(failures[i], timings), expected[i]);
    }
}

void SidsSubmissionTest::linesForTheUser() {
    const auto time = keldar::TimestampRecordTime("2024-05-17 12:34:56.789 UTC");
    const auto submission = keldar::MakeSubmission(Station(), "\xC0\x01", *time);
    QCOMPARE(keldar::DryRunLine(submission),
             QStringLiteral("would share: noradID=99999 source=DL1ABC-7 "
                            "timestamp=2024-05-17T12:34:56.789Z frame=C001 locator=longLat "
                            "longitude=13.4E latitude=52.5N version=") +
                 keldar::kVersionText);

    using Outcome = keldar::SidsUploader::Outcome;
    const QString name =
        QStringLiteral("20240517T123456789Z-0123456789abcdef0123456789abcdef.sids");
    QCOMPARE(
        keldar::OutcomeLine(name, Outcome::Sent, QStringLiteral("201 Created"), "spool/refused"),
        QStringLiteral("shared 2024-05-17T12:34:56.789Z: 201 Created"));
    QCOMPARE(
        keldar::OutcomeLine(name, Outcome::Refused,
                            QStringLiteral("400 Bad Request\r\nno\x1b]0;x\x07\x7f\u009b2J\u00a0"),
                            "spool/refused"),
        QStringLiteral("refused 2024-05-17T12:34:56.789Z (kept in spool/refused): "
                       "400 Bad Request - no\u241b]0;x\u2407\u2421\ufffd2J\u00a0"));
    QCOMPARE(keldar::OutcomeLine(name, Outcome::WillRetry,
                                 QStringLiteral("Connection refused; trying again in 10 s"),
                                 "spool/refused"),
             QStringLiteral("not shared yet 2024-05-17T12:34:56.789Z: Connection refused; trying "
                            "again in 10 s"));
    QCOMPARE(keldar::SharingCountsText(3, 1), QStringLiteral("3 frames shared, 1 waiting"));
    QCOMPARE(keldar::SharingCountsText(1, 0), QStringLiteral("1 frame shared, 0 waiting"));
    QCOMPARE(keldar::SharingCountsText(0, 1), QStringLiteral("0 frames shared, 1 waiting"));
    QCOMPARE(keldar::SharingCountsText(3, 0, 2),
             QStringLiteral("3 frames shared, 0 waiting, 2 refused"));
}

QTEST_GUILESS_MAIN(SidsSubmissionTest)
#include "sids_submission_test.moc"
