#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "UFTerminateQTP.h"

// The updater's command line and the start that the window and the headless
// commands share.
//
//   updater                          the assistant's window
//   updater --check [--url URL]      prints what would be offered
//   updater --install-all [--url URL]
//                                    installs every offered update
//   --program-folder DIR             the installation to update (default:
//                                    the folder of the program)
struct TUpdaterArguments {
    enum class TMode { Window, Check, InstallAll, Help, Invalid };
    TMode mode = TMode::Window;
    std::string url;
    std::string programFolder;
    std::string error;  // for Invalid
    bool dev = false;
};

TUpdaterArguments ParseUpdaterArguments(const std::vector<std::string>& arguments);
std::string UpdaterUsage();

// Exit codes of the headless commands.
enum TUpdaterExitCode : int {
    ecOk = 0,
    ecFailed = 1,  // a request or an update failed; the settings folder is missing
    ecUsage = 2,
    ecRefused = 3,  // the planner or another updater runs
};

// Locks, settings and language, in the order the updater starts; End writes
// the settings back and releases the locks.
class TUpdaterSession {
  public:
    ~TUpdaterSession();
    // ecOk, or the exit code to end with; message then says why (empty when
    // the settings error box was already shown).
    int Begin(const TUpdaterArguments& arguments, std::string& message);
    void End();

  private:
    TUpdaterLocks locks;
    bool started = false;
};

// Loads the language "Basic.Language" names, when a file of the program
// folder offers it.
void LoadUpdaterLanguage();

// Runs --check or --install-all after Begin; prints to out, errors to err.
int RunHeadlessUpdater(const TUpdaterArguments& arguments, std::ostream& out, std::ostream& err);
