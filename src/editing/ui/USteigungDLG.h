#pragma once

#include <QDialog>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "UGradient.h"

class QLabel;
class QRadioButton;
class QSpinBox;
class TFloatSpinEdit;

// The 3D preview of the chain. The dialog shows the chain from above in its
// own view; when a 3D preview widget is installed here, the dialog makes one
// with create (the dialog as parent) and hands it the chain's pieces and the
// two markers (red at end A, blue at the chosen joint) after every change.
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
    TChainView* ChainView = nullptr;
    QWidget* Preview = nullptr;

  private:
    void FillFields();
    void ShowFields();
    void Apply();
    void JointChosen(int k);
    void JointHeightEntered(double h);
    void ModeChanged();
    void ChainChanged();

    std::unique_ptr<TGradientChain> chain;
    TGradientFields fields;
    bool filling = false;
};
