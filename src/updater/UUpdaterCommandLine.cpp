/*
 * Parses the updater's arguments, starts a session (locks, settings, language) and runs the
 * headless commands. RunHeadlessUpdater drives a TUpdateAssistant through a view that writes to
 * streams: it searches, polls until the fetches end, prints the offers and, for --install-all,
 * installs them. It then turns the outcome into an exit code.
 */
#include "UUpdaterCommandLine.h"

#include <ostream>

#include "UHelper.h"
#include "ULoxelLog.h"
#include "USettings.h"
#include "UTransAssi.h"
#include "UUpdate.h"

namespace {

// How long one wait for data of the running request may take; the request's
// own time-outs end it.
constexpr int kPollMs = 200;

// The headless assistant writes its log to the output; the command itself is
// the user's consent to replace files.
class THeadlessView : public TUpdateAssistantView {
  public:
    // Every overwrite question is printed and answered yes. The view calls that are not overridden
    // here do nothing.
    THeadlessView(std::ostream& output, std::ostream& errors) : out(output), err(errors) {}

    void ShowBanner(const std::string& text) override { out << text << '\n'; }
    void AddLogLine(const std::string& line) override { out << line << '\n'; }
    void ShowErrorDialog() override {
        err << TranslateDef("[ErrorsOccurred]", "Es sind Fehler aufgetreten") << '\n';
    }
    void ShowSuccess(const std::string& text) override { out << text << '\n'; }
    bool ConfirmOverwrite(const std::string& question) override {
        out << question << " " << TranslateDef("[Yes]", "Ja") << '\n';
        return true;
    }

  private:
    std::ostream& out;
    std::ostream& err;
};

// Passing the same state twice waits on that one state.
void RunWhile(TUpdateAssistant& assistant, int state1, int state2) {
    while (assistant.State() == state1 || assistant.State() == state2) {
        assistant.Tick(kPollMs);
    }
}

// Program entries are tested for being newer the way IsChosen tests them, so every program entry
// that --install-all would fetch is printed.
void PrintOffers(const TUpdateAssistant& assistant, std::ostream& out) {
    if (assistant.UpToDate()) {
        out << TranslateDef("[UpToDate]", "Ihr LOXEL ist auf dem neusten Stand!") << '\n';
        return;
    }
    const auto print = [&out](const TUpdateInfo& info) {
        out << info.kind << '\t' << info.description << '\t' << info.targetName << '\t' << info.version
            << '\t' << info.downloadName << '\n';
    };
    if (assistant.ProgramOffered()) {
        for (const TUpdateInfo& info : assistant.List().updates) {
            if (SameTextAscii(info.kind, "program") &&
                IsNewerVersion(info.version, assistant.Installed().Contains(info.targetName),
                               assistant.Installed().VersionOf(info.targetName))) {
                print(info);
            }
        }
    }
    for (const TDataOffer& offer : assistant.DataOffers()) {
        print(assistant.List().updates[offer.update]);
    }
}

}  // namespace

// A second mode switch is invalid, even one that repeats the first. The word after --url or
// --program-folder is taken as its value even when it starts with "--".
TUpdaterArguments ParseUpdaterArguments(const std::vector<std::string>& arguments) {
    TUpdaterArguments result;
    const auto invalid = [&result](const std::string& why) {
        result.mode = TUpdaterArguments::TMode::Invalid;
        result.error = why;
        return result;
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (argument == "--check" || argument == "--install-all") {
            if (result.mode != TUpdaterArguments::TMode::Window) {
                return invalid("only one of --check and --install-all");
            }
            result.mode = argument == "--check" ? TUpdaterArguments::TMode::Check
                                                : TUpdaterArguments::TMode::InstallAll;
        } else if (argument == "--url" || argument == "--program-folder") {
            if (!hasValue) {
                return invalid(argument + " needs a value");
            }
            (argument == "--url" ? result.url : result.programFolder) = arguments[++i];
        } else if (argument == "--help" || argument == "-h") {
            // Help ends the parsing at once, so the arguments after it are not checked.
            result.mode = TUpdaterArguments::TMode::Help;
            return result;
        } else if (IsDevSwitch(argument)) {
            result.dev = true;
        } else {
            return invalid("unknown argument: " + argument);
        }
    }
    return result;
}

std::string UpdaterUsage() {
    return "usage: updater [--check | --install-all] [--url URL] [--program-folder DIR]\n"
           "  (no command)   the update assistant's window\n"
           "  --check        print the updates the server offers and exit\n"
           "  --install-all  install every offered update without a window\n"
           "  --url URL      the update server for this run instead of Update.URL\n"
           "  --program-folder DIR  the installation to update\n"
           "exit codes: 0 done, 1 a request or update failed, 2 usage, 3 the planner or\n"
           "another updater is running\n";
}

TUpdaterSession::~TUpdaterSession() {
    End();
}

// The locks are taken before the settings are read. started is set only after the settings have
// loaded, so End writes back only settings that were read. On a settings failure the locks are
// released and message stays unchanged.
int TUpdaterSession::Begin(const TUpdaterArguments& arguments, std::string& message) {
    if (AppLog.Count() == 0) {
        AppLog.Add("Loxel update assistant started.");
    }
    SetDevSwitch(arguments.dev);
    const TUpdaterLocks::TResult locked = locks.Acquire();
    if (locked != TUpdaterLocks::TResult::Acquired) {
        message = RefusedStartMessage(locked);
        return ecRefused;
    }
    if (!arguments.programFolder.empty()) {
        SetProgramFolderOverride(arguments.programFolder);
    }
    if (!LoadSettings()) {
        locks.Release();
        return ecFailed;
    }
    started = true;
    LoadUpdaterLanguage();
    return ecOk;
}

// Clearing started lets the destructor call End after an explicit End without saving twice.
void TUpdaterSession::End() {
    if (started) {
        started = false;
        SaveSettings();
    }
    locks.Release();
}

// The part of a LanguageList entry before "=" must equal the wanted name exactly, case included;
// the first match is loaded. Without a match the current language stays.
void LoadUpdaterLanguage() {
    TTranslator& translator = GlobalTranslator();
    translator.ScanForLanguages(GetProgramFolder());
    const std::string wanted = LocalRegistry->GetStringValueDef("Basic.Language", "Deutsch");
    for (const std::string& entry : translator.LanguageList) {
        const std::size_t equals = entry.find('=');
        if (equals == std::string::npos || entry.compare(0, equals, wanted) != 0) {
            continue;
        }
        try {
            translator.LoadLanguage(entry.substr(equals + 1));
        } catch (const ELanguageFileError& error) {
            AppLog.Add("Language " + wanted + " not loaded: " + error.what());
        }
        return;
    }
}

// Start runs before SetUpdateURL, because Start reads the address from the settings. Every offer
// starts checked, so --install-all installs all of them. The download loop ends when
// FinishInstallation enters stAwaitSelection.
int RunHeadlessUpdater(const TUpdaterArguments& arguments, std::ostream& out, std::ostream& err) {
    THeadlessView view(out, err);
    TUpdateAssistant assistant(view);
    assistant.Start();
    if (!arguments.url.empty()) {
        assistant.SetUpdateURL(arguments.url);
    }
    assistant.Search();
    RunWhile(assistant, stFetchConfig, stFetchList);
    if (assistant.State() != stAwaitSelection) {
        return ecFailed;
    }
    PrintOffers(assistant, out);
    if (arguments.mode == TUpdaterArguments::TMode::Check || assistant.UpToDate()) {
        return ecOk;
    }
    assistant.InstallSelection();
    RunWhile(assistant, stDownloading, stDownloading);
    return assistant.FailedCount() == 0 ? ecOk : ecFailed;
}
