#pragma once

#include <string>

#include "UObject.h"
#include "USingleInstance.h"

// The updater never runs beside the planner or beside a second updater. At its
// start it takes its own instance lock and then the planner's, and keeps both
// until it ends, so a planner started meanwhile finds its lock taken and ends
// without a window.
class TUpdaterLocks : public TObject {
  public:
    static constexpr const char* kUpdaterName = "TARVIKLoxelUpd2001";

    enum class TResult {
        Acquired,
        UpdaterRunning,
        PlannerRunning,
        // A lock file could not be opened: without the lock nothing keeps a
        // planner from starting while files are replaced, so the updater does
        // not run.
        NotAvailable,
    };

    // Files in runtimeFolder (with a trailing "/"); empty takes the folder
    // the planner uses.
    TResult Acquire(const std::string& runtimeFolder = {});
    void Release();

  private:
    TSingleInstanceLock own;
    TSingleInstanceLock planner;
};

// The messages of a refused start, in the languages the user may read; the
// language file is not loaded yet when they are shown.
std::string RefusedStartMessage(TUpdaterLocks::TResult result);
