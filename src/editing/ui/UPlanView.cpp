#include "UPlanView.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <optional>

#include "UPieceDrag.h"
#include "UQtCanvas.h"

namespace {

std::optional<TPlanMouseButton> PlanButtonOf(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton:
            return TPlanMouseButton::Left;
        case Qt::RightButton:
            return TPlanMouseButton::Right;
        case Qt::MiddleButton:
            return TPlanMouseButton::Middle;
        default:
            return std::nullopt;
    }
}

}  // namespace

TPlanView::TPlanView(TPlanEditor& aLogic, QWidget* parent) : QWidget(parent), logic(aLogic) {
    setObjectName(QStringLiteral("PlanView"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAcceptDrops(true);
    // The raster covers every pixel: Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(50, 50);
    setCursor(Qt::CrossCursor);
}

TPlanShiftState TPlanView::ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
    TPlanShiftState s;
    s.shift = modifiers.testFlag(Qt::ShiftModifier);
    s.ctrl = modifiers.testFlag(Qt::ControlModifier);
    s.alt = modifiers.testFlag(Qt::AltModifier);
    s.left = buttons.testFlag(Qt::LeftButton);
    s.right = buttons.testFlag(Qt::RightButton);
    s.middle = buttons.testFlag(Qt::MiddleButton);
    return s;
}

int TPlanView::PlanKeyOf(int qtKey, Qt::KeyboardModifiers modifiers) {
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    switch (qtKey) {
        case Qt::Key_PageUp:
            return kPlanKeyPageUp;
        case Qt::Key_PageDown:
            return kPlanKeyPageDown;
        case Qt::Key_Insert:
            return kPlanKeyInsert;
        case Qt::Key_Delete:
            return kPlanKeyDelete;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return kPlanKeyEnter;
        case Qt::Key_Escape:
            return kPlanKeyEscape;
        case Qt::Key_Left:
            return kPlanKeyLeft;
        case Qt::Key_Right:
            return kPlanKeyRight;
        case Qt::Key_Up:
            return kPlanKeyUp;
        case Qt::Key_Down:
            return kPlanKeyDown;
        case Qt::Key_Plus:
            return keypad ? kPlanKeyNumPlus : 0;
        case Qt::Key_Minus:
            return keypad ? kPlanKeyNumMinus : 0;
        case Qt::Key_Menu:
            return kPlanKeyContextMenu;
        case Qt::Key_Shift:
            return kPlanKeyShift;
        case Qt::Key_Space:
            return ' ';
        default:
            break;
    }
    // Qt's codes of letters and digits are their upper-case characters.
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) {
        return qtKey;
    }
    return 0;
}

// The raster is drawn as it lies in memory: rows top first, 5-5-5 pixels in
// host order, exactly the layout of QImage::Format_RGB555. The QImage only
// refers to the buffer; it lives for this paint only, so a resize that moves
// the buffer cannot leave it dangling.
void TPlanView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const TImage& raster = logic.Raster();
    if (raster.width > 0 && raster.height > 0 && raster.Bits() != nullptr) {
        const QImage view(raster.Bits(), raster.width, raster.height, raster.scanWidth,
                          QImage::Format_RGB555);
        painter.drawImage(0, 0, view);
    }
    // A view of odd width or height is one pixel larger than the raster.
    if (raster.width < width()) {
        painter.fillRect(raster.width, 0, width() - raster.width, height(), Qt::white);
    }
    if (raster.height < height()) {
        painter.fillRect(0, raster.height, width(), height() - raster.height, Qt::white);
    }
    TQtCanvas canvas(painter);
    logic.PaintOverlay(canvas);
}

void TPlanView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    logic.SetViewSize(width(), height());
}

void TPlanView::mousePressEvent(QMouseEvent* event) {
    const auto button = PlanButtonOf(event->button());
    if (!button) {
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const QPoint p = event->position().toPoint();
    logic.MouseDown(*button, ShiftStateOf(event->modifiers(), event->buttons()), p.x(), p.y());
}

void TPlanView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    logic.MouseMove(ShiftStateOf(event->modifiers(), event->buttons()), p.x(), p.y());
}

void TPlanView::mouseReleaseEvent(QMouseEvent* event) {
    const auto button = PlanButtonOf(event->button());
    if (!button) {
        return;
    }
    const QPoint p = event->position().toPoint();
    logic.MouseUp(*button, ShiftStateOf(event->modifiers(), event->buttons()), p.x(), p.y());
}

// Qt sends press, release, double click, release: the first press already
// went through, so the double click itself only switches the piece.
void TPlanView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        logic.DoubleClick();
    }
}

void TPlanView::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    if (delta != 0) {
        logic.Wheel(delta);
    }
    event->accept();
}

void TPlanView::keyPressEvent(QKeyEvent* event) {
    const int key = PlanKeyOf(event->key(), event->modifiers());
    if (key != 0 && logic.KeyDown(key, ShiftStateOf(event->modifiers(), Qt::NoButton))) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TPlanView::keyReleaseEvent(QKeyEvent* event) {
    const int key = PlanKeyOf(event->key(), event->modifiers());
    if (key != 0) {
        logic.KeyUp(key, ShiftStateOf(event->modifiers(), Qt::NoButton));
    }
    QWidget::keyReleaseEvent(event);
}

void TPlanView::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    if (onPointerEntered) {
        onPointerEntered();
    }
}

// A piece dragged in from the strip, the list or the preview becomes the
// current piece and hangs at the pointer; it follows the pointer through the
// rest of the drag and after the drop until a click places it.
void TPlanView::dragEnterEvent(QDragEnterEvent* event) {
    TDraggedPiece piece;
    if (!ReadPieceMimeData(event->mimeData(), piece)) {
        event->ignore();
        return;
    }
    logic.SelectPieceByName(piece.module.toStdString(), piece.piece.toStdString());
    const QPoint p = event->position().toPoint();
    logic.DragEnter(p.x(), p.y());
    setCursor(Qt::PointingHandCursor);
    event->acceptProposedAction();
}

void TPlanView::dragMoveEvent(QDragMoveEvent* event) {
    const QPoint p = event->position().toPoint();
    logic.MouseMove(ShiftStateOf(event->modifiers(), Qt::NoButton), p.x(), p.y());
    event->acceptProposedAction();
}

void TPlanView::dropEvent(QDropEvent* event) {
    const QPoint p = event->position().toPoint();
    logic.MouseMove(ShiftStateOf(event->modifiers(), Qt::NoButton), p.x(), p.y());
    event->acceptProposedAction();
    setFocus(Qt::OtherFocusReason);
}

// Tab belongs to the plan (it never moves the focus out of the view).
bool TPlanView::focusNextPrevChild(bool) {
    return false;
}
