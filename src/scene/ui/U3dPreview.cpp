/*
 * Puts a 3D preview on screen. The paint box draws the helper's raster and passes it the widget's
 * size and the mouse. The panel owns the helper and drives it from two zoom buttons and a rotation
 * timer, and the dialog only hosts one panel. The helper reports each finished render through
 * onRendered, which only schedules a repaint of the paint box, so rendering and painting stay
 * apart. The timer turns the view only while the check box is set and the panel is visible.
 */
#include "U3dPreview.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <numbers>

#include "URaster.h"
#include "UTimerSpeedButton.h"
#include "UTransAssiWindow.h"

namespace {

// Every button other than left and right is treated as the middle one.
TPreviewButton ButtonOf(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton:
            return pbLeft;
        case Qt::RightButton:
            return pbRight;
        default:
            return pbMiddle;
    }
}

TTimerSpeedButton* NewZoomButton(const char* name, const QString& caption, const QString& hint,
                                 QWidget* parent) {
    auto* button = new TTimerSpeedButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(caption);
    button->setToolTip(hint);
    // Set so the button repeats while held down; each repeat reaches the helper through the
    // clicked signal.
    button->SetTimeBtnState(TTimerSpeedButton::tbAllowTimer);
    return button;
}

}  // namespace

TPreviewPaintBox::TPreviewPaintBox(TPreviewHelper& helper, QWidget* parent) : QWidget(parent), ph(helper) {
    setObjectName(QStringLiteral("PaintBox"));
    setMinimumSize(120, 120);
    // paintEvent fills its whole rectangle itself, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// The raster lies in memory exactly as QImage::Format_RGB555 (rows top first);
// the QImage only refers to it for this paint.
void TPreviewPaintBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // White shows wherever the raster is smaller than the widget or has no pixels yet.
    painter.fillRect(rect(), Qt::white);
    const TImage& raster = ph.Image();
    if (raster.width > 0 && raster.height > 0 && raster.Bits() != nullptr) {
        // scanWidth is given as bytes per line, so rows padded beyond width * 2 bytes still line
        // up.
        const QImage view(raster.Bits(), raster.width, raster.height, raster.scanWidth,
                          QImage::Format_RGB555);
        painter.drawImage(0, 0, view);
    }
}

void TPreviewPaintBox::resizeEvent(QResizeEvent*) {
    // The helper gets the new client size; the raster it then keeps is what paintEvent draws.
    ph.Resized(width(), height());
}

void TPreviewPaintBox::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    ph.MouseDown(p.x(), p.y(), ButtonOf(event->button()));
}

void TPreviewPaintBox::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    ph.MouseMove(p.x(), p.y());
}

void TPreviewPaintBox::mouseReleaseEvent(QMouseEvent* event) {
    ph.MouseUp(ButtonOf(event->button()));
}

T3dPreviewPanel::T3dPreviewPanel(QWidget* parent)
    : QWidget(parent), ph(std::make_unique<TPreviewHelper>(200, 200)) {
    setObjectName(QStringLiteral("Preview"));
    PaintBox = new TPreviewPaintBox(*ph, this);
    AutoRotationCBX = new QCheckBox(QStringLiteral("Auto - Rotation"), this);
    AutoRotationCBX->setObjectName(QStringLiteral("AutoRotationCBX"));
    AutoRotationCBX->setChecked(true);
    ZoomOutBtn = NewZoomButton("ZoomOutBtn", QStringLiteral("-"), QStringLiteral("Weiter weg"), this);
    ZoomInBtn = NewZoomButton("ZoomInBtn", QStringLiteral("+"), QStringLiteral("Näher heran"), this);
    Timer1 = new QTimer(this);
    Timer1->setInterval(kRotateMs);

    auto* bar = new QHBoxLayout;
    bar->addWidget(AutoRotationCBX);
    bar->addStretch(1);
    bar->addWidget(ZoomOutBtn);
    bar->addWidget(ZoomInBtn);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PaintBox, 1);
    layout->addLayout(bar);

    // Set only after PaintBox exists, since the callback uses it.
    ph->onRendered = [this] { PaintBox->update(); };
    connect(ZoomOutBtn, &QToolButton::clicked, this, [this] { ph->Smaller(); });
    connect(ZoomInBtn, &QToolButton::clicked, this, [this] { ph->Bigger(); });
    // Checking and unchecking both go through UpdateTimer, so checking the box on a hidden panel
    // leaves the timer stopped.
    connect(AutoRotationCBX, &QCheckBox::toggled, this, [this] { UpdateTimer(); });
    // pi / 36 radians is 5°, so with the 55 ms interval the view turns about 91° a second.
    connect(Timer1, &QTimer::timeout, this, [this] { ph->RotateY(std::numbers::pi / 36); });
}

T3dPreviewPanel::~T3dPreviewPanel() {
    // The helper's callback reaches the paint box, which Qt frees after this
    // body; nothing may render on the way out.
    ph->onRendered = nullptr;
}

void T3dPreviewPanel::ShowElements(const std::vector<TPreviewFiller>& list) {
    ph->SetElements(list, false, false);
    ph->ResetCamera(true);
}

void T3dPreviewPanel::Clear() {
    ph->ClearElement();
    // Renders straight away, since with auto-rotation off nothing else would redraw the emptied
    // scene.
    ph->Render();
}

void T3dPreviewPanel::ResetCamera() {
    ph->ResetCamera(true);
}

void T3dPreviewPanel::SetAutoRotation(bool on) {
    AutoRotationCBX->setChecked(on);
}

bool T3dPreviewPanel::AutoRotation() const {
    return AutoRotationCBX->isChecked();
}

// The timer runs only while the preview can be seen: a hidden dialog kept
// for later must not render 18 times a second.
void T3dPreviewPanel::UpdateTimer() {
    if (AutoRotationCBX->isChecked() && isVisible()) {
        Timer1->start();
    } else {
        Timer1->stop();
    }
}

void T3dPreviewPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    UpdateTimer();
}

void T3dPreviewPanel::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Stopped whatever the check box says; showEvent starts it again if the box is still checked.
    Timer1->stop();
}

TP3dDlg::TP3dDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("P3dDlg"));
    setWindowTitle(QStringLiteral("Vorschau"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    Preview = new T3dPreviewPanel(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Preview);
    resize(320, 340);
    TranslateWidget(this);
}
