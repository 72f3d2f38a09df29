// SPDX-License-Identifier: GPL-3.0-or-later
#include "receive_command.h"

#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <memory>
#include <optional>

#include "collecting_sink.h"
#include "decode_capture_file.h"
#include "decode_output_writer.h"
#include "keldar_version.h"
#include "kiss_record.h"
#include "live_receiver.h"
#include "received_frame_decoder.h"
#include "sharing_command_line.h"
#include "sharing_text.h"
#include "shown_text.h"
#include "station_web_page.h"
#include "stop_signals.h"
#include "text_sink.h"

namespace keldar {

namespace {

// Each line this program writes to standard error begins with this name and a colon.
constexpr const char* kProgram = "keldar-receive";
// Printed after a usage error's message on standard error, and before kHelp on standard output for
// --help.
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

// These defaults stay in force unless a HOST[:PORT] argument is given; a host without a port keeps
// port 8001.
constexpr const char* kDefaultHost = "127.0.0.1";
constexpr quint16 kDefaultPort = 8001;

// Filled by Parse, then held by ReceiveSession by reference, so it must outlive the session.
struct Options {
    // Empty when no output option is given, and the writer then uses Csv; with --quiet it holds
    // whatever OutputSelectorFor returned for "--quiet".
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

// Only digits, at most five of them, so std::stoi cannot overflow. For example "08001" gives 8001,
// while "0", "70000" and "+80" give nothing.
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
    // Returns a message, or nothing on success. The host is stored before the port is checked, so
    // a bad port leaves the new host in options, and the caller then exits with status 2.
    std::string host = arg;
    std::optional<std::string> port;
    // Bracketed form: "[::1]:9000" gives host "::1" and port "9000"; "[::1]x" is refused because
    // the text after ']' must begin with ':'.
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
        // Taken only when there is exactly one colon. "localhost:8001" splits into host and port,
        // while "::1" has several colons and stays whole as the host with the default port.
        host = arg.substr(0, colon);
        port = arg.substr(colon + 1);
    }
    // Catches ":8001" and "[]", which leave an empty host.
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
    // Each flag allows its kind of argument once; sharingError receives the message
    // TakeSharingOption gives for a bad value.
    bool addressGiven = false;
    bool selectorGiven = false;
    std::string sharingError;
    // --help and --version do not stop the loop, so a later usage error still wins and gives
    // status 2.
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
            // The bounds check comes before ++i. ParseWebAddress's own message is used when it
            // gave one, otherwise the generic one.
            if (i + 1 == args.size() || !(options.http = ParseWebAddress(args[++i], error))) {
                return error.empty() ? "--http needs [ADDRESS:]PORT" : error;
            }
        } else if (arg == "-d") {
            // The next argument is taken as the folder whatever it looks like; only an empty one
            // is refused.
            if (i + 1 == args.size() || args[i + 1].empty()) {
                return "-d needs a folder";
            }
            options.folder = args[++i];
        } else if (auto selector = OutputSelectorFor(arg);
                   arg == "--quiet" || (selector && selector != OutputSelector::HexLog)) {
            // A second output option is refused even if it repeats the first. A selector mapped to
            // HexLog is not accepted by this branch and falls through to the later ones.
            if (selectorGiven) {
                return "only one of --csv, --raw, --json, --beacon-log, --frame-log, --quiet";
            }
            selectorGiven = true;
            options.quiet = arg == "--quiet";
            options.selector = selector;
        } else if (std::size_t next = i;
                   TakeSharingOption(args, next, options.sharing, sharingError)) {
            // TakeSharingOption returns true when it recognises the argument. It advances next
            // past the option and its value, and sets sharingError when the value is bad.
            if (!sharingError.empty()) {
                return sharingError;
            }
            // The loop's ++i then lands exactly on next.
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
    // Checks the sharing options together, once all arguments are read.
    if (std::string problem = SharingCommandLineProblem(options.sharing); !problem.empty()) {
        return problem;
    }
    return std::nullopt;
}

// One run of keldar-receive: the reception, the decoding of what arrives, the sharing, and the
// event loop that ends on a signal or, with --once, when the connection closes.
class ReceiveSession {
public:
    // Builds the decoding chain and resolves the spool folder; nothing connects or listens until
    // StartSharing, StartWebPage and Run are called.
    ReceiveSession(const Options& options, std::ostream& out, std::ostream& err,
                   const SharingTuning& sharing);

    // Exposed so RunReceiveCommand's prepare callback can adjust the receiver before Run starts
    // it.
    LiveReceiver& Receiver() { return m_receiver; }
    // Starts the uploader when frames are shared; false, with a message, when it cannot start.
    bool StartSharing();
    // Starts the web page when asked for; false, with a message, when it cannot listen.
    bool StartWebPage();
    // Receives until the end; returns the exit status.
    int Run();

private:
    void TakeFrame(const ReceivedFrame& frame);
    void ShareFrame(const ReceivedFrame& frame);
    void TakeStatus(const ConnectionStatus& status);
    // Names the capture being written whenever it changes (at start and each UTC midnight).
    void NoteCapture();
    void Finish(int code);
    // With --once, the frames still waiting get a bounded time to go out before the end.
    void FinishAfterSharing(int code);
    void WriteSharingSummary();
    // The page's status line: the connection and the sharing counts.
    void ShowStatusOnPage();

    // References to the caller's Options and SharingTuning; both must outlive the session.
    const Options& m_options;
    std::ostream& m_err;
    const SharingTuning& m_sharing;
    QString m_spoolFolder;
    // Received frames go through the decode steps as one Open command: the count starts at 0.
    std::unique_ptr<DecodingState> m_state = std::make_unique<DecodingState>();
    StreamSink m_sink;
    // Stays empty with --quiet, and TakeFrame's output-failure check is then skipped.
    std::optional<DecodeOutputWriter> m_writer;
    // The decode sink used with --quiet. It and m_writer are declared before m_decoder, so they
    // are built before it and destroyed after it.
    CollectingSink m_nothingKept{{}};
    // Optional so that it can be built in the constructor body, once the sink has been chosen.
    std::optional<ReceivedFrameDecoder> m_decoder;
    LiveReceiver m_receiver;
    // Non-null only after StartSharing succeeds with --share and without --dry-run.
    std::unique_ptr<SidsUploader> m_uploader;
    std::unique_ptr<StationWebPage> m_page;
    StationStatus m_pageStatus;
    QEventLoop m_loop;
    // Set once by Finish; the first exit code given wins.
    std::optional<int> m_status;
    QString m_capturePath;
    long long m_frames = 0;
    // Makes the standard-output failure message appear only once per run.
    bool m_outputFailed = false;
};

ReceiveSession::ReceiveSession(const Options& options, std::ostream& out, std::ostream& err,
                               const SharingTuning& sharing)
    : m_options(options), m_err(err), m_sharing(sharing), m_sink(out) {
    // The Open command is begun on the state before the writer and decoder are built over it.
    StartOpenCommand(*m_state);
    DecodeSink* decodeSink = &m_nothingKept;
    if (!options.quiet) {
        decodeSink =
            &m_writer.emplace(options.selector.value_or(OutputSelector::Csv), *m_state, m_sink,
                              /*flushEveryLine=*/true);
        m_writer->Flush();  // the CSV header before anything arrives
    }
    m_decoder.emplace(*m_state, *decodeSink);
    // With --once the client does not reconnect, so a closed connection reaches TakeStatus as
    // Closed and ends the run.
    m_receiver.Client().SetReconnect(!options.once);
    m_spoolFolder = options.sharing.spoolFolder.isEmpty()
                        ? DefaultSpoolFolder(QString::fromStdString(options.folder))
                        : options.sharing.spoolFolder;
}

bool ReceiveSession::StartSharing() {
    // Frames received live are shared only when the user asked for it and gave the station.
    const SharingCommandLine& share = m_options.sharing;
    if (!share.share || share.dryRun) {
        return true;
    }
    // m_sharing.timings lets callers shorten the uploader's delays.
    m_uploader = std::make_unique<SidsUploader>(share.settings, m_spoolFolder, m_sharing.timings);
    // Reports each spool entry's outcome as it finishes; the path given is the spool's "refused"
    // subfolder.
    QObject::connect(
        m_uploader.get(), &SidsUploader::EntryFinished,
        [this](const QString& name, SidsUploader::Outcome outcome, const QString& detail) {
            m_err << kProgram << ": "
                  << OutcomeLine(name, outcome, detail,
                                 QDir(m_spoolFolder).filePath(QStringLiteral("refused")))
                         .toStdString()
                  << '\n';
            m_err.flush();
        });
    QObject::connect(m_uploader.get(), &SidsUploader::Stopped, [this](const QString& reason) {
        m_err << kProgram << ": sharing stopped: " << ShownText(reason).toStdString() << '\n';
    });
    QString error;
    // A spool that cannot be set up makes RunReceiveCommand return 1.
    if (!m_uploader->Start(&error)) {
        m_err << kProgram << ": " << error.toStdString() << '\n';
        return false;
    }
    // The waiting count includes frames left in the spool by earlier runs.
    m_err << kProgram << ": sharing frames with "
          << share.settings.serverUrl.toDisplayString().toStdString() << " (spool "
          << QDir::toNativeSeparators(m_uploader->spool().directory()).toStdString() << ", "
          << m_uploader->waitingCount() << " waiting)\n";
    return true;
}

// Must run after StartSharing, because the page is linked to m_uploader only if the uploader
// already exists.
bool ReceiveSession::StartWebPage() {
    if (!m_options.http) {
        return true;
    }
    // The page serves the history of the capture folder.
    m_page = std::make_unique<StationWebPage>(std::vector<std::string>{m_options.folder},
                                              DefaultLimitsFile());
    // Problems with the limits file are reported but do not stop the page from starting.
    for (const std::string& problem : m_page->LimitProblems()) {
        m_err << kProgram << ": " << problem << '\n';
    }
    QString error;
    if (!m_page->Start(*m_options.http, error)) {
        m_err << kProgram << ": " << error.toStdString() << '\n';
        return false;
    }
    m_err << kProgram << ": web page at " << m_page->Url().toStdString() << '\n';
    m_err.flush();
    if (m_uploader) {
        // m_page is the context object, so the connection ends when the page is destroyed.
        QObject::connect(m_uploader.get(), &SidsUploader::EntryFinished, m_page.get(),
                         [this] { ShowStatusOnPage(); });
    }
    ShowStatusOnPage();
    return true;
}

// Without an uploader, only the connection state on the page changes, through TakeStatus.
void ReceiveSession::ShowStatusOnPage() {
    if (!m_page) {
        return;
    }
    if (m_uploader) {
        m_pageStatus.sharing = true;
        m_pageStatus.shared = m_uploader->sharedCount();
        m_pageStatus.waiting = m_uploader->waitingCount();
        m_pageStatus.refused = m_uploader->refusedCount();
        m_pageStatus.sharingText =
            SharingCountsText(m_pageStatus.shared, m_pageStatus.waiting, m_pageStatus.refused)
                .toStdString();
    }
    m_page->SetStatus(m_pageStatus);
}

void ReceiveSession::ShareFrame(const ReceivedFrame& frame) {
    const SharingCommandLine& share = m_options.sharing;
    if (!share.share) {
        return;
    }
    // Passes the timestamp record without its first character, together with the arrival time, to
    // FrameTime.
    const QDateTime time = FrameTime(frame.timestampRecord.mid(1), frame.receivedAt);
    // With a dry run there is no uploader; the request's fields are printed instead.
    if (share.dryRun) {
        m_err << kProgram << ": "
              << DryRunLine(MakeSubmission(share.settings, frame.frame, time)).toStdString()
              << '\n';
        return;
    }
    QString error;
    const char* already = nullptr;
    // m_uploader is set here, because --share without --dry-run made StartSharing create it before
    // Run. A frame the spool already knows gets a line naming its time.
    switch (m_uploader->Share(frame.frame, time, &error)) {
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
            m_err << kProgram << ": not shared: " << ShownText(error).toStdString() << '\n';
            return;
    }
    // Reached only in the three "already" cases.
    m_err << kProgram << ": " << already << ' ' << SidsTimestampText(time).toStdString() << '\n';
}

// The order for each frame is: count it, name the capture, log it, decode it, share it, refresh
// the page, then check standard output.
void ReceiveSession::TakeFrame(const ReceivedFrame& frame) {
    ++m_frames;
    // Called first, so the capture's name is printed before the first frame written into it.
    NoteCapture();
    m_err << kProgram << ": frame " << m_frames << ", " << frame.frame.size()
          << " bytes on channel " << ChannelOf(frame.command) << ", "
          << QuotedText(frame.timestampText).toStdString() << '\n';
    m_err.flush();
    m_decoder->Take(frame);
    ShareFrame(frame);
    if (m_page) {
        m_page->Refresh();  // the capture has the frame: the page shows it without waiting
        ShowStatusOnPage();
    }
    // The writer's failure is checked after every frame, but it is reported only once.
    if (m_writer && m_writer->Failed() && !m_outputFailed) {
        // The capture goes on: nothing received is lost because a reader went away.
        m_outputFailed = true;
        m_err << kProgram << ": cannot write to standard output; still recording\n";
    }
}

void ReceiveSession::TakeStatus(const ConnectionStatus& status) {
    NoteCapture();
    m_err << kProgram << ": " << ShownText(status.Text()).toStdString() << '\n';
    m_err.flush();
    m_pageStatus.state = status.Text().toStdString();
    ShowStatusOnPage();
    // Status 0 if a connection was ever made, else 1; FinishAfterSharing may hold the end until
    // the spool drains.
    if (status.state == ConnectionStatus::State::Closed) {
        FinishAfterSharing(m_receiver.Client().WasEverConnected() ? 0 : 1);
    }
}

void ReceiveSession::NoteCapture() {
    // An empty path, before any capture is open, is not reported.
    if (m_receiver.CapturePath() != m_capturePath && !m_receiver.CapturePath().isEmpty()) {
        m_capturePath = m_receiver.CapturePath();
        m_err << kProgram << ": capture " << ShownText(m_capturePath).toStdString() << '\n';
    }
}

// Later calls are ignored, so when Drained, Stopped and the timer all fire, only the first sets
// the status.
void ReceiveSession::Finish(int code) {
    if (!m_status) {
        m_status = code;
        m_loop.exit(code);
    }
}

// Ends at once when there is no uploader, when it has stopped, or when nothing is waiting.
// Otherwise the first of Drained, Stopped or the timeout ends the run. For example, 3 waiting with
// onceWait at 60000 ms prints "sending the 3 frames still waiting (at most 60 s)".
void ReceiveSession::FinishAfterSharing(int code) {
    if (!m_uploader || m_uploader->stopped() || m_uploader->waitingCount() == 0) {
        Finish(code);
        return;
    }
    m_err << kProgram << ": sending the " << m_uploader->waitingCount()
          << " frames still waiting (at most "
          << std::chrono::duration_cast<std::chrono::seconds>(m_sharing.onceWait).count()
          << " s)\n";
    QObject::connect(m_uploader.get(), &SidsUploader::Drained, [this, code] { Finish(code); });
    QObject::connect(m_uploader.get(), &SidsUploader::Stopped, [this, code] { Finish(code); });
    // The timer's context is the uploader, so it cannot fire once the uploader is destroyed.
    QTimer::singleShot(m_sharing.onceWait, m_uploader.get(), [this, code] { Finish(code); });
}

int ReceiveSession::Run() {
    // Connected before Start, so no frame or status emitted during Start is missed.
    QObject::connect(&m_receiver, &LiveReceiver::frameReceived,
                     [this](const ReceivedFrame& frame) { TakeFrame(frame); });
    QObject::connect(&m_receiver, &LiveReceiver::captureFailed, [this](const QString& message) {
        m_err << kProgram << ": " << ShownText(message).toStdString() << '\n';
        m_err.flush();
    });
    QObject::connect(&m_receiver, &LiveReceiver::statusChanged,
                     [this](const ConnectionStatus& status) { TakeStatus(status); });
    // Lives only for the duration of Run, so SIGINT and SIGTERM end the loop only while receiving.
    StopSignals stopSignals;
    QObject::connect(&stopSignals, &StopSignals::stopRequested, [this] {
        m_err << kProgram << ": stopping\n";
        Finish(0);
    });

    QString error;
    // A capture that cannot be created, or a failed start, gives status 1 without entering the
    // loop.
    if (!m_receiver.Start(QString::fromStdString(m_options.host), m_options.port,
                          QString::fromStdString(m_options.folder), error)) {
        m_err << kProgram << ": " << ShownText(error).toStdString() << '\n';
        return 1;
    }
    // If Finish already ran during Start, exec is skipped, because an exit() made before exec()
    // would not end a later exec().
    if (!m_status) {
        m_loop.exec();
    }
    // The receiver stops before the final flush and the summary, so the summary reflects the
    // finished run.
    m_receiver.Stop();
    if (m_writer) {
        m_writer->Flush();
    }
    WriteSharingSummary();
    return m_status.value_or(0);
}

void ReceiveSession::WriteSharingSummary() {
    if (!m_uploader) {
        return;
    }
    const std::string folder = QDir::toNativeSeparators(m_spoolFolder).toStdString();
    // Counts of frames shared and still waiting; the refused ones get their own line below.
    m_err << kProgram << ": "
          << SharingCountsText(m_uploader->sharedCount(), m_uploader->waitingCount()).toStdString()
          << '\n';
    if (m_uploader->waitingCount() > 0) {
        m_err << kProgram << ": the frames waiting stay in " << folder
              << " and are sent the next time sharing runs with it\n";
    }
    if (m_uploader->refusedCount() > 0) {
        m_err << kProgram << ": refused by the server: " << m_uploader->refusedCount()
              << ", kept in " << folder << QDir::separator().toLatin1() << "refused\n";
    }
}

}  // namespace

// Order: parse, help or version, session, prepare, sharing, web page, then run. Any usage error
// returns 2 before help or version is considered.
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
        out << VersionText(kProgram);
        return 0;
    }
    ReceiveSession session(options, out, err, sharing);
    if (prepare) {
        prepare(session.Receiver());
    }
    // Sharing starts before the web page because the page needs the uploader. Either one failing
    // gives status 1 before any connection is made.
    if (!session.StartSharing() || !session.StartWebPage()) {
        return 1;
    }
    return session.Run();
}

}  // namespace keldar
