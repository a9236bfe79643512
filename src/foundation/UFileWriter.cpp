#include "UFileWriter.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TWriteCall injectedWrite = nullptr;
TSyncCall injectedSync = nullptr;

// Links are followed at most this often, as the system itself does.
constexpr int kMaxLinkHops = 40;
// The temporary name keeps this much of the target's name, so that a user
// who finds a left-over file after a crash can tell what it belonged to.
constexpr std::size_t kTemporaryStemBytes = 200;
constexpr std::string_view kBackupSuffix = ".bak";

ssize_t WriteCall(int fd, const void* data, std::size_t size) {
    return injectedWrite != nullptr ? injectedWrite(fd, data, size) : ::write(fd, data, size);
}

int SyncCall(int fd) {
    return injectedSync != nullptr ? injectedSync(fd) : ::fsync(fd);
}

std::string SystemReason(int error) {
    return std::strerror(error);
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// At most maxBytes of text, never ending inside a UTF-8 sequence.
std::string_view ShortenedName(std::string_view name, std::size_t maxBytes) {
    if (name.size() <= maxBytes)
        return name;
    std::size_t cut = maxBytes;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    return name.substr(0, cut);
}

struct TTarget {
    std::string path;
    std::optional<struct stat> existing;  // the previous file, when there is one
};

// Follows symbolic links to the file that is really written. Fails for
// anything that exists and is not a regular file, and for link loops.
bool ResolveTarget(const std::string& fileName, TTarget& target, std::string& reason) {
    std::string path = fileName;
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) {
            if (errno != ENOENT) {
                reason = SystemReason(errno);
                return false;
            }
            target.path = path;  // a new file (or the missing target of a link)
            return true;
        }
        if (S_ISLNK(info.st_mode)) {
            std::string link(PATH_MAX, '\0');
            const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
            if (n < 0) {
                reason = SystemReason(errno);
                return false;
            }
            link.resize(static_cast<std::size_t>(n));
            path = !link.empty() && link[0] == '/' ? link : FolderOf(path) + "/" + link;
            continue;
        }
        if (!S_ISREG(info.st_mode)) {
            reason = S_ISDIR(info.st_mode) ? "is a folder" : "is not a regular file";
            return false;
        }
        target.path = path;
        target.existing = info;
        return true;
    }
    reason = SystemReason(ELOOP);
    return false;
}

// Creates a new file beside the target under a name that fits the limit.
int CreateTemporary(const TTarget& target, std::string& temporary, std::string& reason) {
    const std::string folder = FolderOf(target.path);
    const std::string stem(ShortenedName(NameOf(target.path), kTemporaryStemBytes));
    // Until the content is complete only the owner may see it.
    const mode_t mode = target.existing ? 0600 : 0666;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = folder + "/.~" + stem + "." + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0)
            return fd;
        if (errno != EEXIST) {
            reason = SystemReason(errno);
            return -1;
        }
    }
    reason = SystemReason(EEXIST);
    return -1;
}

bool WriteAll(int fd, std::string_view bytes, std::string& reason) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = WriteCall(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            reason = SystemReason(n < 0 ? errno : EIO);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Gives the new file the previous one's permissions and owner. Only root may
// give a file away; anyone else keeps the group where allowed (a member of
// that group) and the file is the writer's.
void TakeOverAttributes(int fd, const TTarget& target) {
    if (!target.existing)
        return;
    const struct stat& previous = *target.existing;
    if (::fchown(fd, previous.st_uid, previous.st_gid) != 0 &&
        ::fchown(fd, static_cast<uid_t>(-1), previous.st_gid) != 0) {
        // Not a member of that group: the file gets the writer's group.
    }
    if (::fchmod(fd, previous.st_mode & 07777) != 0) {
        // A file system without permissions (vfat): nothing to keep.
    }
}

bool FillTemporary(int fd, std::string_view bytes, const TTarget& target, std::string& reason) {
    bool ok = WriteAll(fd, bytes, reason);
    if (ok && SyncCall(fd) != 0) {
        reason = SystemReason(errno);
        ok = false;
    }
    if (ok)
        TakeOverAttributes(fd, target);
    if (::close(fd) != 0 && ok) {
        reason = SystemReason(errno);
        ok = false;
    }
    return ok;
}

// The previous version becomes the backup. A hard link keeps the target in
// place until the rename replaces it; where links are not supported the
// target is renamed, as older versions did.
bool KeepBackup(const std::string& path, bool& movedAway, std::string& reason) {
    const std::string backup = BackupFileName(path);
    if (::unlink(backup.c_str()) != 0 && errno != ENOENT) {
        reason = "cannot replace " + backup + ": " + SystemReason(errno);
        return false;
    }
    if (::link(path.c_str(), backup.c_str()) == 0)
        return true;
    if (::rename(path.c_str(), backup.c_str()) != 0) {
        reason = "cannot keep " + backup + ": " + SystemReason(errno);
        return false;
    }
    movedAway = true;
    return true;
}

void SyncFolder(const std::string& path) {
    const int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

std::string BackupFileName(const std::string& fileName) {
    const std::string name = NameOf(fileName);
    const std::string folderPart = fileName.substr(0, fileName.size() - name.size());
    return folderPart + std::string(ShortenedName(name, kMaxFileNameBytes - kBackupSuffix.size())) +
           std::string(kBackupSuffix);
}

TFileWriteResult WriteFileReplacing(const std::string& fileName, std::string_view bytes,
                                    const TFileWriteOptions& options) {
    TFileWriteResult result;
    TTarget target;
    if (!ResolveTarget(fileName, target, result.reason))
        return result;
    result.writtenFile = target.path;
    std::string temporary;
    const int fd = CreateTemporary(target, temporary, result.reason);
    if (fd < 0)
        return result;
    if (!FillTemporary(fd, bytes, target, result.reason)) {
        ::unlink(temporary.c_str());
        return result;
    }
    bool movedAway = false;
    if (options.keepBackup && target.existing && !KeepBackup(target.path, movedAway, result.reason)) {
        ::unlink(temporary.c_str());
        return result;
    }
    if (::rename(temporary.c_str(), target.path.c_str()) != 0) {
        result.reason = SystemReason(errno);
        ::unlink(temporary.c_str());
        if (movedAway)
            ::rename(BackupFileName(target.path).c_str(), target.path.c_str());
        return result;
    }
    SyncFolder(target.path);
    result.ok = true;
    return result;
}

void SetFileWriteCallsForTests(TWriteCall write, TSyncCall sync) {
    injectedWrite = write;
    injectedSync = sync;
}
