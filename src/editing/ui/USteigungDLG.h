#pragma once

#include <QDialog>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "UGradient.h"
#include "UHelix.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;
class QSpinBox;
class TFloatSpinEdit;

// The 3D preview of the chain. The dialog shows the chain from above in its
// own view and in the orbiting 3D preview with the two markers (red at end A,
// blue at the chosen joint); a preview installed here takes the 3D preview's
// place: the dialog makes one with create (the dialog as parent) and hands it
// the chain's pieces and the markers after every change.
struct TChainPreviewHook {
    std::function<QWidget*(QWidget* parent)> create;
    std::function<void(QWidget* preview, const std::vector<const TElement*>& pieces, const TVector3d& markerA,
                       const TVector3d& markerJoint)>
        show;
};
void SetChainPreviewHook(TChainPreviewHook hook);

// The chain seen from above: the joints joined by lines, each with its
// height, the red marker at end A and the blue one at the chosen joint.
class TChainView : public QWidget {
    Q_OBJECT

  public:
    explicit TChainView(QWidget* parent = nullptr);
    void SetChain(const TGradientChain* aChain, int aChosenJoint);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    const TGradientChain* chain = nullptr;
    int chosenJoint = 0;
};

// "Steigung / Wendel erstellen": an even gradient between the two ends of a
// chain of joined pieces, or the heights of single joints. The dialog works
// on copies; the plan window puts them into the plan when the dialog is
// accepted.
class TSteigungDLG : public QDialog {
    Q_OBJECT

  public:
    TSteigungDLG(const std::vector<TElement*>& orderedPieces, QWidget* parent = nullptr);
    ~TSteigungDLG() override;

    TGradientChain& Chain() { return *chain; }

    QRadioButton* RampCBX = nullptr;
    TFloatSpinEdit* OldHeightA = nullptr;
    TFloatSpinEdit* OldHeightB = nullptr;
    TFloatSpinEdit* OldHeightDiff = nullptr;
    TFloatSpinEdit* OldHeight1000 = nullptr;
    QPushButton* AnwendenBtn = nullptr;
    QRadioButton* SinglePointCBX = nullptr;
    QSpinBox* PosNrSpin = nullptr;
    TFloatSpinEdit* PointHeightSpin = nullptr;
    QRadioButton* HelixCBX = nullptr;
    QComboBox* CurveCBX = nullptr;
    QCheckBox* HelixRightCBX = nullptr;
    TFloatSpinEdit* TurnsSpin = nullptr;
    TFloatSpinEdit* HelixRiseSpin = nullptr;
    TFloatSpinEdit* DeckSpin = nullptr;
    TFloatSpinEdit* ClearanceSpin = nullptr;
    QLabel* HelixInfo = nullptr;
    QPushButton* HelixBtn = nullptr;
    TChainView* ChainView = nullptr;
    QWidget* Preview = nullptr;

    // The helix the fields describe now.
    THelixParameters HelixParameters() const;
    // Lays the helix on at end B (replacing one laid before); false, with
    // the reason in the information line, when it is refused.
    bool BuildHelixAtEnd();

  private:
    void FillFields();
    void ShowFields();
    void Apply();
    void JointChosen(int k);
    void JointHeightEntered(double h);
    void ModeChanged();
    void ChainChanged();
    void FillCurves(const std::vector<TElement*>& orderedPieces);
    void ShowHelixFigures();
    void ShowPreview(int joint);
    QWidget* CreatePreview();

    std::unique_ptr<TGradientChain> chain;
    TGradientFields fields;
    bool filling = false;
    std::vector<const TElement*> curves;
    // The markers the preview shows beside the chain.
    std::unique_ptr<TElement> markerA;
    std::unique_ptr<TElement> markerJoint;
};
