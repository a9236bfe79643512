/*
 * Keeps a most-recent-first list of file names, mirrors it into a QMenu and stores it in QSettings
 * as File0, File1, … under fRegistryKey. SetMenu attaches the menu, and every change to the list
 * rebuilds it. A click on a menu entry moves that file to the top and passes its name to
 * fOnItemClick. Load replays the stored names from File8 down to File0 through AddFile, which
 * inserts each at the front, so File0 ends up first again and Save writes them back in the same
 * order.
 */
#include "RecentFiles.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>
#include <algorithm>

namespace {

// A "&" in a menu caption marks the shortcut letter; file names show it as
// is. The entries keep the real name, so a file called "Gleis & Bahnhof.arf"
// opens and is stored unchanged.
QString MenuCaption(const QString& fileName) {
    // Works on a copy; the caller's name keeps its single "&".
    QString caption = fileName;
    return caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// Each call opens the same fixed organization and application store, so Load and Save read and
// write the same entries.
QSettings RecentSettings() {
    return QSettings(QStringLiteral("Tarvik"), QStringLiteral("Loxel4SE"));
}

}  // namespace

TRecentFiles::TRecentFiles(QObject* parent) : QObject(parent) {}

// Builds the menu at once, so entries loaded before the menu was attached show up.
void TRecentFiles::SetMenu(QMenu* menu) {
    fMenuItem = menu;
    RebuildMenu();
}

void TRecentFiles::AddFile(const QString& name) {
    // Trims from the oldest end until there is room for one more entry, before the duplicate
    // search; with fmax 0 the list empties and nothing is inserted below.
    while (!entries.empty() && Count() >= fmax) {
        entries.pop_back();
    }
    // When the same file was somehow listed twice, the later entry counts.
    std::size_t found = entries.size();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // The search is case-insensitive, so "Plan.arf" and "plan.arf" count as the same file and
        // keep the spelling first stored.
        if (entries[i].fileName.compare(name, Qt::CaseInsensitive) == 0) {
            found = i;
        }
    }
    if (found < entries.size()) {
        MoveToTop(found);
    } else if (fmax > 0) {
        entries.insert(entries.begin(), TEntry{FirstFreeNumber(), name});
    }
    RebuildMenu();
}

void TRecentFiles::Load() {
    QSettings settings = RecentSettings();
    settings.beginGroup(fRegistryKey);
    // Reads from the highest key down because AddFile puts each name in front; stored File0 ends
    // up as entry 0.
    for (int number = 8; number >= 0; --number) {
        const QString name = settings.value(QStringLiteral("File%1").arg(number)).toString();
        if (name.isEmpty()) {
            continue;
        }
        // With fExistingFilesOnly set, names of files that are gone are skipped and drop out at
        // the next Save.
        if (fExistingFilesOnly && !QFileInfo::exists(name)) {
            continue;
        }
        AddFile(name);
    }
    settings.endGroup();
}

void TRecentFiles::Save() const {
    QSettings settings = RecentSettings();
    settings.beginGroup(fRegistryKey);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        settings.setValue(QStringLiteral("File%1").arg(i), entries[i].fileName);
    }
    settings.endGroup();
    settings.sync();
}

QString TRecentFiles::FileName(int index) const {
    // Out-of-range indexes, including any index on an empty list, give an empty string rather than
    // failing.
    if (index < 0 || index >= Count()) {
        return {};
    }
    return entries[static_cast<std::size_t>(index)].fileName;
}

QStringList TRecentFiles::FileNames() const {
    QStringList names;
    for (const TEntry& entry : entries) {
        names << entry.fileName;
    }
    return names;
}

void TRecentFiles::ClickEntry(int index) {
    if (index < 0 || index >= Count()) {
        return;
    }
    MoveToTop(static_cast<std::size_t>(index));
    RebuildMenu();
    // Read after MoveToTop, so the callback gets the clicked file, which is now entry 0.
    const QString fileName = entries.front().fileName;
    if (fOnItemClick) {
        fOnItemClick(fileName);
    }
}

// Smallest number that no entry uses; with numbers {0, 1, 3} in use the answer is 2.
int TRecentFiles::FirstFreeNumber() const {
    int number = 0;
    while (std::any_of(entries.begin(), entries.end(),
                       [number](const TEntry& entry) { return entry.number == number; })) {
        ++number;
    }
    return number;
}

void TRecentFiles::MoveToTop(std::size_t index) {
    // Rotates the range up to and including index, so that element comes first and the ones before
    // it move down by one: [a,b,c,d] with index 2 becomes [c,a,b,d].
    std::rotate(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(index),
                entries.begin() + static_cast<std::ptrdiff_t>(index) + 1);
}

void TRecentFiles::RebuildMenu() {
    if (fMenuItem == nullptr) {
        return;
    }
    fMenuItem->clear();
    for (int i = 0; i < Count(); ++i) {
        // Entry i gets object name RecentFile<i>, and its click handler captures i; this holds
        // because the menu is rebuilt after every change to the list order.
        QAction* action = fMenuItem->addAction(MenuCaption(FileName(i)));
        action->setObjectName(QStringLiteral("RecentFile%1").arg(i));
        // The click may rebuild this very menu; queue it past the action's
        // own signal handling.
        connect(
            action, &QAction::triggered, this, [this, i] { ClickEntry(i); }, Qt::QueuedConnection);
    }
    // An empty list leaves the submenu disabled instead of opening an empty popup.
    fMenuItem->setEnabled(Count() > 0);
}
