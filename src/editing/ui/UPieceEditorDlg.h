#pragma once

#include <QDialog>
#include <memory>
#include <string>

class QAbstractButton;
class QLabel;
class QTimer;
class QWidget;
class TElement;
class TFloatSpinEdit;
class TPlanEditForm;

// The catalogue piece editor: a plan window in its element editor mode with
// the editor's tool panel above it. The piece is shown alone; "S" takes it
// apart into segments, polygons and connector markers, "C" puts them
// together into a rail again. The work itself lies in UPieceEditor.
class TPieceEditorDlg : public QDialog {
    Q_OBJECT

  public:
    TPieceEditorDlg(const TElement& piece, const std::string& moduleName, QWidget* parent = nullptr);
    ~TPieceEditorDlg() override;

    TPlanEditForm* Form() const { return form; }
    // The plan being edited.
    const TElement* PlanRoot() const;

    // The panel's commands.
    void SplitBtnClick();
    void ConvertToDrivableBtnClick();
    // Asks for position and angle, then inserts the new connector.
    void NewConnectorBtnClick();
    void AddConnector(double x, double z, double angleDegrees);
    void NewLSegBtnClick();
    void NewArcBtnClick();
    void EditAsTextClick();
    // Replaces the plan by the elements text names; false (with a message,
    // the plan unchanged) when the text does not read as elements.
    bool ApplyText(const std::string& text);
    void PrintPlanBtnClick();

  private:
    QAbstractButton* AddToolButton(QWidget* panel, const char* name, const QString& caption,
                                   const QString& hint);
    QWidget* BuildToolPanel();
    QWidget* BuildConnectorPanel();
    void UpdateConnectorPanel();
    void ConnectorFieldsChanged();
    void AfterChange();
    TElement* EditedMarker() const;

    std::unique_ptr<TElement> railinfo;
    TPlanEditForm* form = nullptr;
    QAbstractButton* splitButton = nullptr;
    QAbstractButton* combineButton = nullptr;
    QAbstractButton* acceptButton = nullptr;
    QWidget* connectorPanel = nullptr;
    TFloatSpinEdit* conPosXSpin = nullptr;
    TFloatSpinEdit* conPosZSpin = nullptr;
    TFloatSpinEdit* conAngleSpin = nullptr;
    QLabel* connectorNameLbl = nullptr;
    QTimer* panelTimer = nullptr;
    bool fillingPanel = false;
};

// Shows piece (a catalogue "Rail" of module moduleName) in the piece editor.
// When the user accepts the changes, the piece's content is replaced by that
// of the edited rail and true is returned; discarding leaves it as it was.
bool EditPieceInEditor(QWidget* parent, TElement& piece, const std::string& moduleName);

// "Element Dumper": the whole plan of form as text in an editor; on OK the
// plan is replaced by the elements of the edited text (one undo step).
// Text that does not read as elements is refused with a message and the
// plan stays as it was. True when the plan was replaced.
bool EditPlanAsText(QWidget* parent, TPlanEditForm& form);
// The same without the editor: the plan of form replaced by text.
bool ApplyPlanText(TPlanEditForm& form, const std::string& text);
