#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QMenu;

// The list of recently opened files behind "Plan erneut öffnen". The newest
// file is on top; the list is kept per user in QSettings (organisation
// "Tarvik", application "Loxel4SE", values "File0".."File8" of the group
// "RecentFiles", "File0" the newest).
class TRecentFiles : public QObject {
    Q_OBJECT

  public:
    explicit TRecentFiles(QObject* parent = nullptr);

    // The menu whose items show the list; rebuilt on every change.
    void SetMenu(QMenu* menu);

    // Puts name on top. The same file in another letter case is the same
    // entry: it moves up instead of appearing twice. The list never grows
    // beyond fmax entries: the oldest ones are dropped first.
    void AddFile(const QString& name);

    // Reads the stored list, keeping only files that still exist when
    // fExistingFilesOnly is set.
    void Load();
    // Writes every entry in list order as "File" + index. Stored values of
    // higher numbers stay as they are.
    void Save() const;

    int Count() const { return static_cast<int>(entries.size()); }
    QString FileName(int index) const;
    QStringList FileNames() const;

    // Moves the entry to the top and hands its file to fOnItemClick, as a
    // click on its menu item does.
    void ClickEntry(int index);

    QString fRegistryKey = QStringLiteral("RecentFiles");
    int fmax = 9;
    bool fExistingFilesOnly = true;
    std::function<void(const QString& fileName)> fOnItemClick;

  private:
    struct TEntry {
        int number;  // the "File" number the entry was created under
        QString fileName;
    };

    int FirstFreeNumber() const;
    void MoveToTop(std::size_t index);
    void RebuildMenu();

    std::vector<TEntry> entries;
    QPointer<QMenu> fMenuItem;
};
