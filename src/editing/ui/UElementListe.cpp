/*
 * Fills and drives the floating piece list, where each catalogue piece becomes one
 * "piece<tab>module" row. That row text is the only place the pair is kept, so selecting, picking
 * and dragging all split it back at the first tab. A click or a step key passes the pair to
 * SelectCurrentElement, and a drag builds the piece drag data from the same split. A delegate
 * draws the rows with the module names aligned at a tab stop, which resizeEvent keeps at a third
 * of the viewport width. The window restores its place when built, stores it on every hide and
 * then calls PopButtonUp.
 */
#include "UElementListe.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTextOption>
#include <QVBoxLayout>

#include "UPieceDrag.h"
#include "UToolWindowPlace.h"
#include "UTransAssiWindow.h"

namespace {

// The constructor reads the place under this key and hideEvent writes it, so both must use the
// same key.
const std::string kPlaceKey = "ElementListDLG";

// SelectElement builds its search text here too, so rows and lookups always match; piece "G1" in
// module "M" gives "G1\tM".
QString ItemText(const std::string& pieceName, const std::string& moduleName) {
    return QString::fromStdString(pieceName) + QLatin1Char('\t') + QString::fromStdString(moduleName);
}

// Everything before the first tab is the piece, the rest the module; a piece
// whose own name holds a tab therefore splits wrongly and is not found.
void SplitItemText(const QString& text, QString& pieceName, QString& moduleName) {
    // "G1\tM" gives tab 2, piece "G1" and module "M"; text without a tab gives the whole text as
    // piece and an empty module.
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    pieceName = tab < 0 ? text : text.left(tab);
    moduleName = tab < 0 ? QString() : text.mid(tab + 1);
}

// Q, or plus on the numeric keypad, steps forward; the main keyboard's plus has no KeypadModifier
// and is left to the list.
bool IsNextKey(const QKeyEvent& key) {
    return key.key() == Qt::Key_Q || (key.key() == Qt::Key_Plus && (key.modifiers() & Qt::KeypadModifier));
}

// W, or minus on the numeric keypad, steps backward.
bool IsPreviousKey(const QKeyEvent& key) {
    return key.key() == Qt::Key_W || (key.key() == Qt::Key_Minus && (key.modifiers() & Qt::KeypadModifier));
}

}  // namespace

// Draws the items with the module names lined up at a tab stop a third of
// the list's width in, as the window has always shown them.
class TTabStopDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString text = opt.text;
        // The style draws only background, focus and selection with the text cleared; the text is
        // then drawn below so the tab stop applies, and is not drawn twice.
        opt.text.clear();
        const QWidget* widget = opt.widget;
        QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        QTextOption textOption(Qt::AlignLeft | Qt::AlignVCenter);
        // The floor of 1 keeps a zero-width viewport from giving a zero tab distance.
        textOption.setTabStopDistance(std::max(tabStop, 1.0));
        textOption.setWrapMode(QTextOption::NoWrap);
        painter->save();
        // Selected rows take the highlighted-text colour so the text stays readable on the
        // selection background.
        painter->setPen(opt.palette.color(QPalette::Normal, (opt.state & QStyle::State_Selected)
                                                                ? QPalette::HighlightedText
                                                                : QPalette::Text));
        painter->drawText(QRectF(opt.rect).adjusted(2, 0, 0, 0), text, textOption);
        painter->restore();
    }

    // Start value, used until the first resizeEvent sets a third of the viewport width.
    double tabStop = 80;
};

// Only the first item is dragged; with single selection that is the one row. Ownership of the data
// passes to Qt through release.
QMimeData* TPieceListBox::mimeData(const QList<QListWidgetItem*>& items) const {
    if (items.isEmpty()) {
        return nullptr;
    }
    QString pieceName;
    QString moduleName;
    SplitItemText(items.first()->text(), pieceName, moduleName);
    return PieceMimeData(moduleName, pieceName).release();
}

TElementlistDLG::TElementlistDLG(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("ElementlistDLG"));
    setWindowTitle(QStringLiteral("Schiene aus Liste auswählen"));
    ListBox1 = new TPieceListBox(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox1->setDragEnabled(true);
    ListBox1->setDragDropMode(QAbstractItemView::DragOnly);
    ListBox1->setUniformItemSizes(true);
    // The delegate is parented to the list, so Qt deletes it with the list; the pointer is kept
    // for resizeEvent.
    delegate = new TTabStopDelegate(ListBox1);
    ListBox1->setItemDelegate(delegate);
    // The filter sees the step keys before the list's own key handling.
    ListBox1->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ListBox1);
    resize(300, 400);
    // Only clicks pick a piece; moving the current row with the arrow keys hands nothing over.
    connect(ListBox1, &QListWidget::itemClicked, this, [this](QListWidgetItem*) { PickCurrentItem(); });
    TranslateWidget(this);
    // Runs after resize, so a stored place overrides the 300 by 400 default.
    RestoreToolWindowPlace(*this, kPlaceKey, true);
}

TElementlistDLG::~TElementlistDLG() = default;

void TElementlistDLG::SelectElement(const std::string& moduleName, const std::string& pieceName) {
    const QString wanted = ItemText(pieceName, moduleName);
    for (int row = 0; row < ListBox1->count(); ++row) {
        // Exact match on the rebuilt text; setCurrentRow does not emit itemClicked, so this never
        // calls SelectCurrentElement back.
        if (ListBox1->item(row)->text() == wanted) {
            ListBox1->setCurrentRow(row);
            return;
        }
    }
}

void TElementlistDLG::ClearPieces() {
    ListBox1->clear();
}

void TElementlistDLG::AddPiece(const std::string& pieceName, const std::string& moduleName) {
    ListBox1->addItem(ItemText(pieceName, moduleName));
}

void TElementlistDLG::PickCurrentItem() {
    const QListWidgetItem* item = ListBox1->currentItem();
    // Nothing happens without an installed handler or a current row.
    if (!SelectCurrentElement || item == nullptr) {
        return;
    }
    QString pieceName;
    QString moduleName;
    SplitItemText(item->text(), pieceName, moduleName);
    SelectCurrentElement(moduleName.toStdString(), pieceName.toStdString());
}

void TElementlistDLG::StepCurrentItem(bool forward) {
    const int count = ListBox1->count();
    if (count == 0) {
        return;
    }
    const int row = ListBox1->currentRow();
    int next = 0;
    if (forward) {
        // Wraps around: with 3 rows, forward from row 2 gives 0, and from no current row (-1)
        // gives 0.
        next = row + 1 >= count ? 0 : row + 1;
    } else {
        // Backward from row 0 or from no current row gives count - 1, e.g. 2 for 3 rows.
        next = row <= 0 ? count - 1 : row - 1;
    }
    ListBox1->setCurrentRow(next);
    // Unlike the arrow keys, a step hands the new piece over at once.
    PickCurrentItem();
}

bool TElementlistDLG::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ListBox1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (IsNextKey(*key) || IsPreviousKey(*key)) {
            StepCurrentItem(IsNextKey(*key));
            // Consuming the key keeps the list from also acting on Q, W, plus or minus.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TElementlistDLG::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    ShowToolWindowActivation(*this);
}

void TElementlistDLG::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    StoreToolWindowPlace(*this, kPlaceKey, true);
    if (PopButtonUp) {
        PopButtonUp();
    }
}

void TElementlistDLG::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A 300-pixel-wide viewport gives a tab stop of 100; the repaint applies it to the visible
    // rows.
    delegate->tabStop = ListBox1->viewport()->width() / 3.0;
    ListBox1->viewport()->update();
}

void TElementlistDLG::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) {
        ShowToolWindowActivation(*this);
    }
}
