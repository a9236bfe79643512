#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "UInventory.h"
#include "UInventoryGrid.h"

class QCheckBox;
class QLabel;
class QTableWidget;
class QTableWidgetItem;
class QToolButton;
class TElement;

// The plan window's "Inventar" page: the parts list grid with the owned
// counts and prices the user types, the two totals and the commands that
// load, save and export the list. A thin widget over TInventoryGrid; the plan
// window embeds it and says where its plan and its catalogues are.
class TInventoryPage : public QWidget {
    Q_OBJECT

  public:
    struct THost {
        // The plan whose pieces are counted (may be nullptr).
        std::function<const TElement*()> plan;
        // The catalogues active in the plan window, for "Alle Elemente Anzeigen".
        std::function<std::vector<TElement*>()> catalogues;
        // The plan's file, for the printed list's heading and caption.
        std::function<std::string()> fileName;
    };
    // Asks for a file name; an empty result means the user cancelled.
    // title, folder, filter in the dialog's form, default suffix.
    using TFileQuestion = std::function<QString(const QString& title, const QString& folder,
                                                const QString& filter, const QString& suffix)>;

    explicit TInventoryPage(THost aHost, QWidget* parent = nullptr);
    ~TInventoryPage() override;

    // Counts the plan anew and rewrites the grid and the totals.
    void FillInventoryGrid();
    // Column titles and other texts the language files reach as code texts.
    void Retranslate();

    // The file commands of the three buttons.
    void OpenInventory();
    void SaveInventory();
    void ExportInventory();
    // The list in the print preview, one row a piece over as many pages as
    // it needs (PrintBTNClick).
    void PrintInventory();

    // The file dialogs; tests put their own answers here.
    TFileQuestion askOpenFileName;
    TFileQuestion askSaveFileName;

    TInventory inventory;
    TInventoryGrid grid{inventory};

  private:
    void BuildControls();
    void FillRow(int row);
    void CellEdited(QTableWidgetItem* item);
    void UpdateInventoryTotals();

    THost host;
    QTableWidget* table = nullptr;
    QCheckBox* showAllCheck = nullptr;
    QCheckBox* exportPricesCheck = nullptr;
    QToolButton* openButton = nullptr;
    QToolButton* saveButton = nullptr;
    QToolButton* exportButton = nullptr;
    QToolButton* printButton = nullptr;
    QLabel* valueLabel = nullptr;
    QLabel* missingLabel = nullptr;
    // Set while the grid is written by the program, so that its change
    // signals are not taken for the user's typing.
    bool filling = false;
};
