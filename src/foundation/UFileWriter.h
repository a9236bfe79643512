#pragma once

#include <string>
#include <string_view>

#include <sys/types.h>

// The one way the program writes a file (plans, catalogues, exports, bitmaps,
// settings, caches): the bytes go to a temporary file beside the target, are
// flushed to the disk and then renamed over the target. A failure at any step
// leaves the previous file as it was, and the caller learns the system's reason.
//
// - A symbolic link is written through: its target is replaced (and the
//   ".bak" kept beside the target), the link stays.
// - A target that exists but is not a regular file (a folder, a device, a
//   pipe) is refused and nothing is moved.
// - The new file keeps the previous file's permission bits and, where the
//   system allows, its group.
// - Temporary names always fit the system's limit of 255 bytes per name.

struct TFileWriteOptions {
    // Keep the previous version as "<name>.bak" (element files do).
    bool keepBackup = false;
};

struct TFileWriteResult {
    bool ok = false;
    // Why the write failed, in the system's words ("No space left on device").
    std::string reason;
    // The file that was actually written (the target of a link).
    std::string writtenFile;
};

TFileWriteResult WriteFileReplacing(const std::string& fileName, std::string_view bytes,
                                    const TFileWriteOptions& options = {});

// The name of the backup kept beside fileName: fileName + ".bak", shortened
// before the extension when the whole would pass the name limit.
std::string BackupFileName(const std::string& fileName);

// Longest file name (one path component) the writer creates.
inline constexpr std::size_t kMaxFileNameBytes = 255;

// Tests replace the system's write and fsync calls to provoke faults that no
// permission can (a full disk, an I/O error); nullptr restores the real ones.
using TWriteCall = ssize_t (*)(int fd, const void* data, std::size_t size);
using TSyncCall = int (*)(int fd);
void SetFileWriteCallsForTests(TWriteCall write, TSyncCall sync);
