/*
 * Takes the updater's two single-instance locks. Its own lock keeps a second updater from running,
 * and the planner's lock keeps the planner from running during the update. RefusedStartMessage
 * turns a refused result into the message text shown to the user.
 */
#include "UFTerminateQTP.h"

TUpdaterLocks::TResult TUpdaterLocks::Acquire(const std::string& runtimeFolder) {
    // An empty argument means the default runtime folder; both lock names are appended to the same
    // folder.
    const std::string folder = runtimeFolder.empty() ? TSingleInstanceLock::RuntimeFolder() : runtimeFolder;
    switch (own.Acquire(folder + kUpdaterName)) {
        case TSingleInstanceLock::TResult::Acquired:
            break;
        case TSingleInstanceLock::TResult::HeldByOther:
            return TResult::UpdaterRunning;
        case TSingleInstanceLock::TResult::NotAvailable:
            return TResult::NotAvailable;
    }
    // The planner lock is tried only once the own lock is held. On failure the own lock is
    // released, so a refused start holds nothing.
    switch (planner.Acquire(folder + TSingleInstanceLock::kName)) {
        case TSingleInstanceLock::TResult::Acquired:
            return TResult::Acquired;
        case TSingleInstanceLock::TResult::HeldByOther:
            own.Release();
            return TResult::PlannerRunning;
        case TSingleInstanceLock::TResult::NotAvailable:
            own.Release();
            return TResult::NotAvailable;
    }
    return TResult::NotAvailable;
}

// The locks are released in the reverse order of Acquire.
void TUpdaterLocks::Release() {
    planner.Release();
    own.Release();
}

std::string RefusedStartMessage(TUpdaterLocks::TResult result) {
    switch (result) {
        case TUpdaterLocks::TResult::UpdaterRunning:
            return "Der Update-Assisten läuft bereits!\nThe update-assistant is already running!";
        case TUpdaterLocks::TResult::PlannerRunning:
            return "Loxel läuft. Bitte beenden Sie Loxel und starten Sie Update erneut.\n"
                   "Loxel is running. Please close Loxel and restart the update assistent\n"
                   "Fermez Loxel et démarrez de nouveau l'assistent svp.";
        case TUpdaterLocks::TResult::NotAvailable:
            return "Die Sperrdatei im Laufzeitordner kann nicht angelegt werden.\n"
                   "The lock file in the runtime folder cannot be created.";
        case TUpdaterLocks::TResult::Acquired:
            break;
    }
    // Acquired gives an empty text: there is nothing to show.
    return {};
}
