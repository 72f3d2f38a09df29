// SPDX-License-Identifier: GPL-3.0-or-later
// `keldar-decode -o`: the output never replaces anything but its own file, and a failure
// leaves nothing behind.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include "capture_builder.h"
#include "cli_run.h"
#include "temp_capture.h"

namespace keldar::testing {
namespace {

namespace fs = std::filesystem;

Bytes Beacons(int count) {
    Bytes capture;
    for (int n = 1; n <= count; ++n) {
        Append(capture, BeaconBuilder().U16(34, static_cast<std::uint16_t>(n)).Record());
    }
    return capture;
}

std::set<std::string> NamesIn(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

TEST(OutputFile, NamesPlantedBesideTheOutputAreNeverWrittenThrough) {
    TempCapture capture(Beacons(3));
    const fs::path dir = capture.dir();
    // A capture and a link to one, each at a name a careless temporary file might take.
    const std::string captureBytes = ReadFile(capture.path());
    WriteFile(dir / "o.csv.partial", captureBytes);
    WriteFile(dir / "victim.kss", captureBytes);
    fs::create_symlink(dir / "victim.kss", dir / "p.csv.partial");

    for (const char* name : {"o.csv", "p.csv"}) {
        Result run = RunWith({"-o", (dir / name).string(), capture.path()});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(ReadFile(dir / name), RunWith({capture.path()}).out);
    }
    EXPECT_EQ(ReadFile(dir / "o.csv.partial"), captureBytes);
    EXPECT_EQ(ReadFile(dir / "victim.kss"), captureBytes);
    EXPECT_TRUE(fs::is_symlink(dir / "p.csv.partial"));
    // No temporary file is left over.
    EXPECT_EQ(NamesIn(dir), (std::set<std::string>{"capture.kss", "o.csv", "o.csv.partial", "p.csv",
                                                   "p.csv.partial", "victim.kss"}));
}

TEST(OutputFile, ALinkStaysAndTheFileItPointsToGetsTheOutput) {
    TempCapture capture(Beacons(2));
    const fs::path dir = capture.dir();
    fs::create_directory(dir / "real");
    WriteFile(dir / "real" / "table.csv", "old\n");
    fs::create_symlink(fs::path("real") / "table.csv", dir / "link.csv");

    Result run = RunWith({"-o", (dir / "link.csv").string(), capture.path()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::is_symlink(dir / "link.csv"));
    EXPECT_EQ(ReadFile(dir / "real" / "table.csv"), RunWith({capture.path()}).out);
    EXPECT_EQ(NamesIn(dir / "real"), std::set<std::string>{"table.csv"});

    // A link to a file not there yet stays, and that file is created; a loop of links is an
    // error, and stays too.
    fs::create_symlink(fs::path("real") / "new.csv", dir / "new-link.csv");
    Result created = RunWith({"-o", (dir / "new-link.csv").string(), capture.path()});
    EXPECT_EQ(created.status, 0) << created.err;
    EXPECT_TRUE(fs::is_symlink(dir / "new-link.csv"));
    EXPECT_EQ(ReadFile(dir / "real" / "new.csv"), RunWith({capture.path()}).out);
    fs::create_symlink("loop-b.csv", dir / "loop-a.csv");
    fs::create_symlink("loop-a.csv", dir / "loop-b.csv");
    Result loop = RunWith({"-o", (dir / "loop-a.csv").string(), capture.path()});
    EXPECT_EQ(loop.status, 1);
    EXPECT_NE(loop.err.find("Too many levels of symbolic links"), std::string::npos) << loop.err;
    EXPECT_TRUE(fs::is_symlink(dir / "loop-a.csv"));

    // A link to a capture is still a capture.
    fs::create_symlink(capture.path(), dir / "capture-link.csv");
    Result refused = RunWith({"-o", (dir / "capture-link.csv").string(), capture.path()});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(fs::is_symlink(dir / "capture-link.csv"));
}

TEST(OutputFile, LinkOfSomeoneElseInAStickyFolderIsNotFollowed) {
    // As the kernel protects such links: in a sticky folder anyone may write to, a link is
    // followed only by its owner, or when the folder's owner owns it too.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can give a link to someone else";
    }
    TempCapture capture(Beacons(1));
    const fs::path dir = capture.dir();
    const fs::path shared = dir / "shared";
    fs::create_directory(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    WriteFile(dir / "victim.txt", "keep me\n");
    const uid_t someoneElse = 4242;
    for (const char* name : {"existing.csv", "dangling.csv"}) {
        const fs::path link = shared / name;
        fs::create_symlink(
            name == std::string_view("existing.csv") ? dir / "victim.txt" : dir / "new.csv", link);
        ASSERT_EQ(::lchown(link.c_str(), someoneElse, someoneElse), 0);
        Result run = RunWith({"-o", link.string(), capture.path()});
        EXPECT_EQ(run.status, 1) << name;
        EXPECT_NE(run.err.find("a link of someone else in a sticky folder"), std::string::npos)
            << run.err;
        EXPECT_TRUE(fs::is_symlink(link));
    }
    EXPECT_EQ(ReadFile(dir / "victim.txt"), "keep me\n");
    EXPECT_FALSE(fs::exists(dir / "new.csv"));

    // The folder's owner's links, and one's own, are followed as before.
    const fs::path own = shared / "own.csv";
    fs::create_symlink(dir / "victim.txt", own);
    Result run = RunWith({"-o", own.string(), capture.path()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFile(dir / "victim.txt"), RunWith({capture.path()}).out);
}

// A device of the null kind to write into. Run as root, a fault here would replace the device
// itself, so root gets a copy of /dev/null in the test's directory; anyone else cannot
// replace /dev/null and gets that.
fs::path NullDevice(const fs::path& dir) {
    if (::geteuid() != 0) {
        return "/dev/null";
    }
    fs::path copy = dir / "null";
    if (::mknod(copy.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0) {
        return {};
    }
    const int fd = ::open(copy.c_str(), O_WRONLY);  // fails where devices are not allowed
    if (fd < 0) {
        return {};
    }
    ::close(fd);
    return copy;
}

TEST(OutputFile, DevicesAndFifosAreWrittenIntoNotReplaced) {
    TempCapture capture(Beacons(2));
    if (const fs::path null = NullDevice(capture.dir()); !null.empty()) {
        Result run = RunWith({"-o", null.string(), capture.path()});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(fs::is_character_file(null));
    }

    const fs::path fifo = capture.dir() / "out.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] {
        int fd = ::open(fifo.c_str(), O_RDONLY);
        char block[4096];
        for (ssize_t n; fd >= 0 && (n = ::read(fd, block, sizeof block)) > 0;) {
            received.append(block, static_cast<std::size_t>(n));
        }
        ::close(fd);
    });
    Result run = RunWith({"--beacon-log", "-o", fifo.string(), capture.path()});
    // Should the command not have opened the FIFO, the reader is let go by a writer of nothing.
    int unblock = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (unblock >= 0) {
        ::close(unblock);
    }
    reader.join();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(received, "KLD1-1 | 272\nKLD1-1 | 272\n");
    EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST(OutputFile, NamesNearTheFileSystemsLimit) {
    TempCapture capture(Beacons(1));
    // A name the file system takes must work, however long the temporary file's would be.
    const fs::path longest = capture.dir() / (std::string(250, 'n') + ".csv");
    Result run = RunWith({"-o", longest.string(), capture.path()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFile(longest), RunWith({capture.path()}).out);

    const fs::path tooLong = capture.dir() / (std::string(260, 'n') + ".csv");
    Result refused = RunWith({"-o", tooLong.string(), capture.path()});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find(tooLong.string() + ": File name too long"), std::string::npos)
        << refused.err;
    EXPECT_EQ(NamesIn(capture.dir()).size(), 2u);
}

TEST(OutputFile, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
    TempCapture capture(Beacons(2000));  // well over one block of CSV
    const fs::path output = capture.dir() / "table.csv";
    WriteFile(output, "old\n");

    // The file size limit makes every write past 100 kB fail with EFBIG.
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto* previous = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 100000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    Result run = RunWith({"-o", output.string(), capture.path()});
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, previous);

    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("File too large"), std::string::npos) << run.err;
    EXPECT_EQ(ReadFile(output), "old\n");
    EXPECT_EQ(NamesIn(capture.dir()), (std::set<std::string>{"capture.kss", "table.csv"}));
}

TEST(OutputFile, AReplacedFileKeepsItsPermissionsAndANewOneFollowsTheUmask) {
    TempCapture capture(Beacons(1));
    const fs::path output = capture.dir() / "table.csv";
    WriteFile(output, "old\n");
    fs::permissions(output, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    Result run = RunWith({"-o", output.string(), capture.path()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(fs::status(output).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    const mode_t saved = ::umask(027);
    Result fresh = RunWith({"-o", (capture.dir() / "new.csv").string(), capture.path()});
    ::umask(saved);
    EXPECT_EQ(fresh.status, 0) << fresh.err;
    EXPECT_EQ(fs::status(capture.dir() / "new.csv").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(OutputFile, TheTemporaryFileIsPrivateAndGoesWhenTheProgramIsEnded) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGPIPE, SIGUSR1}) {
        TempCapture capture(Beacons(1));
        const fs::path dir = capture.dir();
        // A capture that is a FIFO without a writer holds the program after it has opened its
        // output, until the FIFO is opened for writing.
        const fs::path fifo = dir / "live.kss";
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        const fs::path output = dir / "table.csv";
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::execl(KELDAR_DECODE, KELDAR_DECODE, "-o", output.c_str(), fifo.c_str(), nullptr);
            ::_exit(127);
        }
        // Up to 5 s for the temporary file to appear.
        fs::path temporary;
        for (int i = 0; i < 500 && temporary.empty(); ++i) {
            for (const std::string& name : NamesIn(dir)) {
                if (name.ends_with(".tmp")) {
                    temporary = dir / name;
                }
            }
            if (temporary.empty()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        ASSERT_FALSE(temporary.empty()) << strsignal(signal);
        // Nobody else may read a half-written table.
        EXPECT_EQ(fs::status(temporary).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
        ::kill(child, signal);
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << strsignal(signal);
        EXPECT_EQ(NamesIn(dir), (std::set<std::string>{"capture.kss", "live.kss"}))
            << strsignal(signal);
    }
}

TEST(OutputFile, TheFileSizeLimitIsAWriteFault) {
    TempCapture capture(Beacons(2000));  // well over one block of CSV
    const fs::path output = capture.dir() / "table.csv";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The program as it is started, with the signal's default action: ending it.
        ::signal(SIGXFSZ, SIG_DFL);
        struct rlimit small {};
        ::getrlimit(RLIMIT_FSIZE, &small);
        small.rlim_cur = 100000;
        ::setrlimit(RLIMIT_FSIZE, &small);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDERR_FILENO);
        ::execl(KELDAR_DECODE, KELDAR_DECODE, "-o", output.c_str(), capture.path().c_str(),
                nullptr);
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_EQ(NamesIn(capture.dir()), std::set<std::string>{"capture.kss"});
}

}  // namespace
}  // namespace keldar::testing
