/*
 * Implements the single-instance lock with flock on a file in the runtime folder. Acquire opens or
 * creates the file and tries an exclusive lock without waiting; it keeps the descriptor in fd only
 * on success. Release unlocks and closes it, and the destructor calls Release, so the lock lasts
 * as long as the object. The static helpers build the lock and socket paths from the same runtime
 * folder, so every process that uses them agrees on both paths.
 */
#include "USingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "UHelper.h"
#include "ULoxelLog.h"

TSingleInstanceLock::~TSingleInstanceLock() {
    Release();
}

TSingleInstanceLock::TResult TSingleInstanceLock::Acquire(const std::string& lockFileName) {
    // Any lock this object already holds is dropped first, so a second Acquire never leaks the
    // earlier descriptor.
    Release();
    const int handle = ::open(lockFileName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (handle < 0) {
        AppLog.Add("Cannot open the instance lock " + lockFileName + ": " + std::strerror(errno));
        return TResult::NotAvailable;
    }
    if (::flock(handle, LOCK_EX | LOCK_NB) != 0) {
        // errno is saved before close, because close may overwrite it.
        const int reason = errno;
        ::close(handle);
        if (reason == EWOULDBLOCK) {
            return TResult::HeldByOther;
        }
        AppLog.Add("Cannot lock " + lockFileName + ": " + std::strerror(reason));
        return TResult::NotAvailable;
    }
    fd = handle;
    return TResult::Acquired;
}

void TSingleInstanceLock::Release() {
    if (fd >= 0) {
        ::flock(fd, LOCK_UN);
        ::close(fd);
        // Resetting fd to -1 makes a repeated Release, and the one in the destructor, do nothing.
        fd = -1;
    }
}

std::string TSingleInstanceLock::RuntimeFolder() {
    std::error_code ec;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime != '\0') {
        if (std::filesystem::is_directory(runtime, ec)) {
            return IncludeTrailingPathDelimiter(runtime);
        }
    }
    const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    return IncludeTrailingPathDelimiter(ec ? std::string("/tmp") : temp.string());
}

std::string TSingleInstanceLock::DefaultLockFileName() {
    return RuntimeFolder() + kName;
}

std::string TSingleInstanceLock::DefaultSocketName() {
    return RuntimeFolder() + kName + ".socket";
}
