#include "receive_command.h"

#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <memory>
#include <optional>

#include "capture_scanner.h"
#include "collecting_window.h"
#include "decode_capture_file.h"
#include "decode_output_writer.h"
#include "keldar_version.h"
#include "kiss_record.h"
#include "live_receiver.h"
#include "sharing_command_line.h"
#include "sharing_text.h"
#include "station_web_page.h"
#include "stop_signals.h"
#include "text_sink.h"

namespace keldar {

namespace {

constexpr const char* kProgram = "keldar-receive";
constexpr const char* kUsage =
    "usage: keldar-receive [--csv|--raw|--json|--beacon-log|--frame-log|--quiet] [-d DIR] "
    "[--once] [--http [ADDRESS:]PORT] [HOST[:PORT]]\n"
    "       [--share URL --callsign CALL --latitude DEG --longitude DEG --norad ID\n"
    "        [--spool DIR] [--dry-run] [--allow-plain-http]]\n";
constexpr const char* kHelp =
    "Receives from a KISS TCP modem (Dire Wolf, soundmodem, gr-satellites), keeps every frame\n"
    "in a capture keldar-YYYYMMDD-HHMMSSZ.kss and writes what keldar-decode writes for the\n"
    "same option, one line per beacon or record as it arrives.\n"
    "\n"
    "  HOST[:PORT]    the modem's KISS TCP server (default 127.0.0.1:8001)\n"
    "  --csv          (default) the beacon table as CSV, values as the window displays them\n"
    "  --raw          the beacon table as CSV, values at full precision\n"
    "  --json         one JSON object per beacon\n"
    "  --beacon-log   the beacon log, one line per beacon\n"
    "  --frame-log    the frame log, one line per record\n"
    "  --quiet        nothing on standard output; the capture only\n"
    "  -d DIR         the folder for the captures (default: the current folder)\n"
    "  --once         no reconnection: end when the modem closes the connection\n"
    "  --http [ADDRESS:]PORT\n"
    "                 serve the station's web page (the newest beacon, trends and passes of\n"
    "                 the captures in DIR) on ADDRESS (default 127.0.0.1: this computer only)\n"
    "\n"
    "Sharing with SatNOGS or another SiDS server (off unless --share is given):\n"
    "  --share URL         submit every frame received to URL, e.g.\n"
    "                      https://db.satnogs.org/api/telemetry/\n"
    "  --callsign CALL     the station's callsign\n"
    "  --latitude DEG      the station's latitude, decimal degrees, north positive\n"
    "  --longitude DEG     the station's longitude, decimal degrees, east positive\n"
    "  --norad ID          the satellite's catalogue number\n"
    "  --spool DIR         the frames waiting to be sent (default: DIR/sids-spool beside the\n"
    "                      captures); they survive a restart and are sent once\n"
    "  --dry-run           print each request's fields to standard error instead of sending\n"
    "  --allow-plain-http  accept an http:// URL of another machine (frames travel unprotected)\n"
    "\n"
    "  -h, --help     show this help\n"
    "      --version  show the version\n"
    "\n"
    "Connection states and progress go to standard error. SIGINT or SIGTERM ends it with the\n"
    "capture complete. With --once and --share, it ends once the frames are sent or after at\n"
    "most a minute; what is left waits in the spool for the next run. Exit status: 0 stopped,\n"
    "or with --once the connection closed after it was made; 1 the capture or the spool could\n"
    "not be created or no connection was made; 2 usage error.\n";

constexpr const char* kDefaultHost = "127.0.0.1";
constexpr quint16 kDefaultPort = 8001;

struct Options {
    std::optional<OutputSelector> selector;
    bool quiet = false;
    std::string folder = ".";
    bool once = false;
    std::optional<WebAddress> http;
    std::string host = kDefaultHost;
    quint16 port = kDefaultPort;
    bool help = false;
    bool version = false;
    SharingCommandLine sharing;
};

std::optional<quint16> ParsePort(const std::string& text) {
    if (text.empty() || text.size() > 5 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    int port = std::stoi(text);
    if (port < 1 || port > 65535) {
        return std::nullopt;
    }
    return static_cast<quint16>(port);
}

// HOST, HOST:PORT, [IPv6] or [IPv6]:PORT; an IPv6 address without brackets is a host alone.
std::optional<std::string> ParseAddress(const std::string& arg, Options& options) {
    std::string host = arg;
    std::optional<std::string> port;
    if (arg.starts_with('[')) {
        auto close = arg.find(']');
        if (close == std::string::npos) {
            return "bad address " + arg;
        }
        host = arg.substr(1, close - 1);
        std::string rest = arg.substr(close + 1);
        if (!rest.empty()) {
            if (rest[0] != ':') {
                return "bad address " + arg;
            }
            port = rest.substr(1);
        }
    } else if (auto colon = arg.find(':');
               colon != std::string::npos && arg.find(':', colon + 1) == std::string::npos) {
        host = arg.substr(0, colon);
        port = arg.substr(colon + 1);
    }
    if (host.empty()) {
        return "no host in " + arg;
    }
    options.host = host;
    if (port) {
        auto number = ParsePort(*port);
        if (!number) {
            return "bad port in " + arg + " (1 to 65535)";
        }
        options.port = *number;
    }
    return std::nullopt;
}

// A usage error's message, or nothing when the arguments are fine.
std::optional<std::string> Parse(std::span<const std::string> args, Options& options) {
    bool addressGiven = false;
    bool selectorGiven = false;
    std::string sharingError;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "-h" || arg == "--help") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == "--once") {
            options.once = true;
        } else if (arg == "--http") {
            std::string error;
            if (i + 1 == args.size() || !(options.http = ParseWebAddress(args[++i], error))) {
                return error.empty() ? "--http needs [ADDRESS:]PORT" : error;
            }
        } else if (arg == "-d") {
            if (i + 1 == args.size() || args[i + 1].empty()) {
                return "-d needs a folder";
            }
            options.folder = args[++i];
        } else if (auto selector = OutputSelectorFor(arg);
                   arg == "--quiet" || (selector && selector != OutputSelector::HexLog)) {
            if (selectorGiven) {
                return "only one of --csv, --raw, --json, --beacon-log, --frame-log, --quiet";
            }
            selectorGiven = true;
            options.quiet = arg == "--quiet";
            options.selector = selector;
        } else if (std::size_t next = i;
                   TakeSharingOption(args, next, options.sharing, sharingError)) {
            if (!sharingError.empty()) {
                return sharingError;
            }
            i = next - 1;
        } else if (arg.starts_with('-')) {
            return "unknown option " + arg;
        } else if (addressGiven) {
            return "only one HOST[:PORT]";
        } else {
            addressGiven = true;
            if (auto error = ParseAddress(arg, options)) {
                return error;
            }
        }
    }
    if (std::string problem = SharingCommandLineProblem(options.sharing); !problem.empty()) {
        return problem;
    }
    return std::nullopt;
}

}  // namespace

int RunReceiveCommand(std::span<const std::string> args, std::ostream& out, std::ostream& err,
                      const std::function<void(LiveReceiver&)>& prepare,
                      const SharingTuning& sharing) {
    Options options;
    if (auto usage = Parse(args, options)) {
        err << kProgram << ": " << *usage << '\n' << kUsage;
        return 2;
    }
    if (options.help) {
        out << kUsage << kHelp;
        return 0;
    }
    if (options.version) {
        out << kProgram << ' ' << kVersionText << '\n';
        return 0;
    }

    // Received frames go through the decode pass as one Open command: the count starts at 0.
    auto state = std::make_unique<DecodingState>();
    StartOpenCommand(*state);
    StreamSink sink(out);
    std::optional<DecodeOutputWriter> writer;
    CollectingWindow nothingKept({});
    WindowOperations* window = &nothingKept;
    if (!options.quiet) {
        window = &writer.emplace(options.selector.value_or(OutputSelector::Csv), *state, sink,
                                 /*flushEveryLine=*/true);
        writer->Flush();  // the CSV header before anything arrives
    }
    CaptureScanner scanner(*state, *window);

    LiveReceiver receiver;
    receiver.Client().SetReconnect(!options.once);
    if (prepare) {
        prepare(receiver);
    }

    // Frames received live are shared only when the user asked for it and gave the station.
    const SharingCommandLine& share = options.sharing;
    const QString spoolFolder = share.spoolFolder.isEmpty()
                                    ? DefaultSpoolFolder(QString::fromStdString(options.folder))
                                    : share.spoolFolder;
    std::unique_ptr<SidsUploader> uploader;
    if (share.share && !share.dryRun) {
        uploader = std::make_unique<SidsUploader>(share.settings, spoolFolder, sharing.timings);
        QObject::connect(
            uploader.get(), &SidsUploader::EntryFinished,
            [&](const QString& name, SidsUploader::Outcome outcome, const QString& detail) {
                err << kProgram << ": "
                    << OutcomeLine(name, outcome, detail,
                                   QDir(spoolFolder).filePath(QStringLiteral("refused")))
                           .toStdString()
                    << '\n';
                err.flush();
            });
        QObject::connect(uploader.get(), &SidsUploader::Stopped, [&](const QString& reason) {
            err << kProgram << ": sharing stopped: " << reason.toStdString() << '\n';
        });
        QString error;
        if (!uploader->Start(&error)) {
            err << kProgram << ": " << error.toStdString() << '\n';
            return 1;
        }
        err << kProgram << ": sharing frames with "
            << share.settings.serverUrl.toDisplayString().toStdString() << " (spool "
            << QDir::toNativeSeparators(uploader->spool().directory()).toStdString() << ", "
            << uploader->waitingCount() << " waiting)\n";
    }
    // The web page, when asked for, serves the history of the capture folder.
    std::unique_ptr<StationWebPage> page;
    StationStatus pageStatus;
    auto showSharing = [&] {
        if (page && uploader) {
            pageStatus.sharing = true;
            pageStatus.shared = uploader->sharedCount();
            pageStatus.waiting = uploader->waitingCount();
            pageStatus.refused = uploader->refusedCount();
            pageStatus.sharingText =
                SharingCountsText(pageStatus.shared, pageStatus.waiting, pageStatus.refused)
                    .toStdString();
            page->SetStatus(pageStatus);
        }
    };
    if (options.http) {
        page = std::make_unique<StationWebPage>(std::vector<std::string>{options.folder},
                                                DefaultLimitsFile());
        for (const std::string& problem : page->LimitProblems()) {
            err << kProgram << ": " << problem << '\n';
        }
        QString error;
        if (!page->Start(*options.http, error)) {
            err << kProgram << ": " << error.toStdString() << '\n';
            return 1;
        }
        err << kProgram << ": web page at " << page->Url().toStdString() << '\n';
        err.flush();
        showSharing();
        if (uploader) {
            QObject::connect(uploader.get(), &SidsUploader::EntryFinished, page.get(),
                             [&] { showSharing(); });
        }
    }
    auto shareFrame = [&](const ReceivedFrame& frame) {
        if (!share.share) {
            return;
        }
        const QDateTime time = FrameTime(frame.timestampRecord.mid(1), frame.receivedAt);
        if (share.dryRun) {
            err << kProgram << ": "
                << DryRunLine(MakeSubmission(share.settings, frame.frame, time)).toStdString()
                << '\n';
            return;
        }
        QString error;
        const char* already = nullptr;
        switch (uploader->Share(frame.frame, time, &error)) {
            case SidsSpool::AddResult::Added:
                return;
            case SidsSpool::AddResult::AlreadyWaiting:
                already = "already waiting";
                break;
            case SidsSpool::AddResult::AlreadySent:
                already = "already shared";
                break;
            case SidsSpool::AddResult::AlreadyRefused:
                already = "already refused";
                break;
            case SidsSpool::AddResult::Failed:
                err << kProgram << ": not shared: " << error.toStdString() << '\n';
                return;
        }
        err << kProgram << ": " << already << ' ' << SidsTimestampText(time).toStdString() << '\n';
    };

    QEventLoop loop;
    std::optional<int> status;
    auto finish = [&](int code) {
        if (!status) {
            status = code;
            loop.exit(code);
        }
    };
    // With --once, the frames still waiting get a bounded time to go out before the end.
    auto finishAfterSharing = [&](int code) {
        if (!uploader || uploader->stopped() || uploader->waitingCount() == 0) {
            finish(code);
            return;
        }
        err << kProgram << ": sending the " << uploader->waitingCount()
            << " frames still waiting (at most "
            << std::chrono::duration_cast<std::chrono::seconds>(sharing.onceWait).count()
            << " s)\n";
        QObject::connect(uploader.get(), &SidsUploader::Drained, [&, code] { finish(code); });
        QObject::connect(uploader.get(), &SidsUploader::Stopped, [&, code] { finish(code); });
        QTimer::singleShot(sharing.onceWait, uploader.get(), [&, code] { finish(code); });
    };
    QString capturePath;
    // Names the capture being written whenever it changes (at start and each UTC midnight).
    auto noteCapture = [&] {
        if (receiver.CapturePath() != capturePath && !receiver.CapturePath().isEmpty()) {
            capturePath = receiver.CapturePath();
            err << kProgram << ": capture " << capturePath.toStdString() << '\n';
        }
    };
    long long frames = 0;
    bool outputFailed = false;
    QObject::connect(&receiver, &LiveReceiver::frameReceived, [&](const ReceivedFrame& frame) {
        ++frames;
        noteCapture();
        err << kProgram << ": frame " << frames << ", " << frame.frame.size()
            << " bytes on channel " << ChannelOf(frame.command) << ", "
            << frame.timestampText.toStdString() << '\n';
        err.flush();
        scanner.Feed(frame.captureBytes);
        shareFrame(frame);
        if (page) {
            page->Refresh();
            showSharing();
        }
        if (writer && writer->Failed() && !outputFailed) {
            // The capture goes on: nothing received is lost because a reader went away.
            outputFailed = true;
            err << kProgram << ": cannot write to standard output; still recording\n";
        }
    });
    QObject::connect(&receiver, &LiveReceiver::captureFailed, [&](const QString& message) {
        err << kProgram << ": " << message.toStdString() << '\n';
        err.flush();
    });
    QObject::connect(&receiver, &LiveReceiver::statusChanged, [&](const ConnectionStatus& s) {
        noteCapture();
        err << kProgram << ": " << s.Text().toStdString() << '\n';
        err.flush();
        if (page) {
            pageStatus.state = s.Text().toStdString();
            page->SetStatus(pageStatus);
        }
        if (s.state == ConnectionStatus::State::Closed) {
            finishAfterSharing(receiver.Client().WasEverConnected() ? 0 : 1);
        }
    });
    StopSignals stopSignals;
    QObject::connect(&stopSignals, &StopSignals::stopRequested, [&] {
        err << kProgram << ": stopping\n";
        finish(0);
    });

    QString error;
    if (!receiver.Start(QString::fromStdString(options.host), options.port,
                        QString::fromStdString(options.folder), error)) {
        err << kProgram << ": " << error.toStdString() << '\n';
        return 1;
    }
    if (!status) {
        loop.exec();
    }
    receiver.Stop();
    if (writer) {
        writer->Flush();
    }
    if (uploader) {
        const std::string folder = QDir::toNativeSeparators(spoolFolder).toStdString();
        err << kProgram << ": "
            << SharingCountsText(uploader->sharedCount(), uploader->waitingCount()).toStdString()
            << '\n';
        if (uploader->waitingCount() > 0) {
            err << kProgram << ": the frames waiting stay in " << folder
                << " and are sent the next time sharing runs with it\n";
        }
        if (uploader->refusedCount() > 0) {
            err << kProgram << ": refused by the server: " << uploader->refusedCount()
                << ", kept in " << folder << QDir::separator().toLatin1() << "refused\n";
        }
    }
    return status.value_or(0);
}

}  // namespace keldar
