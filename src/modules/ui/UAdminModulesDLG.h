#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "UAdminModules.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QWidget;

// "Module Verwalten": the descriptive attributes of a catalogue and of its
// pieces, new catalogues and pieces. Works on a copy of the catalogue; the
// rules and the saving live in TAdminModules. Saved catalogues are always
// user copies, so the installation's files are never changed.
class TAdminModulesDLG : public QDialog {
    Q_OBJECT

  public:
    explicit TAdminModulesDLG(QWidget* parent = nullptr);
    ~TAdminModulesDLG() override;

    TAdminModules logic;
    // Asks for a name ("Name:"); tests replace it. Empty: cancelled.
    std::function<std::string()> askName;
    // "Im Editor öffnen": the piece editor lives above the catalogues, so the
    // planner hands it in. True when the user accepted a changed piece.
    static inline std::function<bool(QWidget* parent, TElement& piece, const std::string& moduleName)>
        editPiece;

    QListWidget* ModuleList = nullptr;
    QPushButton* NewModuleBtn = nullptr;
    QGroupBox* ModuleInfoGroup = nullptr;
    QLineEdit* FileNameEdit = nullptr;
    QComboBox* ManufacturerList = nullptr;
    QComboBox* GaugeList = nullptr;
    QLineEdit* AuthorEdit = nullptr;
    QLineEdit* SpurBreiteEdit = nullptr;
    QLineEdit* BettungsbreiteEdit = nullptr;
    QLineEdit* RemarkEdit = nullptr;
    QWidget* PiecePanel = nullptr;
    QListWidget* ElementList = nullptr;
    QPushButton* NewElement = nullptr;
    QWidget* PreviewPB = nullptr;
    QPushButton* EditorBtn = nullptr;
    QLineEdit* Info0Edit = nullptr;
    QLineEdit* Info1Edit = nullptr;
    QLineEdit* Info2Edit = nullptr;
    QLineEdit* RailRemarkEdit = nullptr;
    // In the order of AdminPieceKinds().
    std::vector<QRadioButton*> kindButtons;
    QLineEdit* TransitionText = nullptr;
    QCheckBox* LFlexCBX = nullptr;
    QPushButton* OKBtn = nullptr;

    void ChooseModule(const QString& name);
    void ChoosePiece(const QString& name);
    void CreateModule();
    void CreatePiece();
    // Opens the active piece in the piece editor; an accepted edit marks the
    // piece changed, so it is saved with the catalogue.
    void EditPiece();
    // Draws the active piece fitted into the preview.
    void DrawPiecePreview(QWidget* box);

  public slots:
    void done(int result) override;

  private:
    QWidget* BuildModuleInfo();
    QWidget* BuildPiecePanel();
    void FillModuleList(const std::string& select);
    void ShowModuleInfo();
    void ShowPieceInfo();
    void ModuleFieldEdited();
    void PieceFieldEdited();
    QString ChosenKind() const;

    bool lockModuleInfo = false;
    bool lockElementInfo = false;
};
