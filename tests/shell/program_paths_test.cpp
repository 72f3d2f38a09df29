// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "program_paths.h"

// Where conf.ini and the screenshots go when the program runs from a build tree and when it is
// installed in a directory the user cannot write.
class ProgramPathsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void readsConfIniBesideTheProgramFirst();
    void readsTheUsersConfIniOtherwise();
    void screenshotsGoBesideAWritableProgram();
    void screenshotsGoToPicturesOtherwise_data();
    void screenshotsGoToPicturesOtherwise();

private:
    QTemporaryDir m_home;
};

void ProgramPathsTest::initTestCase() {
    QVERIFY(m_home.isValid());
    qputenv("HOME", QFile::encodeName(m_home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath("config")));
    // The pictures folder as xdg-user-dirs names it, with a name of its own.
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(m_home.filePath("none")));
    QVERIFY(QDir(m_home.path()).mkpath("config"));
    QFile dirs(m_home.filePath("config/user-dirs.dirs"));
    QVERIFY(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
}

void ProgramPathsTest::readsConfIniBesideTheProgramFirst() {
    QTemporaryDir program;
    QFile beside(program.filePath("conf.ini"));
    QVERIFY(beside.open(QIODevice::WriteOnly));
    beside.close();
    QCOMPARE(keldar::ConfigFilePath(program.path()), program.filePath("conf.ini"));
}

void ProgramPathsTest::readsTheUsersConfIniOtherwise() {
    QTemporaryDir program;
    QCOMPARE(keldar::ConfigFilePath(program.path()), m_home.filePath("config/keldar/conf.ini"));

    // Without XDG_CONFIG_HOME, the usual ~/.config.
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_CONFIG_HOME");
    const QString path = keldar::ConfigFilePath(program.path());
    qputenv("XDG_CONFIG_HOME", saved);
    QCOMPARE(path, m_home.filePath(".config/keldar/conf.ini"));
}

void ProgramPathsTest::screenshotsGoBesideAWritableProgram() {
    QTemporaryDir program;
    QCOMPARE(keldar::DefaultImagePath(program.path()), program.path() + u'/');
    // The probe file is gone again.
    QCOMPARE(QDir(program.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
}

void ProgramPathsTest::screenshotsGoToPicturesOtherwise_data() {
    QTest::addColumn<QString>("programDirectory");
    // /proc takes no new file, not even from root.
    QTest::newRow("directory that takes no file") << QStringLiteral("/proc");
    QTest::newRow("directory that is gone") << m_home.filePath("gone");
}

void ProgramPathsTest::screenshotsGoToPicturesOtherwise() {
    QFETCH(QString, programDirectory);
    QVERIFY(!keldar::CanCreateFilesIn(programDirectory));
    QCOMPARE(keldar::DefaultImagePath(programDirectory), m_home.filePath("Bilder") + u'/');
}

QTEST_MAIN(ProgramPathsTest)
#include "program_paths_test.moc"
