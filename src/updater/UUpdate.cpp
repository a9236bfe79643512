/*
 * Runs the update assistant as a state machine over one THTTPGetter. Search requests config.dat.
 * Its success reads the server configuration and requests the update list, and the list's success
 * computes the offers and waits for a choice. InstallSelection queues the chosen updates; each
 * finished download is installed and recorded before the next is fetched, and FinishInstallation
 * saves version.dat. Start must run first, because it creates the installer and sets the folder
 * and the address. queue, next, failed and cancelling carry one installation run between the
 * callbacks OnSucceeded and OnFailed.
 */
#include "UUpdate.h"

#include <filesystem>
#include <system_error>

#include "UHelper.h"
#include "UInternetOptions.h"
#include "ULoxelLog.h"
#include "USettings.h"
#include "UTransAssi.h"

namespace fs = std::filesystem;

namespace {

const char* const kConfigFile = "config.dat";
const char* const kVersionFile = "version.dat";

// The extension is compared without regard to ASCII case, so "maps.ZIP" is unpacked, while
// "maps.zip.bak" is installed as a plain file.
bool IsZipName(const std::string& name) {
    const std::string extension = fs::path(name).extension().string();
    return SameTextAscii(extension, ".zip");
}

}  // namespace

// Progress and status texts go straight to the view; only the ends of requests pass through
// OnSucceeded and OnFailed, where the current state decides what they mean.
TUpdateAssistant::TUpdateAssistant(TUpdateAssistantView& assistantView) : view(assistantView) {
    getter.onSuccess = [this](const std::string& fileName) { OnSucceeded(fileName); };
    getter.onFailure = [this](const std::string& fileName, const std::string& reason) {
        OnFailed(fileName, reason);
    };
    getter.onProgress = [this](std::int64_t received, std::int64_t total) {
        view.ShowProgress(received, total);
    };
    getter.onStatus = [this](const std::string& text) { view.ShowNetState(text); };
}

TUpdateAssistant::~TUpdateAssistant() {
    // No callback may reach a view that is going away.
    getter.onFailure = nullptr;
    getter.onSuccess = nullptr;
    getter.Close();
}

std::string TUpdateAssistant::VersionFileName() const {
    return GetDataFolder(dfSettings, true) + kVersionFile;
}

// InstallDownloaded dereferences the installer created here, so this must run before any
// installation. A download folder that cannot be created is only logged, and the start goes on.
void TUpdateAssistant::Start() {
    updateListName = TranslateDef("[UpdateFile]", "german.rif");
    installed.LoadFromFile(VersionFileName());
    downloadFolder = GetProgramFolder() + "Update/";
    std::error_code ec;
    fs::create_directories(downloadFolder, ec);
    if (ec) {
        Log(TranslateDef("[NoDownloadFolder]", "Der Ordner für Downloads kann nicht angelegt werden: ") +
            downloadFolder);
    }
    getter.downloadFolder = downloadFolder;
    installer = std::make_unique<TUpdateInstaller>(fs::path(downloadFolder) / "staging");
    installer->onLog = [this](const std::string& line) { view.AddLogLine(line); };
    installer->confirmOverwrite = [this](const std::string& target) {
        return view.ConfirmOverwrite(
            target + TranslateDef("[exists, overwrite]", " --> Soll diese Datei überschrieben werden ?"));
    };
    // SetUpdateURL, called after Start, replaces this address for the run, and config.dat may
    // replace it again during Search.
    updateURL = ReadUpdateURL();
    Enter(stIdle);
}

void TUpdateAssistant::SetUpdateURL(const std::string& url) {
    updateURL = WithTrailingSlash(url);
}

void TUpdateAssistant::Log(const std::string& line) {
    AppLog.Add(line);
    view.AddLogLine(line);
}

// The state is stored before the view is told, so the view can query State and StatusText.
// Entering stDownloading reads queue[next], so it needs next < queue.size(); InstallNext checks
// that first. A state with no case keeps the previous status text.
void TUpdateAssistant::Enter(int newState) {
    state = newState;
    switch (state) {
        case stIdle:
            statusText = TranslateDef("[<idle>]", "<Im Leerlauf>");
            break;
        case stFetchConfig:
        case stFetchList:
            statusText = TranslateDef("[<searchingNews>]", "<Herunterladen der verfügbaren Informationen>");
            break;
        case stAwaitSelection:
            statusText = TranslateDef("[<awaitselection>]", "<Warten auf Abschluss der Auswahl>");
            break;
        case stDownloading:
            statusText = TranslateDef("[<Downloading]", "<Herunterladen : ") +
                         list.updates[queue[next]].downloadName + ">";
            break;
        default:
            break;
    }
    view.StateEntered(state, statusText);
}

std::string TUpdateAssistant::CancelCaption() const {
    return upToDate ? TranslateDef("[finish]", "Beenden") : TranslateDef("[abort]", "Abbrechen");
}

void TUpdateAssistant::Search() {
    if (state != stIdle) {
        return;
    }
    // The state moves to stFetchConfig before the local checks, so their failures take OnFailed's
    // stFetchConfig path: they are logged, the error dialog is shown and the state returns to
    // stIdle.
    Enter(stFetchConfig);
    if (!IsHttpURL(updateURL)) {
        OnFailed(kConfigFile,
                 TranslateDef("[NotHttp]", "Nur http- und https-Adressen sind erlaubt: ") + updateURL);
        return;
    }
    if (!getter.Open(ReadHTTPOptions())) {
        OnFailed(kConfigFile, TranslateDef("[NetNotOpen]", "Keine Verbindung geöffnet"));
        return;
    }
    getter.Get(updateURL + kConfigFile, kConfigFile);
}

void TUpdateAssistant::Cancel() {
    switch (state) {
        case stIdle:
            windowClosed = true;
            view.CloseWindow();
            break;
        case stFetchConfig:
        case stFetchList:
        case stDownloading:
            // cancelling is true only while Abort runs. It therefore changes only a failure that
            // Abort reports from within the call, which then returns to stIdle without a dialog or
            // ends the installation run.
            cancelling = true;
            getter.Abort();
            cancelling = false;
            break;
        case stAwaitSelection:
            if (installing) {
                return;
            }
            getter.Close();
            windowClosed = true;
            view.CloseWindow();
            break;
        default:
            break;
    }
}

void TUpdateAssistant::Tick(int waitMs) {
    getter.Poll(waitMs);
}

void TUpdateAssistant::OnSucceeded(const std::string& fileName) {
    switch (state) {
        case stFetchConfig:
            // The server configuration may replace updateURL, so the list is requested only after
            // it, from the current address.
            ReadServerConfiguration();
            Enter(stFetchList);
            getter.Get(updateURL + EncodeURLPath(updateListName), updateListName);
            break;
        case stFetchList:
            ReadUpdateList();
            break;
        case stDownloading: {
            // queue holds indices into list.updates, which stays unchanged during the run, so
            // offers removed by MarkInstalled do not shift it. A failed installation only counts
            // in failed; the run goes on either way.
            const TUpdateInfo& info = list.updates[queue[next]];
            Log("Get " + info.downloadName + " - ok");
            if (InstallDownloaded(info)) {
                MarkInstalled(queue[next]);
            } else {
                ++failed;
            }
            ++next;
            InstallNext();
            break;
        }
        default:
            // In stIdle and stAwaitSelection no request is expected, so an answer arriving then is
            // only logged.
            AppLog.Add("Late answer ignored: " + fileName);
            break;
    }
}

void TUpdateAssistant::OnFailed(const std::string& fileName, const std::string& reason) {
    switch (state) {
        case stFetchConfig:
        case stFetchList:
            Log("Get " + fileName + " - failed");
            Log("  " + reason);
            if (cancelling) {
                getter.Close();
                Enter(stIdle);
                return;
            }
            RequestFailedDialog();
            break;
        case stDownloading:
            Log("Get " + list.updates[queue[next]].downloadName + " - failed");
            Log("  " + reason);
            ++failed;
            ++next;
            if (cancelling) {
                // The updates not yet fetched stay offered.
                next = queue.size();
            }
            InstallNext();
            break;
        default:
            AppLog.Add("Late failure ignored: " + fileName + " " + reason);
            break;
    }
}

void TUpdateAssistant::RequestFailedDialog() {
    getter.Close();
    view.ShowErrorDialog();
    Enter(stIdle);
}

void TUpdateAssistant::ReadServerConfiguration() {
    std::vector<std::string> lines;
    if (ReadAnsiTextLines(downloadFolder + kConfigFile, lines) != TTextFileStatus::Ok) {
        Log(std::string(kConfigFile) + ": " + TranslateDef("[Unreadable]", "nicht lesbar"));
    }
    const std::string url = ValueOfName(lines, "UpdateURL");
    if (!url.empty()) {
        // A server address is accepted only as http or https, and gets a trailing "/" when it
        // lacks one; any other address is logged and the current one stays.
        if (IsHttpURL(url)) {
            updateURL = WithTrailingSlash(url);
        } else {
            Log(TranslateDef("[NotHttp]", "Nur http- und https-Adressen sind erlaubt: ") + url);
        }
    }
    view.ShowBanner("Server:" + updateURL);
}

void TUpdateAssistant::ReadUpdateList() {
    std::vector<std::string> lines;
    // An unreadable list is only logged, and the parse still runs on what was read, so the
    // assistant can end up with nothing offered.
    if (ReadAnsiTextLines(downloadFolder + LocalNameOf(updateListName), lines) != TTextFileStatus::Ok) {
        Log(updateListName + ": " + TranslateDef("[Unreadable]", "nicht lesbar"));
    }
    list = ParseUpdateList(lines);
    programUpdate = -1;
    programChecked = false;
    dataOffers.clear();
    for (std::size_t i = 0; i < list.updates.size(); ++i) {
        const TUpdateInfo& info = list.updates[i];
        // Only updates newer than the installed version of their target are offered. Each newer
        // "program" entry overwrites programUpdate, so the last one in list order holds the index.
        // Data offers start checked.
        if (!IsNewerVersion(info.version, installed.Contains(info.targetName),
                            installed.VersionOf(info.targetName))) {
            continue;
        }
        if (SameTextAscii(info.kind, "program")) {
            programUpdate = static_cast<int>(i);
            programChecked = true;
        } else {
            dataOffers.push_back({i, true});
        }
    }
    upToDate = !AnythingOffered();
    view.OffersChanged();
    const std::string browse = ValueOfName(list.commands, "StartBrowser");
    if (!browse.empty()) {
        view.OpenURL(browse);
    }
    Enter(stAwaitSelection);
}

void TUpdateAssistant::SetProgramChecked(bool checked) {
    programChecked = checked && ProgramOffered();
}

void TUpdateAssistant::SetDataChecked(std::size_t offer, bool checked) {
    if (offer < dataOffers.size()) {
        dataOffers[offer].checked = checked;
    }
}

// Program entries are tested for being newer again instead of through programUpdate, so every
// newer program entry is queued when the program line is checked.
bool TUpdateAssistant::IsChosen(std::size_t update) const {
    const TUpdateInfo& info = list.updates[update];
    if (SameTextAscii(info.kind, "program")) {
        // Every newer program update goes with the one line that offers it.
        return programChecked && IsNewerVersion(info.version, installed.Contains(info.targetName),
                                                installed.VersionOf(info.targetName));
    }
    for (const TDataOffer& offer : dataOffers) {
        if (offer.update == update) {
            return offer.checked;
        }
    }
    return false;
}

void TUpdateAssistant::InstallSelection() {
    if (!InstallEnabled()) {
        return;
    }
    // The queue follows list order, not the order in which the boxes were checked.
    queue.clear();
    for (std::size_t i = 0; i < list.updates.size(); ++i) {
        if (IsChosen(i)) {
            queue.push_back(i);
        }
    }
    installing = true;
    next = 0;
    failed = 0;
    if (!getter.open) {
        getter.Open(ReadHTTPOptions());
    }
    InstallNext();
}

// Each call fetches one update; OnSucceeded or OnFailed advance next and call this again until the
// end of the queue finishes the run. An empty queue finishes at once.
void TUpdateAssistant::InstallNext() {
    if (next >= queue.size()) {
        FinishInstallation();
        return;
    }
    const TUpdateInfo& info = list.updates[queue[next]];
    Enter(stDownloading);
    view.ShowBanner(info.targetName);
    getter.Get(updateURL + EncodeURLPath(info.downloadName), info.downloadName);
}

std::string TUpdateAssistant::TargetFolderOf(const TUpdateInfo& info) const {
    return GetDataFolder(TargetFolderKindOf(info.kind), true);
}

// The target folder follows the update's kind, and an error creating it is ignored here. listed
// tells the installer whether version.dat already knows the target.
bool TUpdateAssistant::InstallDownloaded(const TUpdateInfo& info) {
    const fs::path downloaded = fs::path(downloadFolder) / LocalNameOf(info.downloadName);
    const fs::path target = TargetFolderOf(info);
    std::error_code ec;
    fs::create_directories(target, ec);
    const bool listed = installed.Contains(info.targetName);
    if (!IsZipName(info.downloadName)) {
        return installer->InstallFile(downloaded, target, info.targetName, listed);
    }
    Log(TranslateDef("[unziping]", "Entpacken von :") + info.downloadName);
    return installer->InstallZip(downloaded, target, listed);
}

// The version is kept only in memory until FinishInstallation writes version.dat. Dropping the
// offer keeps an installed update from being offered again in the same window.
void TUpdateAssistant::MarkInstalled(std::size_t update) {
    const TUpdateInfo& info = list.updates[update];
    installed.SetVersion(info.targetName, info.version);
    if (static_cast<int>(update) == programUpdate) {
        programUpdate = -1;
        programChecked = false;
    }
    std::erase_if(dataOffers, [update](const TDataOffer& offer) { return offer.update == update; });
    view.OffersChanged();
}

// wasCancelled must be read before the queue is cleared. version.dat is saved in every case, so
// updates installed before a failure or a cancel stay recorded, and only a run with no failure
// closes the window.
void TUpdateAssistant::FinishInstallation() {
    installing = false;
    const bool wasCancelled = next < queue.size() || cancelling;
    queue.clear();
    next = 0;
    installed.SaveToFile(VersionFileName());
    Enter(stAwaitSelection);
    if (cancelling || wasCancelled) {
        return;
    }
    if (failed > 0) {
        view.ShowErrorDialog();
        return;
    }
    view.ShowSuccess(TranslateDef("[UpdateSuccess]", "Update war erfolgreich"));
    getter.Close();
    windowClosed = true;
    view.CloseWindow();
}
