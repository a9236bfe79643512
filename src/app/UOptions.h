#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "UProgramOptions.h"
#include "URepository.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSpinBox;
class QTabWidget;

// "Programm Einstellungen": the user settings that are not edited elsewhere.
// Reads them when created and writes them on "OK" (to the settings file at
// once, and the preferred catalogues to theirs); "Abbrechen" changes nothing
// except repository files the user deleted or renamed on the last page,
// which ask before they change anything. The rules live in TProgramOptions
// and the repository functions; this window shows them.
class TOptionsDLG : public QDialog {
    Q_OBJECT

  public:
    // onlyPreferred: the welcome assistant's use, only the first page.
    explicit TOptionsDLG(QWidget* parent = nullptr, bool onlyPreferred = false);
    ~TOptionsDLG() override;

    const TProgramOptions& Options() const { return options; }
    // The stored language differs from the one when the dialog opened.
    bool LanguageChanged() const { return options.language != startLanguage; }

    QTabWidget* OptionSelect = nullptr;
    // "Bevorzugte Module"
    QListWidget* preferredModList = nullptr;
    QPushButton* AllBtn = nullptr;
    QPushButton* NoneBtn = nullptr;
    QPushButton* ByManufacturerBtn = nullptr;
    // "Allgemein"
    QCheckBox* ShowNewDlgCBX = nullptr;
    QCheckBox* ShowTipsCBX = nullptr;
    QListWidget* LanguageList = nullptr;
    QSpinBox* AutosaveMinutesSpin = nullptr;
    // "Drucken/Exportieren"
    QCheckBox* LinesBWCBX = nullptr;
    QSpinBox* PenWidthSpin = nullptr;
    QSpinBox* NRSizeSpin = nullptr;
    QSpinBox* TopMarginSpin = nullptr;
    QSpinBox* LeftMarginSpin = nullptr;
    QSpinBox* BottomMarginSpin = nullptr;
    QSpinBox* RightMarginSpin = nullptr;
    QSpinBox* CellHeightSpin = nullptr;
    QSpinBox* FontHeightSpin = nullptr;
    QCheckBox* ShowPicturesCBX = nullptr;
    QCheckBox* FileNameCBX = nullptr;
    QCheckBox* ExportHeaderCBX = nullptr;
    // "Verzeichnisse", in the order of EditedFolders
    std::vector<QLineEdit*> folderEdits;
    std::vector<QPushButton*> folderButtons;
    // "Programm Log"
    QListWidget* LogList = nullptr;
    QPushButton* SaveLogBtn = nullptr;
    // "Objekte verwalten"
    QListWidget* RepositoryList = nullptr;
    QListWidget* ObjectList = nullptr;
    QPushButton* DeleteRepositoryBtn = nullptr;
    QPushButton* RenameRepositoryBtn = nullptr;
    QPushButton* DeleteObjectBtn = nullptr;
    QPushButton* RenameObjectBtn = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    QWidget* PreferredPage = nullptr;
    QWidget* GeneralPage = nullptr;
    QWidget* PrintPage = nullptr;
    QWidget* FoldersPage = nullptr;
    QWidget* LogPage = nullptr;
    QWidget* ObjectsPage = nullptr;

    // Asks for a new name (repositories and objects); tests replace it. An
    // empty answer means cancelled.
    std::function<std::string(const std::string& caption, const std::string& prompt, const std::string& old)>
        askName;

  public slots:
    void accept() override;

  private:
    QWidget* BuildPreferredPage();
    QWidget* BuildGeneralPage();
    QWidget* BuildPrintPage();
    QWidget* BuildFoldersPage();
    QWidget* BuildLogPage();
    QWidget* BuildObjectsPage();
    void ShowValues();
    void TakeValues();
    void ShowPreferredChecks();
    void PreferredItemChanged(QListWidgetItem* item);
    void ChooseByManufacturer();
    void LanguageClicked(QListWidgetItem* item);
    void ChooseFolder(int index);
    void FillLog();
    void SaveLog();
    void FillRepositories();
    void RepositoryChosen();
    void FillObjects();
    void SaveChosenRepository();
    void DeleteObject();
    void RenameObject();
    void DeleteRepository();
    void RenameRepository();
    void PageShown(int index);
    std::string ChosenRepositoryPath() const;

    TProgramOptions options;
    std::string startLanguage;
    std::vector<std::string> allModules;
    TRepositoryFile repository;
    bool showingPreferred = false;
};
