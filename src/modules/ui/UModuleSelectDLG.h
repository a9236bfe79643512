#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "UModuleSelection.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTabWidget;
class QWidget;

// "Module Auswählen...": picks a set of module names, filtered by
// manufacturer and gauge. The caller fills the chosen names with
// SetActiveModules, runs exec() and, after Accepted, reads ActivatedNames in
// the order the user chose them. The field rules live in TModuleSelection;
// this window shows its state and forwards the user's actions.
class TSelectModuleDLG : public QDialog {
    Q_OBJECT

  public:
    explicit TSelectModuleDLG(QWidget* parent = nullptr);
    ~TSelectModuleDLG() override;

    void SetActiveModules(const std::vector<std::string>& names);
    std::vector<std::string> ActivatedNames() const;
    // For a caller that edits the preferred modules: page "Bevorzugte" stays
    // hidden.
    void HidePreferredPage();

    TModuleSelection& Logic() { return logic; }

    // The maintenance commands of the "Modulliste" page belong to the
    // exchange layer above this library, which installs them: the web
    // catalogue written for the file name field, and the print of the
    // activated catalogues. A button whose command is not installed stays
    // off.
    static std::function<void(QWidget* parent, const std::string& fileNameField)> exportModuleList;
    static std::function<void(QWidget* parent, const std::vector<std::string>& catalogues)> printCatalogues;
    QPushButton* PrintCatalogueBtn = nullptr;

    QComboBox* Manufacturer = nullptr;
    QComboBox* Gauge = nullptr;
    QTabWidget* PageControl = nullptr;
    QWidget* AllTab = nullptr;
    QWidget* PrefTab = nullptr;
    QWidget* ExportTextTab = nullptr;
    QListWidget* CheckListBox1 = nullptr;
    QListWidget* PrefModulesCLB = nullptr;
    QLabel* ActivatedLabel = nullptr;
    QListWidget* ActivatedList = nullptr;
    QLineEdit* FileNameEdit = nullptr;
    QCheckBox* HTMLCBX = nullptr;
    QPushButton* GoBtn = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // Settings keys of the dialog's place and size.
    static constexpr const char* kHeightKey = "ModuleSelectDLG.Height";
    static constexpr const char* kWidthKey = "ModuleSelectDLG.Width";
    static constexpr const char* kTopKey = "ModuleSelectDLG.Top";
    static constexpr const char* kLeftKey = "ModuleSelectDLG.Left";

  public slots:
    // Stores the dialog's place and size however it closes.
    void done(int result) override;

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void CreateControls();
    void ConnectControls();
    void RestorePlacement();
    void StorePlacement();
    void ShowFilterCaptions();

    // Brings the widgets in line with the logic's state; the widgets' own
    // change signals are ignored meanwhile.
    void ShowState();
    void ShowCheckList(QListWidget* list, TModuleCheckList which);
    void ShowActivatedList();
    void ShowFilterSelection(QComboBox* box, int index);
    void ShowPages();

    void CheckStateChanged(TModuleCheckList which, QListWidgetItem* item);
    void CheckListDoubleClicked(TModuleCheckList which, QListWidgetItem* item);
    void PageChanged(int tabIndex);

    TModuleSelection logic;
    bool showingState = false;
};

// Shows the module selection dialog with the given module names chosen; the
// names chosen after OK, or nothing when the user cancelled.
std::optional<std::vector<std::string>> ChooseModulesWithDialog(QWidget* parent,
                                                                const std::vector<std::string>& active);
