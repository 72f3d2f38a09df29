// SPDX-License-Identifier: GPL-3.0-or-later
#include "output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <utility>

namespace keldar {

namespace {

std::string Reason(int error) {
    return std::strerror(error);
}

std::string DirectoryOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The longest file name the directory's file system takes.
std::size_t NameMaximum(const std::string& directory) {
    long maximum = ::pathconf(directory.c_str(), _PC_NAME_MAX);
    return maximum > 0 ? static_cast<std::size_t>(maximum) : 255;
}

// `name` cut to at most `length` bytes, not inside a UTF-8 character.
std::string CutName(const std::string& name, std::size_t length) {
    if (name.size() <= length) {
        return name;
    }
    while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80) {
        --length;
    }
    return name.substr(0, length);
}

std::string RandomSuffix(std::mt19937_64& random) {
    constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string suffix(10, ' ');
    for (char& c : suffix) {
        c = kLetters[random() % (sizeof kLetters - 1)];
    }
    return suffix;
}

// The temporary file being written, for the signal handler: a fixed buffer it may read.
char g_signalTemporary[PATH_MAX + 1];
volatile sig_atomic_t g_signalTemporarySet = 0;

void NoteTemporary(const std::string& path) {
    g_signalTemporarySet = 0;
    if (!path.empty() && path.size() <= PATH_MAX) {
        std::memcpy(g_signalTemporary, path.c_str(), path.size() + 1);
        g_signalTemporarySet = 1;
    }
}

extern "C" void RemoveTemporaryAndEnd(int signal) {
    if (g_signalTemporarySet != 0) {
        ::unlink(g_signalTemporary);
    }
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// The mode a new file gets: everything the umask allows of rw-rw-rw-. The umask is read from
// the kernel's account of the process, since setting it to learn it would race other threads.
mode_t NewFileMode() {
    mode_t mask = 022;
    if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, status) != nullptr) {
            unsigned value = 0;
            if (std::sscanf(line, "Umask: %o", &value) == 1) {
                mask = static_cast<mode_t>(value);
                break;
            }
        }
        std::fclose(status);
    }
    return 0666 & ~mask;
}

// Whether the kernel would follow the link `path` (with `status` from lstat) for this process:
// in a sticky folder that anyone may write to (such as /tmp), only the link's owner follows it,
// or anyone when the folder's owner owns the link too. The links of the output are followed
// here, not by the kernel, so its protection is applied here.
bool MayFollowLink(const std::string& path, const struct stat& status) {
    struct stat folder {};
    if (::stat(DirectoryOf(path).c_str(), &folder) != 0) {
        return false;
    }
    const bool stickyAndShared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return !stickyAndShared || status.st_uid == ::geteuid() || status.st_uid == folder.st_uid;
}

constexpr const char* kForeignLink = "a link of someone else in a sticky folder; not followed";

// The file a chain of symbolic links ends at, so that the links stay: the file itself when it
// is there, the file to create when it is not yet. False, with `reason` set, for a loop, an
// unreadable link, or a link the kernel would not follow.
bool FollowLinks(std::string& path, std::string& reason) {
    for (int hop = 0; hop < 40; ++hop) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0) {
            if (errno == ENOENT) {
                return true;
            }
            reason = Reason(errno);
            return false;
        }
        if (!S_ISLNK(status.st_mode)) {
            return true;
        }
        if (!MayFollowLink(path, status)) {
            reason = kForeignLink;
            return false;
        }
        char target[PATH_MAX];
        const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
        if (length < 0 || static_cast<std::size_t>(length) >= sizeof target) {
            reason = Reason(length < 0 ? errno : ENAMETOOLONG);
            return false;
        }
        std::string next(target, static_cast<std::size_t>(length));
        if (next.empty() || next.front() != '/') {
            next.insert(0, DirectoryOf(path) + '/');
        }
        path = std::move(next);
    }
    reason = Reason(ELOOP);
    return false;
}

}  // namespace

void RemoveTemporaryFileOnSignals() {
    // Every signal that ends a program by default and can come from outside it.
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2,
                       SIGXCPU, SIGVTALRM, SIGPROF}) {
        struct sigaction action {};
        action.sa_handler = RemoveTemporaryAndEnd;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
    // Past the file size limit a write then fails with "File too large", reported like any
    // other write fault, instead of ending the program.
    ::signal(SIGXFSZ, SIG_IGN);
}

OutputFile::~OutputFile() {
    Discard();
}

bool OutputFile::Open(const std::string& path, std::string& error, CaptureFileKinds kinds) {
    Discard();
    m_target = path;
    m_writeErrno = 0;
    switch (ResolveTarget(path, error, kinds)) {
        case Target::Unusable:
            return false;
        case Target::WrittenInto:
            return true;
        case Target::Replaced:
            break;
    }
    return CreateTemporary(path, error);
}

OutputFile::Target OutputFile::ResolveTarget(const std::string& path, std::string& error,
                                             CaptureFileKinds kinds) {
    struct stat link {};
    if (::lstat(path.c_str(), &link) == 0) {
        struct stat target {};
        const bool reachable = ::stat(path.c_str(), &target) == 0;
        if (reachable && S_ISDIR(target.st_mode)) {
            error = path + ": " + Reason(EISDIR);
            return Target::Unusable;
        }
        if (reachable && !S_ISREG(target.st_mode)) {
            if (kinds == CaptureFileKinds::RegularOnly) {
                error = path + ": not a regular file";
                return Target::Unusable;
            }
            // A FIFO or a device is written into as it is; nothing is created or replaced.
            m_fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
            if (m_fd < 0) {
                error = path + ": " + Reason(errno);
                return Target::Unusable;
            }
            struct stat opened {};
            if (::fstat(m_fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
                return Target::WrittenInto;
            }
            // Replaced by a regular file in the meantime: that one is replaced as a whole.
            ::close(m_fd);
            m_fd = -1;
        } else if (S_ISLNK(link.st_mode) && (reachable || errno == ENOENT)) {
            // The link stays; the regular file it points to is the one replaced, or the file
            // it names is created when it is not there yet. A loop is an error.
            std::string reason;
            if (!FollowLinks(m_target, reason)) {
                error = path + ": " + reason;
                return Target::Unusable;
            }
        } else if (!reachable) {
            error = path + ": " + Reason(errno);
            return Target::Unusable;
        }
    } else if (errno != ENOENT) {
        error = path + ": " + Reason(errno);
        return Target::Unusable;
    }
    return Target::Replaced;
}

bool OutputFile::CreateTemporary(const std::string& path, std::string& error) {
    const std::string directory = DirectoryOf(m_target);
    const std::string name = NameOf(m_target);
    const std::size_t nameMaximum = NameMaximum(directory);
    if (name.size() > nameMaximum) {
        error = path + ": " + Reason(ENAMETOOLONG);
        return false;
    }
    // ".NAME.XXXXXXXXXX.tmp", with NAME cut so the whole fits where NAME itself fits.
    constexpr std::size_t kDecoration = 1 + 1 + 10 + 4;
    const std::string stem =
        CutName(name, nameMaximum > kDecoration ? nameMaximum - kDecoration : 0);
    const std::string prefix = (directory == "/" ? "" : directory) + "/." + stem + ".";

    std::mt19937_64 random(std::random_device{}() ^ static_cast<std::uint64_t>(::getpid()));
    int lastError = EEXIST;
    for (int attempt = 0; attempt < 100 && lastError == EEXIST; ++attempt) {
        std::string candidate = prefix + RandomSuffix(random) + ".tmp";
        // Readable by its owner alone until it is complete and takes its final mode.
        m_fd =
            ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (m_fd >= 0) {
            m_temporary = candidate;
            NoteTemporary(m_temporary);
            break;
        }
        lastError = errno;
    }
    if (m_fd < 0) {
        error = "cannot create a temporary file in " + directory + ": " + Reason(lastError);
        return false;
    }
    return true;
}

bool OutputFile::Write(std::string_view bytes) {
    if (m_fd < 0 || m_writeErrno != 0) {
        return false;
    }
    while (!bytes.empty()) {
        ssize_t written = ::write(m_fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            m_writeErrno = errno;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool OutputFile::Commit(std::string& error) {
    if (m_fd < 0) {
        error = m_target + ": not open";
        return false;
    }
    int failure = m_writeErrno;
    if (failure == 0 && !m_temporary.empty()) {
        // A file that is replaced keeps its permissions; a new one gets what the umask allows.
        struct stat existing {};
        const mode_t mode = ::stat(m_target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)
                                ? existing.st_mode & 07777
                                : NewFileMode();
        // Some file systems keep no modes and refuse; the file then stays its owner's alone.
        ::fchmod(m_fd, mode);
    }
    if (::close(m_fd) != 0 && failure == 0) {
        failure = errno;
    }
    m_fd = -1;
    if (failure == 0 && !m_temporary.empty() &&
        std::rename(m_temporary.c_str(), m_target.c_str()) != 0) {
        failure = errno;
    }
    if (failure != 0) {
        error = m_target + ": " + Reason(failure);
        Discard();
        return false;
    }
    m_temporary.clear();
    NoteTemporary({});
    return true;
}

void OutputFile::Discard() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.empty()) {
        NoteTemporary({});
        ::unlink(m_temporary.c_str());
        m_temporary.clear();
    }
}

}  // namespace keldar
