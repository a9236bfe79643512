#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "UHTTPGetter.h"
#include "UInstaller.h"
#include "UObject.h"
#include "UUpdateList.h"
#include "UVersionFile.h"

// States of the update assistant; the numbers are those of its status texts.
enum TAssistState : int {
    stIdle = 0,            // waiting for "Nach Neuigkeiten suchen"
    stFetchConfig = 1,     // fetching the server configuration
    stFetchList = 3,       // fetching the update list
    stAwaitSelection = 4,  // the user chooses what to install
    stDownloading = 5,     // fetching and installing one update after another
};

// What the assistant shows. The window implements it; the command line and the
// tests have their own. Every call comes from the thread that drives Tick.
class TUpdateAssistantView {
  public:
    virtual ~TUpdateAssistantView() = default;
    virtual void StateEntered(int /*state*/, const std::string& /*statusText*/) {}
    virtual void ShowBanner(const std::string& /*text*/) {}
    virtual void AddLogLine(const std::string& /*line*/) {}
    virtual void ShowProgress(std::int64_t /*received*/, std::int64_t /*total*/) {}
    virtual void ShowNetState(const std::string& /*text*/) {}
    // The offers, links, news or the up-to-date panel changed.
    virtual void OffersChanged() {}
    // "Es sind Fehler aufgetreten" with the way to the proxy settings.
    virtual void ShowErrorDialog() {}
    virtual void ShowSuccess(const std::string& /*text*/) {}
    // question: the target path followed by the overwrite question.
    virtual bool ConfirmOverwrite(const std::string& question) = 0;
    virtual void OpenURL(const std::string& /*url*/) {}
    virtual void CloseWindow() {}
};

// One offered data update: the index of the update in the list and whether it
// is checked.
struct TDataOffer {
    std::size_t update = 0;
    bool checked = true;
};

// The update assistant without its window: fetches the server configuration
// and the update list, offers what is newer than "version.dat" says, and
// installs the chosen updates into the program folder. Requests run while
// Tick is called; their ends arrive as events that the current state decides
// on, so a late answer in a state that does not expect it is ignored.
class TUpdateAssistant : public TObject {
  public:
    explicit TUpdateAssistant(TUpdateAssistantView& view);
    ~TUpdateAssistant() override;

    // After the start checks and the settings: the list name of the language,
    // the installed versions, the download folder and the server address.
    void Start();
    // Replaces the server address for this run (the command line's --url).
    void SetUpdateURL(const std::string& url);

    // The user's actions.
    void Search();
    void Cancel();
    void InstallSelection();
    void SetProgramChecked(bool checked);
    void SetDataChecked(std::size_t offer, bool checked);

    // Drives the running request, waiting at most waitMs for data.
    void Tick(int waitMs);
    bool RequestRunning() const { return getter.Busy(); }

    int State() const { return state; }
    std::string StatusText() const { return statusText; }
    bool SearchEnabled() const { return state == stIdle; }
    bool InstallEnabled() const { return state == stAwaitSelection && !installing && AnythingOffered(); }
    std::string CancelCaption() const;
    bool UpToDate() const { return upToDate; }
    bool WindowClosed() const { return windowClosed; }

    bool ProgramOffered() const { return programUpdate >= 0; }
    bool ProgramChecked() const { return programChecked; }
    const std::vector<TDataOffer>& DataOffers() const { return dataOffers; }
    const TUpdateList& List() const { return list; }
    const TInstalledVersions& Installed() const { return installed; }
    std::string UpdateURL() const { return updateURL; }
    std::string UpdateListName() const { return updateListName; }
    std::string DownloadFolder() const { return downloadFolder; }
    std::string VersionFileName() const;
    // Updates of the last installation run that did not install.
    int FailedCount() const { return failed; }

  private:
    void Enter(int newState);
    void OnSucceeded(const std::string& fileName);
    void OnFailed(const std::string& fileName, const std::string& reason);
    void ReadServerConfiguration();
    void ReadUpdateList();
    void RequestFailedDialog();
    bool AnythingOffered() const { return ProgramOffered() || !dataOffers.empty(); }
    bool IsChosen(std::size_t update) const;
    void InstallNext();
    bool InstallDownloaded(const TUpdateInfo& info);
    void MarkInstalled(std::size_t update);
    void FinishInstallation();
    void Log(const std::string& line);
    std::string TargetFolderOf(const TUpdateInfo& info) const;

    TUpdateAssistantView& view;
    THTTPGetter getter;
    std::unique_ptr<TUpdateInstaller> installer;
    int state = stIdle;
    std::string statusText;
    std::string updateURL;
    std::string updateListName = "german.rif";
    std::string downloadFolder;
    TUpdateList list;
    TInstalledVersions installed;
    int programUpdate = -1;
    bool programChecked = false;
    std::vector<TDataOffer> dataOffers;
    bool upToDate = false;
    bool windowClosed = false;

    // The installation run: the chosen updates in list order.
    bool installing = false;
    bool cancelling = false;
    std::vector<std::size_t> queue;
    std::size_t next = 0;
    int failed = 0;
};
