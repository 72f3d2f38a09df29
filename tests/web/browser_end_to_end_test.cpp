// SPDX-License-Identifier: GPL-3.0-or-later
// The station page in Debian's chromium, headless, against keldar-receive fed by a local modem:
// the page shows the newest beacon's values as the API gives them, draws the trends, and shows a
// beacon received while it is open without being reloaded. With KELDAR_WEB_PICTURES=FOLDER it
// also leaves pictures of the page there (web-now.png, web-trends.png) for the README.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <string>

#include "capture_builder.h"
#include "station_history_sample.h"
#include "station_processes.h"

namespace {

using keldar::testing::DevToolsBrowser;

int failures = 0;

void Check(bool ok, const std::string& what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what.c_str());
    failures += ok ? 0 : 1;
}

void SavePicture(DevToolsBrowser& browser, const QString& name) {
    const QString folder = qEnvironmentVariable("KELDAR_WEB_PICTURES");
    if (folder.isEmpty()) {
        return;
    }
    QFile file(QDir(folder).filePath(name));
    Check(file.open(QIODevice::WriteOnly) && file.write(browser.Screenshot()) > 0,
          "picture " + file.fileName().toStdString());
}

// Every value box of the page says what /api/latest says, and the newest time is its time.
constexpr char kPageShowsLatest[] = R"(
(async () => {
  const latest = await (await fetch('/api/latest')).json();
  if (!latest) return false;
  const time = document.getElementById('newest-time').dateTime;
  const texts = [...document.querySelectorAll('#values .value')].map((e) => e.textContent);
  return time === latest.utc && texts.length === 27 &&
    latest.values.every((v, i) => texts[i].endsWith(v.text));
})())";

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (DevToolsBrowser::Program().isEmpty()) {
        std::printf("skipped: no chromium\n");
        return 77;
    }
    QTemporaryDir work;
    const QString folder = work.filePath(QStringLiteral("captures"));
    std::string error;
    keldar::StationHistoryRecipe recipe{.days = 3, .passesPerDay = 5, .beaconsPerPass = 200};
    if (!keldar::WriteStationHistory(recipe, folder.toStdString(), error)) {
        std::printf("FAILED: %s\n", error.c_str());
        return 1;
    }
    // Limits that the newest beacons break: the page marks them.
    QDir().mkpath(work.filePath(QStringLiteral("config/keldar")));
    QFile limits(work.filePath(QStringLiteral("config/keldar/limits.ini")));
    limits.open(QIODevice::WriteOnly);
    limits.write("Cmds since boot = - - - 1000\nBattery Temp = 0 5 13 40\n");
    limits.close();
    keldar::testing::LocalModem modem;
    keldar::testing::ReceiverProcess receiver;
    QString problem;
    const QString url =
        receiver.Start(qEnvironmentVariable("KELDAR_BIN") + QStringLiteral("/keldar-receive"),
                       folder, modem.Port(), work.filePath(QStringLiteral("config")), problem);
    if (url.isEmpty()) {
        std::printf("FAILED: %s\n", problem.toStdString().c_str());
        return 1;
    }
    DevToolsBrowser browser;
    if (!browser.Start(url, problem)) {
        std::printf("FAILED: %s\n", problem.toStdString().c_str());
        return 1;
    }
    Check(browser.WaitFor(kPageShowsLatest, 30'000), "the page shows the newest beacon's values");
    Check(browser.WaitFor(QStringLiteral(
              "document.getElementById('value-1').classList.contains('red') && "
              "document.querySelector('#value-1 .mark').textContent.trim() === '\u25B2\u25B2'")),
          "a value over its red high limit is marked");
    SavePicture(browser, QStringLiteral("web-now.png"));

    browser.Evaluate(QStringLiteral("document.getElementById('tab-trends').click()"));
    Check(browser.WaitFor(QStringLiteral("!!document.body.dataset.chartDrawn"), 30'000),
          "the trends are drawn");
    SavePicture(browser, QStringLiteral("web-trends.png"));
    browser.Evaluate(QStringLiteral("document.querySelector('[data-range=\"all\"]').click()"));
    browser.Evaluate(QStringLiteral("document.getElementById('tab-passes').click()"));
    Check(browser.WaitFor(
              QStringLiteral("document.querySelectorAll('#pass-list tbody tr').length === 15")),
          "the pass list has the 15 passes");
    browser.Evaluate(QStringLiteral("document.querySelector('#pass-list tbody tr').click()"));
    Check(browser.WaitFor(
              QStringLiteral("document.querySelectorAll('#pass-beacons tbody tr').length === 200")),
          "a pass opens its 200 beacons");
    browser.Evaluate(QStringLiteral("document.getElementById('tab-now').click()"));

    // A beacon received while the page is open appears without a reload.
    browser.Evaluate(QStringLiteral("window.notReloaded = true"));
    Check(modem.WaitForClient(), "keldar-receive connects to the modem");
    modem.Send(keldar::BeaconBuilder().U16(34, 4242).Record());
    Check(browser.WaitFor(QStringLiteral(
              "document.querySelector('#value-1 .value').textContent.endsWith(' 4242')")),
          "the received beacon is shown");
    Check(browser.Evaluate(QStringLiteral("window.notReloaded === true")).toBool(),
          "without a reload");
    Check(browser.WaitFor(kPageShowsLatest), "with all its values");
    for (const QString& exception : browser.Exceptions()) {
        Check(false, "script error: " + exception.toStdString());
    }
    return failures == 0 ? 0 : 1;
}
