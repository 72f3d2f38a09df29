// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCheckBox>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "sharing_box.h"

using keldar::SharingBox;

namespace {

// Looks up a QLineEdit child of the box by its object name; findChild gives null when no child has
// that name, so each call relies on the box keeping these object names.
QLineEdit* Box(SharingBox& sharing, const char* name) {
    return sharing.findChild<QLineEdit*>(QLatin1String(name));
}

// The callsign, position and NORAD fields are typed with keyClicks, which append to what a box
// holds, so they are meant for empty boxes; the server box is replaced with setText instead,
// because it already holds the default SatNOGS URL and typing would add to it.
void Fill(SharingBox& sharing, const QString& server) {
    QTest::keyClicks(Box(sharing, "callsignBox"), QStringLiteral("DL1ABC-7"));
    QTest::keyClicks(Box(sharing, "latitudeBox"), QStringLiteral("52.5"));
    QTest::keyClicks(Box(sharing, "longitudeBox"), QStringLiteral("-13.4"));
    QTest::keyClicks(Box(sharing, "noradBox"), QStringLiteral("99999"));
    Box(sharing, "serverBox")->setText(server);
}

}  // namespace

class SharingBoxTest : public QObject {
    Q_OBJECT

private slots:
    void offUntilTheUserTurnsItOn();
    void fieldsAreRememberedButNotTheSwitch();
    void plainHttpElsewhereNeedsTheUsersConfirmation();
};

// A new box is off with the SatNOGS server filled in, and Problem stays empty while it is off;
// once switched on, it names the first missing field until every field is filled, and it refuses a
// latitude written with a comma.
void SharingBoxTest::offUntilTheUserTurnsItOn() {
    SharingBox sharing;
    QVERIFY(!sharing.IsOn());
    QCOMPARE(Box(sharing, "serverBox")->text(),
             QStringLiteral("https://db.satnogs.org/api/telemetry/"));
    QVERIFY(sharing.Problem().isEmpty());  // nothing to check while it is off
    // Switched on with every station field empty, the first problem reported is the callsign.
    sharing.setChecked(true);
    QVERIFY2(sharing.Problem().startsWith(QLatin1String("a callsign")),
             qPrintable(sharing.Problem()));
    // The server is the same https default, so no plain-http confirmation is needed and nothing is
    // left to report.
    Fill(sharing, QStringLiteral("https://db.satnogs.org/api/telemetry/"));
    QVERIFY2(sharing.Problem().isEmpty(), qPrintable(sharing.Problem()));
    const auto settings = sharing.Settings();
    QCOMPARE(settings.callsign, QStringLiteral("DL1ABC-7"));
    QCOMPARE(settings.latitude, std::optional<double>(52.5));
    QCOMPARE(settings.longitude, std::optional<double>(-13.4));
    QCOMPARE(settings.noradId, QStringLiteral("99999"));
    // "52,5" fails where "52.5" passed: the latitude is read with a dot as the decimal separator
    // only.
    Box(sharing, "latitudeBox")->setText(QStringLiteral("52,5"));
    QVERIFY2(sharing.Problem().startsWith(QLatin1String("a latitude")),
             qPrintable(sharing.Problem()));
}

// Fields saved through QSettings come back in a new box, but the box comes back off, and the
// plain-http confirmation is asked for again even though it was ticked before saving.
void SharingBoxTest::fieldsAreRememberedButNotTheSwitch() {
    QTemporaryDir dir;
    // An INI file in a temporary folder, so the test neither reads nor changes the user's own
    // settings.
    QSettings stored(dir.filePath(QStringLiteral("keldar.ini")), QSettings::IniFormat);
    {
        SharingBox sharing;
        sharing.setChecked(true);
        Fill(sharing, QStringLiteral("http://db.example/api/telemetry/"));
        sharing.findChild<QCheckBox*>(QStringLiteral("plainHttpBox"))->setChecked(true);
        // The first box is gone at the end of this scope, so the second box gets only what went
        // through the settings.
        keldar::SaveSharingSettings(stored, sharing.Settings());
    }
    SharingBox again;
    again.SetFields(keldar::LoadSharingSettings(stored));
    QVERIFY(!again.IsOn());
    QCOMPARE(Box(again, "latitudeBox")->text(), QStringLiteral("52.5"));
    QCOMPARE(Box(again, "longitudeBox")->text(), QStringLiteral("-13.4"));
    again.setChecked(true);
    // Plain http to another machine is confirmed again each time.
    QVERIFY2(again.Problem().startsWith(QLatin1String("plain http://")),
             qPrintable(again.Problem()));
    again.findChild<QCheckBox*>(QStringLiteral("plainHttpBox"))->setChecked(true);
    QVERIFY2(again.Problem().isEmpty(), qPrintable(again.Problem()));
    const auto settings = again.Settings();
    QCOMPARE(settings.callsign, QStringLiteral("DL1ABC-7"));
    QCOMPARE(settings.latitude, std::optional<double>(52.5));
    QCOMPARE(settings.longitude, std::optional<double>(-13.4));
    QCOMPARE(settings.noradId, QStringLiteral("99999"));
    QCOMPARE(settings.serverUrl.toString(), QStringLiteral("http://db.example/api/telemetry/"));
}

// An http URL on another machine is refused until plainHttpBox is ticked, and the tick is carried
// in the settings as plainHttpConfirmed.
void SharingBoxTest::plainHttpElsewhereNeedsTheUsersConfirmation() {
    SharingBox sharing;
    sharing.setChecked(true);
    Fill(sharing, QStringLiteral("http://db.example/api/telemetry/"));
    QVERIFY2(sharing.Problem().startsWith(QLatin1String("plain http://")),
             qPrintable(sharing.Problem()));
    sharing.findChild<QCheckBox*>(QStringLiteral("plainHttpBox"))->setChecked(true);
    QVERIFY2(sharing.Problem().isEmpty(), qPrintable(sharing.Problem()));
    QVERIFY(sharing.Settings().plainHttpConfirmed);
}

QTEST_MAIN(SharingBoxTest)
#include "sharing_box_test.moc"
