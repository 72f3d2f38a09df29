// SPDX-License-Identifier: GPL-3.0-or-later
#include <QTest>

#include <string>
#include <vector>

#include "sharing_command_line.h"

using keldar::SharingCommandLine;

namespace {

// Takes every argument as a sharing option; an argument that is not one is an error here.
std::string Parse(const std::vector<std::string>& args, SharingCommandLine& options) {
    // i is advanced only by TakeSharingOption. A false return means args[i] is not a sharing
    // option and i is left unchanged. A true return with a non-empty error means the option was
    // recognised but its value was bad.
    for (std::size_t i = 0; i < args.size();) {
        std::string error;
        if (!keldar::TakeSharingOption(args, i, options, error)) {
            return "not a sharing option: " + args[i];
        }
        if (!error.empty()) {
            return error;
        }
    }
    // Once every option is taken, this checks the options as a whole; an empty string means there
    // is no problem.
    return keldar::SharingCommandLineProblem(options);
}

const std::vector<std::string> kComplete = {"--share",     "https://db.example/api/telemetry/",
                                            "--callsign",  "DL1ABC-7",
                                            "--latitude",  "52.5",
                                            "--longitude", "-13.4",
                                            "--norad",     "99999"};

std::vector<std::string> With(std::vector<std::string> more) {
    std::vector<std::string> args = kComplete;
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// Steps by two because kComplete is strictly option/value pairs, and drops both parts of the named
// option.
std::vector<std::string> Without(const std::string& option) {
    std::vector<std::string> args;
    for (std::size_t i = 0; i < kComplete.size(); i += 2) {
        if (kComplete[i] != option) {
            args.push_back(kComplete[i]);
            args.push_back(kComplete[i + 1]);
        }
    }
    return args;
}

}  // namespace

// Lets QTest::addColumn and QFETCH carry a std::vector<std::string>.
Q_DECLARE_METATYPE(std::vector<std::string>)

class SharingCommandLineTest : public QObject {
    Q_OBJECT

private slots:
    void takesTheOptions();
    void problems_data();
    void problems();
    void leavesOtherArgumentsAlone();
};

void SharingCommandLineTest::takesTheOptions() {
    SharingCommandLine options;
    QCOMPARE(Parse(With({"--spool", "/srv/spool", "--dry-run"}), options), std::string());
    QVERIFY(options.share);
    QVERIFY(options.dryRun);
    QCOMPARE(options.settings.serverUrl.toString(),
             QStringLiteral("https://db.example/api/telemetry/"));
    QCOMPARE(options.settings.callsign, QStringLiteral("DL1ABC-7"));
    QCOMPARE(options.settings.latitude, std::optional<double>(52.5));
    QCOMPARE(options.settings.longitude, std::optional<double>(-13.4));
    QCOMPARE(options.settings.noradId, QStringLiteral("99999"));
    QCOMPARE(options.spoolFolder, QStringLiteral("/srv/spool"));
}

void SharingCommandLineTest::problems_data() {
    QTest::addColumn<std::vector<std::string>>("args");
    QTest::addColumn<QString>("problemStart");
    // No arguments is not a problem: sharing simply stays off.
    QTest::newRow("no sharing at all") << std::vector<std::string>{} << QString();
    QTest::newRow("station without --share")
        << std::vector<std::string>{"--callsign", "DL1ABC"} << "the sharing options need --share";
    QTest::newRow("dry run without --share")
        << std::vector<std::string>{"--dry-run"} << "the sharing options need --share";
    QTest::newRow("no callsign") << Without("--callsign") << "cannot share: a callsign";
    QTest::newRow("no latitude") << Without("--latitude") << "cannot share: a latitude";
    QTest::newRow("no longitude") << Without("--longitude") << "cannot share: a longitude";
    QTest::newRow("no catalogue number")
        << Without("--norad") << "cannot share: the satellite's catalogue";
    QTest::newRow("latitude not a number")
        << With({"--latitude", "52.5N"}) << "--latitude needs decimal degrees";
    QTest::newRow("longitude missing its value")
        << With({"--longitude"}) << "--longitude needs a value";
    QTest::newRow("plain http elsewhere")
        << With({"--share", "http://db.example/"}) << "cannot share: plain http://";
    QTest::newRow("plain http confirmed")
        << With({"--share", "http://db.example/", "--allow-plain-http"}) << QString();
    QTest::newRow("plain http to this machine")
        << With({"--share", "http://127.0.0.1:8080/"}) << QString();
}

void SharingCommandLineTest::problems() {
    QFETCH(std::vector<std::string>, args);
    QFETCH(QString, problemStart);
    SharingCommandLine options;
    const QString problem = QString::fromStdString(Parse(args, options));
    // An empty problemStart means the row must parse cleanly. Otherwise only the beginning of the
    // message is compared.
    if (problemStart.isEmpty()) {
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    } else {
        QVERIFY2(problem.startsWith(problemStart), qPrintable(problem));
    }
}

void SharingCommandLineTest::leavesOtherArgumentsAlone() {
    const std::vector<std::string> args = {"--csv", "--once", "127.0.0.1:8001"};
    SharingCommandLine options;
    // Each argument is tried on its own at its own index. A non-sharing argument must be refused,
    // and the index must stay where it was.
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string error;
        std::size_t index = i;
        QVERIFY(!keldar::TakeSharingOption(args, index, options, error));
        QCOMPARE(index, i);
    }
    // anyOption stays false when nothing was taken.
    QVERIFY(!options.anyOption);
}

QTEST_GUILESS_MAIN(SharingCommandLineTest)
#include "sharing_command_line_test.moc"
