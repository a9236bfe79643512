#pragma once

#include <QDialog>
#include <vector>

#include "UAutosave.h"

class QTreeWidget;

// "Wiederherstellung": the plans a crash left as recovery copies, each with
// its name, the time of its last copy and its file. The user opens the chosen
// ones, discards them or keeps them for the next start.
class TRecoveryDlg : public QDialog {
    Q_OBJECT

  public:
    enum class TChoice { Open, Discard, Later };

    explicit TRecoveryDlg(std::vector<TRecoveryEntry> entries, QWidget* parent = nullptr);

    // What the user chose, and for which copies (open and discard act on the
    // chosen rows; all rows start chosen).
    TChoice Choice() const { return choice; }
    std::vector<TRecoveryEntry> ChosenEntries() const;

    // The name shown for a copy: its plan's file name, or "(nie gespeichert)".
    static QString ShownName(const TRecoveryEntry& entry);

  private:
    void Finish(TChoice chosen);

    std::vector<TRecoveryEntry> entries;
    QTreeWidget* list = nullptr;
    TChoice choice = TChoice::Later;
};
