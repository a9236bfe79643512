/*
 * Holds one TAutosave per attached plan window, keyed by the window object, and drives them all
 * from a repeating timer whose period comes from Autosave.Minutes. On each tick, unchanged plans
 * lose their copy and changed ones are written when their TAutosave says a copy is due. A window's
 * destroyed signal drops its entry together with its copy. At start-up, OfferRecovery lists the
 * copies in the recovery folder that belong to no watched window and opens or deletes the ones the
 * user picks.
 */
#include "UAutosaveKeeper.h"

#include <QMainWindow>
#include <QStatusBar>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "ULoxelLog.h"
#include "UMessageBoxes.h"
#include "UModelEditor.h"
#include "UPlanEditForm.h"
#include "URecoveryDlg.h"
#include "USettings.h"
#include "UTransAssi.h"

namespace {

constexpr double kDefaultMinutes = 5.0;
// A day; longer is as good as off and would overflow the timer.
constexpr double kMaxMinutes = 24.0 * 60.0;
constexpr int kStatusMessageMs = 4000;

}  // namespace

// The keeper is a child of the window and the timer a child of the keeper, so both go with the
// window; ApplySetting starts the timer at once when autosave is on.
TAutosaveKeeper::TAutosaveKeeper(QWidget* aWindow, TCreateWindow aCreateWindow)
    : QObject(aWindow), window(aWindow), createWindow(std::move(aCreateWindow)), timer(new QTimer(this)) {
    timer->setObjectName(QStringLiteral("AutosaveTimer"));
    connect(timer, &QTimer::timeout, this, &TAutosaveKeeper::WriteDue);
    ApplySetting();
}

TAutosaveKeeper::~TAutosaveKeeper() = default;

double TAutosaveKeeper::IntervalMinutes() {
    const double minutes = LocalRegistry->GetDoubleValueDef("Autosave.Minutes", kDefaultMinutes);
    // NaN, infinity, zero and negative values all mean off.
    if (!std::isfinite(minutes) || minutes <= 0.0) {
        return 0.0;
    }
    return std::min(minutes, kMaxMinutes);
}

void TAutosaveKeeper::ApplySetting() {
    const double minutes = IntervalMinutes();
    if (minutes <= 0.0) {
        timer->stop();
        return;
    }
    // Minutes become rounded milliseconds: 0.5 gives 30000 and 5 gives 300000, while the 1440 cap
    // gives 86400000, which still fits in an int. A value such as 0.000001 minutes rounds to 0 ms
    // and is raised to 1.
    timer->start(std::max(1, static_cast<int>(std::lround(minutes * 60000.0))));
}

void TAutosaveKeeper::Attach(TPlanEditForm* form) {
    TWatched entry;
    entry.form = form;
    entry.autosave = std::make_unique<TAutosave>(GetRecoveryFolder());
    // Attaching the same form again replaces its entry and its TAutosave.
    watched[form] = std::move(entry);
    // Destroyed only by a clean close (or the end of the program): the user
    // answered the closing question, so the copy has done its work.
    connect(form, &QObject::destroyed, this, &TAutosaveKeeper::Forget);
}

// Runs from destroyed while the form is being torn down; the pointer only serves as a map key and
// is never dereferenced.
void TAutosaveKeeper::Forget(QObject* form) {
    const auto it = watched.find(form);
    if (it == watched.end()) {
        return;
    }
    // Discard is tried only when a copy exists; a failed removal is logged, and the entry is
    // dropped anyway.
    if (it->second.autosave->HasCopy() && !it->second.autosave->Discard()) {
        AppLog.Add("Recovery copy not removed: " + it->second.autosave->lastError);
    }
    watched.erase(it);
}

const TAutosave* TAutosaveKeeper::CopyOf(const TPlanEditForm* form) const {
    const auto it = watched.find(form);
    return it == watched.end() ? nullptr : it->second.autosave.get();
}

void TAutosaveKeeper::WriteDue() {
    for (auto& [key, entry] : watched) {
        WriteOne(entry);
    }
}

void TAutosaveKeeper::WriteOne(TWatched& entry) {
    // The QPointer is null once the form is gone; such an entry is skipped until Forget removes
    // it.
    if (entry.form == nullptr) {
        return;
    }
    TModelEditor& editor = entry.form->Editor();
    TAutosave& autosave = *entry.autosave;
    if (!editor.IsModified()) {
        if (autosave.HasCopy() && !autosave.Discard()) {
            AppLog.Add("Recovery copy not removed: " + autosave.lastError);
        }
        return;
    }
    // TAutosave decides from the editor's change count whether this plan needs a new copy;
    // otherwise nothing is written.
    if (!autosave.IsDue(true, editor.GetChangeCount())) {
        return;
    }
    if (autosave.Write(editor.base, entry.form->GetFileName().toStdString(), editor.GetChangeCount())) {
        // A success re-arms the warning, so the next failure is shown again.
        entry.failureShown = false;
        // The status message appears only when the owning window is a QMainWindow, and for
        // kStatusMessageMs (4 s).
        if (auto* main = qobject_cast<QMainWindow*>(window)) {
            main->statusBar()->showMessage(
                QString::fromStdString(TranslateDef("[AutosaveDone]", "Automatisch gesichert")),
                kStatusMessageMs);
        }
        return;
    }
    AppLog.Add("Autosave failed: " + autosave.lastError);
    // Once per run of failures: a message every few minutes would keep the
    // user from working, silence would let them trust a copy that is missing.
    if (!entry.failureShown) {
        entry.failureShown = true;
        ShowWarning(
            TranslateDef("[AutosaveFailed]",
                         "Die automatische Sicherung konnte nicht geschrieben werden. Speichern Sie den "
                         "Plan bitte selbst:") +
            "\n" + autosave.lastError);
    }
}

void TAutosaveKeeper::DropCopiesOfSavedPlans() {
    for (auto& [key, entry] : watched) {
        // Only live windows without unsaved changes lose their copy; the && chain tries Discard
        // only when a copy exists and logs only a failed removal.
        if (entry.form != nullptr && !entry.form->IsModified() && entry.autosave->HasCopy() &&
            !entry.autosave->Discard()) {
            AppLog.Add("Recovery copy not removed: " + entry.autosave->lastError);
        }
    }
}

void TAutosaveKeeper::OfferRecovery() {
    std::vector<TRecoveryEntry> entries = FindRecoveryFiles(GetRecoveryFolder());
    // Copies of the plans this run already watches are not left-overs.
    std::erase_if(entries, [this](const TRecoveryEntry& e) {
        return std::any_of(watched.begin(), watched.end(),
                           [&e](const auto& w) { return w.second.autosave->Id() == e.id; });
    });
    if (entries.empty()) {
        return;
    }
    AppLog.Add("Recovery copies found: " + std::to_string(entries.size()));
    TRecoveryDlg dialog(entries, window);
    dialog.exec();
    switch (dialog.Choice()) {
        case TRecoveryDlg::TChoice::Open:
            for (const TRecoveryEntry& entry : dialog.ChosenEntries()) {
                OpenRecovered(entry);
            }
            break;
        case TRecoveryDlg::TChoice::Discard:
            for (const TRecoveryEntry& entry : dialog.ChosenEntries()) {
                std::string reason;
                // Each failed removal is logged and shown on its own, and the remaining entries
                // are still tried.
                if (!DiscardRecoveryFile(entry, &reason)) {
                    AppLog.Add("Recovery copy not removed: " + reason);
                    ShowWarning(TranslateDef("[RecoveryNotRemoved]",
                                             "Die gesicherte Fassung konnte nicht gelöscht werden:") +
                                "\n" + reason);
                }
            }
            break;
        case TRecoveryDlg::TChoice::Later:
            break;
    }
}

void TAutosaveKeeper::OpenRecovered(const TRecoveryEntry& entry) {
    // Without a createWindow callback, or when it yields no window, nothing is recovered.
    TPlanEditForm* form = createWindow ? createWindow() : nullptr;
    if (form == nullptr) {
        return;
    }
    if (!form->LoadRecovered(QString::fromStdString(entry.planFile),
                             QString::fromStdString(entry.originalFile))) {
        // The copy stays for a later try; the window shows what could be read.
        AppLog.Add("Recovery copy not read: " + entry.planFile);
        ShowWarning(TranslateDef("[RecoveryNotRead]", "Die gesicherte Fassung konnte nicht gelesen werden:") +
                    "\n" + entry.planFile);
        return;
    }
    AppLog.Add("Recovered " + entry.planFile + " as " + entry.originalFile);
    // If the new window is watched, its TAutosave takes over the recovered copy together with the
    // editor's current change count.
    const auto it = watched.find(form);
    if (it != watched.end()) {
        it->second.autosave->Adopt(entry, form->Editor().GetChangeCount());
    }
}
