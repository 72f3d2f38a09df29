// SPDX-License-Identifier: GPL-3.0-or-later
// The window program's command line: the parser on its own, and the program answering --help
// and --version without a window.
#include <QProcess>
#include <QTest>

#include "command_line.h"

using keldar::ParseWindowCommandLine;
using keldar::WindowCommandLine;
using Action = WindowCommandLine::Action;

class CommandLineTest : public QObject {
    Q_OBJECT
private slots:
    // Each data slot fills a table of named rows, and Qt Test runs the slot of the same name
    // without the _data suffix once per row.
    void parses_data();
    void parses();
    void historyTakesItsSources();
    void programAnswersWithoutAWindow_data();
    void programAnswersWithoutAWindow();
    void namesAfterTheSeparatorAreNotWindowSystemOptions();
};

// Each row gives the arguments, the action expected as an int, and the absolute capture paths
// expected when names are resolved against "/home/ana".
void CommandLineTest::parses_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("action");
    QTest::addColumn<QStringList>("captures");
    QTest::newRow("nothing") << QStringList{} << int(Action::Run) << QStringList{};
    // Names are joined to the directory and normalised, and their order is kept: "../up/c.kss"
    // from /home/ana gives /home/up/c.kss, and "./d.kss" gives /home/ana/d.kss.
    QTest::newRow("relative and absolute, in order")
        << QStringList{"b.kss", "/logs/a.kss", "../up/c.kss", "./d.kss"} << int(Action::Run)
        << QStringList{"/home/ana/b.kss", "/logs/a.kss", "/home/up/c.kss", "/home/ana/d.kss"};
    // --help sets Help even after an unknown option, and the names are still collected.
    QTest::newRow("help wins") << QStringList{"a.kss", "--bogus", "--help"} << int(Action::Help)
                               << QStringList{"/home/ana/a.kss"};
    QTest::newRow("short help") << QStringList{"-h"} << int(Action::Help) << QStringList{};
    QTest::newRow("version") << QStringList{"--version", "a.kss"} << int(Action::Version)
                             << QStringList{"/home/ana/a.kss"};
    // An unknown option gives UsageError without dropping the names, and parses() then expects a
    // non-empty error text.
    QTest::newRow("unknown option") << QStringList{"a.kss", "--csv"} << int(Action::UsageError)
                                    << QStringList{"/home/ana/a.kss"};
    QTest::newRow("after --, a name may start with -")
        << QStringList{"--", "--help", "-x.kss"} << int(Action::Run)
        << QStringList{"/home/ana/--help", "/home/ana/-x.kss"};
    QTest::newRow("a lone - is a name")
        << QStringList{"-"} << int(Action::Run) << QStringList{"/home/ana/-"};
    // An empty argument is skipped rather than resolved to the directory itself.
    QTest::newRow("an empty argument names nothing")
        << QStringList{"", "a.kss"} << int(Action::Run) << QStringList{"/home/ana/a.kss"};
}

void CommandLineTest::parses() {
    QFETCH(QStringList, arguments);
    QFETCH(int, action);
    QFETCH(QStringList, captures);
    const WindowCommandLine line = ParseWindowCommandLine(arguments, "/home/ana");
    QCOMPARE(int(line.action), action);
    QCOMPARE(line.captures, captures);
    // The error text must be empty for every action except UsageError, and non-empty for it.
    QCOMPARE(line.error.isEmpty(), action != int(Action::UsageError));
}

// --history only sets a flag, so the names on both sides of it are still captures, resolved as
// usual.
void CommandLineTest::historyTakesItsSources() {
    const WindowCommandLine sources =
        ParseWindowCommandLine({"captures", "--history", "/logs/a.kss"}, "/home/ana");
    QCOMPARE(int(sources.action), int(Action::Run));
    QVERIFY(sources.history);
    QCOMPARE(sources.captures, (QStringList{"/home/ana/captures", "/logs/a.kss"}));
    QVERIFY(ParseWindowCommandLine({"--history"}, "/home/ana").history);
    // After the separator, "--history" is read as a name and does not set the flag.
    QVERIFY(!ParseWindowCommandLine({"--", "--history"}, "/home/ana").history);
    QVERIFY(!ParseWindowCommandLine({"a.kss"}, "/home/ana").history);
}

// Runs the built program. The status is 0 for --help and --version and 2 for an unknown option,
// and out and err are what standard output and standard error should hold.
void CommandLineTest::programAnswersWithoutAWindow_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::newRow("--help") << QStringList{"--help"} << 0 << keldar::WindowUsageText() << "";
    QTest::newRow("--version") << QStringList{"--version"} << 0
                               << "keldar 0.3\nCopyright (C) 2018 the Keldar team\n"
                                  "License: GPL-3.0-or-later\n"
                               << "";
    // "-platform offscreen" lets the window system start with no display, so the error comes after
    // Qt has started and is checked as a suffix below.
    QTest::newRow("unknown option")
        << QStringList{"-platform", "offscreen", "--bogus"} << 2 << ""
        << "keldar: unknown option --bogus\nTry 'keldar --help' for more information.\n";
}

void CommandLineTest::programAnswersWithoutAWindow() {
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QProcess program;
    // Starts from the caller's environment and removes every variable that tells Qt which display
    // or platform to use.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // No display at all: --help and --version must not need one.
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    environment.remove("QT_QPA_PLATFORM");
    program.setProcessEnvironment(environment);
    // KELDAR_BIN must name the directory holding the built program.
    program.start(qEnvironmentVariable("KELDAR_BIN") + "/keldar", arguments);
    // A run longer than 30 s fails here, for example when the program waits on a display.
    QVERIFY(program.waitForFinished(30000));
    // NormalExit rules out a crash, such as Qt aborting for want of a platform.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), status);
    QCOMPARE(QString::fromLocal8Bit(program.readAllStandardOutput()), out);
    const QString written = QString::fromLocal8Bit(program.readAllStandardError());
    // An empty expectation is compared exactly, so any stray text on standard error fails the row.
    if (err.isEmpty()) {
        QCOMPARE(written, err);
    } else {
        // Once the window system has started, Qt may add notes of its own before ours.
        QVERIFY2(written.endsWith(err), qPrintable(written));
    }
}

void CommandLineTest::namesAfterTheSeparatorAreNotWindowSystemOptions() {
    // Read as a window system option, "-platform x.kss" would ask for a platform named x.kss,
    // and the program would abort before its window came up.
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Only QT_QPA_PLATFORM is removed here, and the platform is named explicitly before the
    // separator.
    environment.remove("QT_QPA_PLATFORM");
    program.setProcessEnvironment(environment);
    program.start(qEnvironmentVariable("KELDAR_BIN") + "/keldar",
                  {"-platform", "offscreen", "--", "-platform", "x.kss"});
    QVERIFY(program.waitForStarted(30000));
    // Passing means the program was still running after 3 s. If it exits early, its standard error
    // is shown.
    QVERIFY2(!program.waitForFinished(3000), program.readAllStandardError().constData());
    // Kill, then wait, so the process is reaped before the QProcess goes out of scope.
    program.kill();
    program.waitForFinished(30000);
}

QTEST_MAIN(CommandLineTest)
#include "command_line_test.moc"
