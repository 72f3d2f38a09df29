// SPDX-License-Identifier: GPL-3.0-or-later
#include "dashboard_command.h"

#include <QEventLoop>
#include <optional>
#include <vector>

#include "keldar_version.h"
#include "station_web_page.h"
#include "stop_signals.h"

namespace keldar {

namespace {

constexpr const char* kProgram = "keldar-dashboard";
constexpr const char* kUsage = "usage: keldar-dashboard --http [ADDRESS:]PORT PATH...\n";
constexpr const char* kHelp =
    "Serves the station's read-only web page (the newest beacon, trends and passes) on the\n"
    "history of the captures below the folders and the files given, as keldar-receive --http\n"
    "does while it receives; new captures and bytes are picked up as they are written.\n"
    "\n"
    "  --http [ADDRESS:]PORT  the page's address (default 127.0.0.1: this computer only;\n"
    "                         PORT 0: a free port, named on standard error)\n"
    "  -h, --help             show this help\n"
    "      --version          show the version\n"
    "\n"
    "SIGINT or SIGTERM ends it. Exit status: 0 stopped, 1 the page could not listen on its\n"
    "address, 2 usage error.\n";

}  // namespace

// Arguments are read in a single pass that stops at the first usage problem. This means "--bogus
// --help" fails with status 2, while "--help --bogus" prints the help.
int RunDashboardCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    std::optional<WebAddress> http;
    std::vector<std::string> sources;
    std::string usage;
    for (std::size_t i = 0; i < args.size() && usage.empty(); ++i) {
        const std::string& arg = args[i];
        if (arg == "-h" || arg == "--help") {
            out << kUsage << kHelp;
            return 0;
        }
        if (arg == "--version") {
            out << kProgram << ' ' << kVersionText << '\n' << kLicenceNoticeText;
            return 0;
        }
        if (arg == "--http") {
            // If ParseWebAddress set its own message, that message is kept. The generic message is
            // used only when --http is the last argument or the parser left usage empty. A later
            // --http replaces an earlier one.
            if (i + 1 == args.size() || !(http = ParseWebAddress(args[++i], usage))) {
                usage = usage.empty() ? "--http needs [ADDRESS:]PORT" : usage;
            }
        } else if (arg.starts_with('-') && arg != "-") {
            usage = "unknown option " + arg;
        } else {
            sources.push_back(arg);
        }
    }
    // A missing --http is reported before missing sources, so only one message is shown.
    if (usage.empty() && !http) {
        usage = "--http [ADDRESS:]PORT is needed";
    } else if (usage.empty() && sources.empty()) {
        usage = "no folder or capture to serve";
    }
    if (!usage.empty()) {
        err << kProgram << ": " << usage << '\n' << kUsage;
        return 2;
    }

    StationWebPage page(sources, DefaultLimitsFile());
    // Problems with the limits file are printed, but the page still starts.
    for (const std::string& problem : page.LimitProblems()) {
        err << kProgram << ": " << problem << '\n';
    }
    QString error;
    // http is set at this point, because an empty usage required it.
    if (!page.Start(*http, error)) {
        err << kProgram << ": " << error.toStdString() << '\n';
        return 1;
    }
    StationStatus status;
    // sources cannot be empty here. With the sources a, b and c, the state reads "Not receiving:
    // the history of a and 2 more".
    status.state = "Not receiving: the history of " + sources.front() +
                   (sources.size() > 1 ? " and " + std::to_string(sources.size() - 1) + " more"
                                       : std::string());
    page.SetStatus(status);
    err << kProgram << ": web page at " << page.Url().toStdString() << '\n';
    // The flush makes the URL line appear before the event loop blocks.
    err.flush();

    QEventLoop loop;
    StopSignals stopSignals;
    QObject::connect(&stopSignals, &StopSignals::stopRequested, &loop, [&] {
        err << kProgram << ": stopping\n";
        loop.exit(0);
    });
    // The only exit shown is loop.exit(0) on SIGINT or SIGTERM, so the command then returns 0.
    return loop.exec();
}

}  // namespace keldar
