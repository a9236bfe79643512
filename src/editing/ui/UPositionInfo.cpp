/*
 * Builds the floating position window from four stacked parts: a row of three check boxes, the
 * position panel with absolute and delta fields, the reference distance list, and the mouse info
 * labels. Each check box toggle reruns ShowPanels, and the fixed size layout makes the window
 * shrink or grow with the panels shown. The plan window pushes texts and positions in through the
 * setters and installs reposition and deltaMove. The Anwenden buttons call those callbacks with
 * the field values, and RefreshApplyButtons keeps a button disabled while its callback is empty.
 * The window's place is restored on construction and stored under the same key on every hide.
 */
#include "UPositionInfo.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "UQtCanvas.h"
#include "UToolWindowPlace.h"
#include "UTransAssiWindow.h"
#include "floatspin.h"

namespace {

// Shared by RestoreToolWindowPlace and StoreToolWindowPlace, so the place saved on hide is the one
// read back on the next construction.
const std::string kPlaceKey = "PositionInfoDLG";
// A custom item data role: SetReferenceLines stores each line's colour under it, apart from the
// display text, and TReferenceLineDelegate reads it back.
constexpr int kColorRole = Qt::UserRole + 1;
constexpr double kDeltaLimit = 100000;
constexpr double kPositionLimit = 1.0e9;
constexpr int kSpinDecimals = 1;
// Nine characters fit the widest delta value at one decimal, since -100000.0 is exactly nine
// characters.
constexpr int kSpinMaxCharacters = 9;

// Makes a field limited to -limit..limit, shown with one decimal and starting at 0. shortField
// caps the typed text at nine characters and is set only for the delta fields.
TFloatSpinEdit* NewSpin(QWidget* parent, const char* name, double limit, bool shortField) {
    auto* spin = new TFloatSpinEdit(parent);
    spin->setObjectName(QString::fromLatin1(name));
    spin->SetRange(-limit, limit);
    spin->SetDigits(kSpinDecimals);
    spin->SetPrecision(15);
    if (shortField) {
        spin->Editor()->setMaxLength(kSpinMaxCharacters);
    }
    spin->SetValue(0);
    return spin;
}

// The captions carry names too, so that the language files reach them.
QLabel* CaptionLabel(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

}  // namespace

// Draws a reference line: a square of the point's colour 2 to 20 pixels in
// from the left edge, 2 pixels inside the line's top and bottom, and the text
// 22 pixels in. The colours stay in the planner's red-green-blue order: Qt's
// colour values have the same order, so no byte swap is needed here.
class TReferenceLineDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Draws without the style's selection or focus look; the list is set to NoSelection, so only
    // the background, the colour square and the text appear.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QRect r = option.rect;
        // The save and restore around the pen change hand the painter back unchanged for the next
        // item.
        painter->save();
        painter->fillRect(r, option.palette.base());
        const int color = index.data(kColorRole).toInt();
        painter->fillRect(QRect(QPoint(r.left() + 2, r.top() + 2), QPoint(r.left() + 19, r.bottom() - 2)),
                          TQtCanvas::ToQColor(color));
        painter->setPen(option.palette.color(QPalette::Text));
        painter->drawText(QRect(r.left() + 22, r.top(), r.width() - 22, r.height()),
                          Qt::AlignLeft | Qt::AlignTop, index.data(Qt::DisplayRole).toString());
        painter->restore();
    }
};

// A tool window kept above other windows. The panels must exist before ShowPanels and
// TranslateWidget run, since both reach them through the members and object names set in the Build
// methods.
TPositionInfoDlg::TPositionInfoDlg(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("PositionInfoDlg"));
    setWindowTitle(QStringLiteral("Positionsinformationen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(BuildCheckRow());
    layout->addWidget(BuildPropPanel());
    layout->addWidget(BuildRefPointPanel());
    layout->addWidget(BuildPosInfoPanel());
    // With a fixed size constraint the window takes its layout's size hint, so hiding a panel
    // shrinks the window instead of leaving a gap.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    ShowPanels();
    TranslateWidget(this);
    RestoreToolWindowPlace(*this, kPlaceKey, false);
}

TPositionInfoDlg::~TPositionInfoDlg() = default;

QWidget* TPositionInfoDlg::BuildCheckRow() {
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("CheckPanel"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    PosInfoCheck = new QCheckBox(QStringLiteral("Positions Info"), row);
    PosInfoCheck->setObjectName(QStringLiteral("PosInfoCheck"));
    PosInfoCheck->setToolTip(
        QStringLiteral("Zeigt Informationen zum Element, das sich am nächsten bei der Maus befindet an."));
    // Position info and properties start checked and the reference points unchecked, so the
    // distance list stays hidden until it is asked for.
    PosInfoCheck->setChecked(true);
    PropCheck = new QCheckBox(QStringLiteral("Eigenschaften"), row);
    PropCheck->setObjectName(QStringLiteral("PropCheck"));
    PropCheck->setToolTip(QStringLiteral("Zeigt Positions-Eigenschaften  des aktiven Objekts"));
    PropCheck->setChecked(true);
    RefPointCheck = new QCheckBox(QStringLiteral("Ref.Points"), row);
    RefPointCheck->setObjectName(QStringLiteral("RefPointCheck"));
    RefPointCheck->setToolTip(QStringLiteral("Distanzen zu den einzelnen Referenzpunkten anzeigen"));
    for (QCheckBox* box : {PosInfoCheck, PropCheck, RefPointCheck}) {
        layout->addWidget(box);
        // Any of the three boxes reruns ShowPanels, which sets all three panels from the current
        // check states at once.
        connect(box, &QCheckBox::toggled, this, [this] { ShowPanels(); });
    }
    return row;
}

QWidget* TPositionInfoDlg::BuildPropPanel() {
    PropPanel = new QWidget(this);
    PropPanel->setObjectName(QStringLiteral("PropPanel"));
    auto* grid = new QGridLayout(PropPanel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(CaptionLabel(PropPanel, "AbsolutePosLabel", QStringLiteral("Absolute Position:")), 0, 0);
    XPosSpin = NewSpin(PropPanel, "XPosSpin", kPositionLimit, false);
    ZPosSpin = NewSpin(PropPanel, "ZPosSpin", kPositionLimit, false);
    YPosSpin = NewSpin(PropPanel, "YPosSpin", kPositionLimit, false);
    ApplyAbsolute = new QPushButton(QStringLiteral("Anwenden"), PropPanel);
    ApplyAbsolute->setObjectName(QStringLiteral("ApplyAbsolute"));
    grid->addWidget(XPosSpin, 0, 1);
    grid->addWidget(ZPosSpin, 0, 2);
    grid->addWidget(YPosSpin, 0, 3);
    grid->addWidget(ApplyAbsolute, 0, 4);
    grid->addWidget(CaptionLabel(PropPanel, "DeltaMoveLabel", QStringLiteral("Delta Verschiebung:")), 1, 0);
    dxSpin = NewSpin(PropPanel, "dxSpin", kDeltaLimit, true);
    dzSpin = NewSpin(PropPanel, "dzSpin", kDeltaLimit, true);
    dySpin = NewSpin(PropPanel, "dySpin", kDeltaLimit, true);
    ApplyDeltaBtn = new QPushButton(QStringLiteral("Anwenden"), PropPanel);
    ApplyDeltaBtn->setObjectName(QStringLiteral("ApplyDeltaBtn"));
    grid->addWidget(dxSpin, 1, 1);
    grid->addWidget(dzSpin, 1, 2);
    grid->addWidget(dySpin, 1, 3);
    grid->addWidget(ApplyDeltaBtn, 1, 4);
    connect(ApplyAbsolute, &QPushButton::clicked, this, [this] { ApplyAbsoluteClick(); });
    connect(ApplyDeltaBtn, &QPushButton::clicked, this, [this] { ApplyDeltaClick(); });
    return PropPanel;
}

QWidget* TPositionInfoDlg::BuildRefPointPanel() {
    RefPointPanel = new QWidget(this);
    RefPointPanel->setObjectName(QStringLiteral("RefPointPanel"));
    auto* layout = new QVBoxLayout(RefPointPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(
        CaptionLabel(RefPointPanel, "RefPointLabel", QStringLiteral("Distanzen zu den Referenzpunkten:")));
    ListBox1 = new QListWidget(RefPointPanel);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setItemDelegate(new TReferenceLineDelegate(ListBox1));
    // Lines are only read, never chosen, so selection is switched off.
    ListBox1->setSelectionMode(QAbstractItemView::NoSelection);
    ListBox1->setMinimumHeight(80);
    layout->addWidget(ListBox1);
    return RefPointPanel;
}

QWidget* TPositionInfoDlg::BuildPosInfoPanel() {
    PosInfoPanel = new QWidget(this);
    PosInfoPanel->setObjectName(QStringLiteral("PosInfoPanel"));
    auto* layout = new QGridLayout(PosInfoPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    ElementNameLbl = new QLabel(PosInfoPanel);
    ElementNameLbl->setObjectName(QStringLiteral("ElementNameLbl"));
    ElementInfoLbl = new QLabel(PosInfoPanel);
    ElementInfoLbl->setObjectName(QStringLiteral("ElementInfoLbl"));
    ElementInfoLbl->setWordWrap(true);
    MousePosLbl = new QLabel(PosInfoPanel);
    MousePosLbl->setObjectName(QStringLiteral("MousePosLbl"));
    layout->addWidget(ElementNameLbl, 0, 0, 1, 2);
    layout->addWidget(ElementInfoLbl, 1, 0, 1, 2);
    layout->addWidget(CaptionLabel(PosInfoPanel, "MouseLabel", QStringLiteral("Maus:")), 2, 0);
    layout->addWidget(MousePosLbl, 2, 1);
    layout->setColumnStretch(1, 1);
    return PosInfoPanel;
}

void TPositionInfoDlg::ShowPanels() {
    PropPanel->setVisible(PropCheck->isChecked());
    RefPointPanel->setVisible(RefPointCheck->isChecked());
    PosInfoPanel->setVisible(PosInfoCheck->isChecked());
}

void TPositionInfoDlg::SetMousePosText(const std::string& text) {
    MousePosLbl->setText(QString::fromStdString(text));
}

void TPositionInfoDlg::SetElementTexts(const std::string& nameLine, const std::string& infoLine) {
    ElementNameLbl->setText(QString::fromStdString(nameLine));
    ElementInfoLbl->setText(QString::fromStdString(infoLine));
}

void TPositionInfoDlg::SetReferenceLines(const std::vector<TPositionRefLine>& lines) {
    // clear deletes the old items, and an empty vector leaves the list empty. Each new item is
    // appended because it is created with the list as its parent.
    ListBox1->clear();
    for (const TPositionRefLine& line : lines) {
        auto* item = new QListWidgetItem(QString::fromStdString(line.text), ListBox1);
        item->setData(kColorRole, line.color);
    }
}

bool TPositionInfoDlg::ReferenceLinesShown() const {
    // Returns false while the window is hidden even if the box is checked, so a caller can tell
    // whether the distances would be seen at all.
    return isVisible() && RefPointCheck->isChecked();
}

void TPositionInfoDlg::SetPosition(const TVector3d& p) {
    // locked is cleared only after all three fields are written, so ApplyAbsoluteClick drops any
    // click handled in between.
    locked = true;
    XPosSpin->SetValue(p.x);
    ZPosSpin->SetValue(p.z);
    YPosSpin->SetValue(p.y);
    locked = false;
}

TVector3d TPositionInfoDlg::Position() const {
    // Built from the fields in x, y, z order, although the grid shows them as X, Z, Y from left to
    // right.
    return {XPosSpin->Value(), YPosSpin->Value(), ZPosSpin->Value()};
}

TVector3d TPositionInfoDlg::Delta() const {
    return {dxSpin->Value(), dySpin->Value(), dzSpin->Value()};
}

// Only the absolute fields and their button change here; the delta fields are left as they are,
// and their button is set by RefreshApplyButtons.
void TPositionInfoDlg::SetPositionEnabled(bool enabled) {
    for (QWidget* w : {static_cast<QWidget*>(XPosSpin), static_cast<QWidget*>(ZPosSpin),
                       static_cast<QWidget*>(YPosSpin), static_cast<QWidget*>(ApplyAbsolute)}) {
        w->setEnabled(enabled);
    }
    // Checks the callbacks again afterwards, so enabling the position part does not enable the
    // absolute button while no reposition is installed.
    RefreshApplyButtons();
}

// A button whose plan window installed nothing to carry it out stays grey
// instead of silently doing nothing.
void TPositionInfoDlg::RefreshApplyButtons() {
    // When reposition is installed, the absolute button keeps whatever SetPositionEnabled gave it.
    // The delta button depends on deltaMove alone.
    if (!reposition)
        ApplyAbsolute->setEnabled(false);
    ApplyDeltaBtn->setEnabled(static_cast<bool>(deltaMove));
}

void TPositionInfoDlg::ApplyAbsoluteClick() {
    // Does nothing while SetPosition is writing the fields, or when no callback is installed.
    if (!locked && reposition) {
        reposition(Position());
    }
}

void TPositionInfoDlg::ApplyDeltaClick() {
    // The delta fields keep their values after the move, so another click moves by the same amount
    // again.
    if (deltaMove) {
        deltaMove(Delta());
    }
}

void TPositionInfoDlg::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Callbacks installed while the window was hidden take effect on the button states here.
    RefreshApplyButtons();
    ShowToolWindowActivation(*this);
}

void TPositionInfoDlg::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Stores the place on every hide, under the key the constructor restores from.
    StoreToolWindowPlace(*this, kPlaceKey, false);
    // PopButtonUp is optional and is called only when it is set.
    if (PopButtonUp) {
        PopButtonUp();
    }
}

void TPositionInfoDlg::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Only activation changes are acted on; every other change event goes to QWidget alone.
    if (event->type() == QEvent::ActivationChange) {
        ShowToolWindowActivation(*this);
    }
}
