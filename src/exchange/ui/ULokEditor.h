#pragma once

#include <QDialog>
#include <QWidget>
#include <memory>

#include "UHLObjectEditor.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QSpinBox;
class QToolButton;
class T3dPreviewPanel;
class TElement;
class TFloatSpinEdit;
class TTimerSpeedButton;
class THLEditor;

// The view onto the ground plane in which the outlines are drawn and their
// points dragged.
class THeightLinesBox : public QWidget {
    Q_OBJECT

  public:
    explicit THeightLinesBox(THLEditor& editor, QWidget* parent);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    THLEditor& editor;
};

// "Spezial Objekt Editor": builds a solid from stacked outlines, part by
// part, with side walls, caps and pictures, turning in a 3D preview. The
// outlines are saved to and loaded from files of their own; after "OK" the
// caller takes the object as a "Wrapper" around a group of triangles.
class THLEditor : public QDialog {
    Q_OBJECT
    friend class THeightLinesBox;

  public:
    explicit THLEditor(QWidget* parent = nullptr);
    ~THLEditor() override;

    // After "OK": the object to place; none otherwise.
    std::unique_ptr<TElement> TakeElement();
    THLObjectEditor& State() { return state; }

    // The controls show the state anew (after loading, a new part, ...).
    void FillPartsList();
    void FillLineList();
    void RefreshPreview();
    void BuildObject();
    bool SaveTo(const QString& fileName);
    bool LoadFrom(const QString& fileName);

    QListWidget* PartsList = nullptr;
    QToolButton* AddHLO = nullptr;
    QToolButton* RemoveHLO = nullptr;
    QListWidget* LineList = nullptr;
    QToolButton* AddHL = nullptr;
    QToolButton* SpeedButton4 = nullptr;
    TFloatSpinEdit* ZPosSpin = nullptr;
    QPushButton* SetHeight = nullptr;
    QToolButton* PolyAddPt = nullptr;
    QPushButton* PolyDelPt = nullptr;
    TFloatSpinEdit* XPos = nullptr;
    TFloatSpinEdit* YPos = nullptr;
    TFloatSpinEdit* ZPos = nullptr;
    QLabel* PointNrLabel = nullptr;
    QCheckBox* FilledTop = nullptr;
    QCheckBox* FilledBottom = nullptr;
    QCheckBox* Transparent = nullptr;
    QRadioButton* SingleSides = nullptr;
    QRadioButton* FromAbove = nullptr;
    QSpinBox* rSpin = nullptr;
    QSpinBox* oSpin = nullptr;
    QSpinBox* lSpin = nullptr;
    QPushButton* FrontBtn = nullptr;
    QPushButton* RightBtn = nullptr;
    QPushButton* BackBtn = nullptr;
    QPushButton* LeftBtn = nullptr;
    QPushButton* TopBtn = nullptr;
    QPushButton* TopOnlyBtn = nullptr;
    QPushButton* RoofColorBtn = nullptr;
    QCheckBox* RasterCBX = nullptr;
    QCheckBox* ShowRasterCBX = nullptr;
    QSpinBox* XRasterSpin = nullptr;
    QSpinBox* ZRasterSpin = nullptr;
    QCheckBox* XeqZCBX = nullptr;
    TTimerSpeedButton* Zoom2dInBtn = nullptr;
    TTimerSpeedButton* Zoom2dOutBtn = nullptr;
    QScrollBar* XPosScroll = nullptr;
    QScrollBar* ZPosScroll = nullptr;
    THeightLinesBox* HeightLines = nullptr;
    T3dPreviewPanel* Preview = nullptr;
    QPushButton* ShowPreviewBtn = nullptr;
    QCheckBox* AutoRedrawCBX = nullptr;
    QPushButton* SaveBtn = nullptr;
    QPushButton* LoadBtn = nullptr;
    QCheckBox* PureLines = nullptr;
    QPushButton* ExportJava = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

  private:
    void BuildLayout();
    void ConnectControls();
    void PartsListClick();
    void ShowPartValues();
    void ShowPointValues();
    void PositionChanged();
    void CornersChanged();
    void FlagsChanged();
    void PictureClick(THLSide side, bool top, bool topOnly);
    void RoofColorClick();
    void RasterChanged(bool fromX);
    void SaveClick();
    void LoadClick();
    void ExportClick();
    void Changed();

    THLObjectEditor state;
    std::unique_ptr<TElement> element;
    bool lockRaster = false;
    bool lockPosition = false;
    bool lockPointNr = false;
    bool PartsSetupLocked = false;
};
