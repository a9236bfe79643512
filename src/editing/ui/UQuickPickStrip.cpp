/*
 * Shows the plan editor's quick pick cells in a one row strip and turns presses, drags and
 * hovering into calls on the editor. Painting and the meaning of each cell stay in TPlanEditor;
 * the strip only turns x positions into cell indices. A press makes a cell current and arms a
 * drag, which starts once the pointer has moved far enough with the left button held. Hovering
 * without a press updates a floating hint label, which a single shot timer hides.
 */
#include "UQuickPickStrip.h"

#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include "UElements.h"
#include "UPieceDrag.h"
#include "UQtCanvas.h"

TQuickPickStrip::TQuickPickStrip(TPlanEditor& aLogic, QWidget* parent) : QWidget(parent), logic(aLogic) {
    setObjectName(QStringLiteral("QuickPickStrip"));
    setMouseTracking(true);
    // The strip is exactly one cell high and at least one cell wide.
    setFixedHeight(TPlanEditor::kQuickPickCellWidth);
    setMinimumWidth(TPlanEditor::kQuickPickCellWidth);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Qt::ToolTip makes the label its own borderless top-level window, so it can appear below the
    // strip, outside the parent's area.
    hint = new QLabel(this, Qt::ToolTip);
    hint->setObjectName(QStringLiteral("QuickPickHint"));
    hint->setWordWrap(true);
    hint->setMaximumWidth(kHintMaxWidth);
    hint->setMargin(3);
    hint->setFrameShape(QFrame::Box);
    hint->setAutoFillBackground(true);
    hintTimer = new QTimer(this);
    hintTimer->setSingleShot(true);
    connect(hintTimer, &QTimer::timeout, this, [this] { HideHint(); });
}

TQuickPickStrip::~TQuickPickStrip() = default;

int TQuickPickStrip::VisibleCells() const {
    return TPlanEditor::QuickPickVisibleCells(width());
}

int TQuickPickStrip::CellAt(int x) const {
    // Integer division of the x position: with 50 pixel cells, x = 120 gives cell 2, and any
    // negative x gives -1.
    return x < 0 ? -1 : x / TPlanEditor::kQuickPickCellWidth;
}

void TQuickPickStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    TQtCanvas canvas(painter);
    logic.DrawQuickPickStrip(canvas, width(), height());
}

void TQuickPickStrip::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    HideHint();
    pressPos = event->position().toPoint();
    pressed = true;
    logic.QuickPickClick(CellAt(pressPos.x()));
    update();
}

void TQuickPickStrip::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (pressed && event->buttons().testFlag(Qt::LeftButton)) {
        // Uses the Manhattan distance, so moving 3 pixels right and 2 down reaches 5 and starts
        // the drag. pressed is cleared first, so one press starts at most one drag.
        if ((p - pressPos).manhattanLength() >= kDragStartDistance) {
            pressed = false;
            StartDrag();
        }
        return;
    }
    const int cell = CellAt(p.x());
    // Only a change of cell shows the hint again, so moving inside one cell does not restart the
    // timer.
    if (cell != hintCell) {
        ShowHint(cell);
    }
}

void TQuickPickStrip::mouseReleaseEvent(QMouseEvent*) {
    pressed = false;
}

void TQuickPickStrip::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    // Forgetting the cell lets the hint show again when the pointer comes back into the same cell.
    hintCell = -1;
}

// The hint sits below the cell; it stays while the pointer wanders over the
// window's other controls and goes after ten seconds or when the pointer
// enters the plan view.
void TQuickPickStrip::ShowHint(int cell) {
    hintCell = cell;
    const std::string text = logic.QuickPickHint(cell);
    if (text.empty()) {
        HideHint();
        return;
    }
    hint->setText(QString::fromStdString(text));
    hint->adjustSize();
    hint->move(mapToGlobal(QPoint(cell * TPlanEditor::kQuickPickCellWidth, height())));
    hint->show();
    // Each new hint restarts the ten second timer.
    hintTimer->start(kHintMilliseconds);
}

void TQuickPickStrip::HideHint() {
    hintTimer->stop();
    hint->hide();
}

void TQuickPickStrip::StartDrag() {
    const TElement* piece = logic.CurrentPiece();
    if (piece == nullptr) {
        return;
    }
    auto* drag = new QDrag(this);
    // release hands the MIME data to QDrag, which takes ownership of it.
    drag->setMimeData(
        PieceMimeData(QString::fromStdString(ModuleNameOfPiece(piece)), QString::fromStdString(piece->name))
            .release());
    // exec returns only when the drop is made or cancelled.
    drag->exec(Qt::CopyAction);
}
