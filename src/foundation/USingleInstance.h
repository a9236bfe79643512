#pragma once

#include <string>

// Keeps a second planner from running beside the first: the first process
// holds an exclusive lock on a file in the user's runtime folder for its whole
// run. The kernel drops the lock when the process ends in any way, so a crash
// never leaves a stale lock behind. The updater takes the same lock.
class TSingleInstanceLock {
  public:
    // The name shared with the updater.
    static constexpr const char* kName = "TARVIKLoxel2001a";

    TSingleInstanceLock() = default;
    ~TSingleInstanceLock();
    TSingleInstanceLock(const TSingleInstanceLock&) = delete;
    TSingleInstanceLock& operator=(const TSingleInstanceLock&) = delete;

    enum class TResult {
        Acquired,      // this process is the first instance
        HeldByOther,   // another process holds the lock
        NotAvailable,  // the lock file could not be opened (logged)
    };

    // Tries once, without waiting.
    TResult Acquire(const std::string& lockFileName);
    void Release();
    bool Held() const { return fd >= 0; }

    // $XDG_RUNTIME_DIR when it names a folder, else the temporary folder;
    // with a trailing "/".
    static std::string RuntimeFolder();
    // RuntimeFolder() + kName.
    static std::string DefaultLockFileName();
    // Where the running instance listens for file names of later starts.
    static std::string DefaultSocketName();

  private:
    int fd = -1;
};
