/*
 * Shows a plan's inventory as an editable table, with load, save, text export and print preview.
 * TInventoryGrid holds the rows and computes the cell texts, totals and edits, and the page
 * mirrors it into a QTableWidget. FillInventoryGrid rebuilds the grid from the host's plan and
 * catalogues and then every table row. The filling flag keeps the table's own change signals from
 * being read back as user edits while the code writes cells. A delegate draws each row's piece
 * into the picture column. The host callbacks may be empty, and then no plan, no catalogues or no
 * file name is used.
 */
#include "UInventoryPage.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <filesystem>

#include "PrintPreview.h"
#include "UElements.h"
#include "UInventoryPrint.h"
#include "UMessageBoxes.h"
#include "UQtCanvas.h"
#include "USettings.h"
#include "UTransAssi.h"

namespace {

constexpr int kRowHeight = 25;
// The plan window's default bedding and sleeper colours when the settings
// have none, as new pieces get them.
constexpr int kDefaultBeddingColor = 11193565;
constexpr int kDefaultSleeperColor = 11145489;
// One width per grid column; the array is sized by kColumns, so the column count and this list
// must change together.
constexpr int kColumnWidths[TInventoryGrid::kColumns] = {173, 89, 78, 56, 54, 53, 64, 64, 90, 260, 80};
const QColor kNegativeColor(Qt::red);
const QColor kUnknownColor(Qt::darkGray);

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

QString T(const char* key, const char* german) {
    return Q(TranslateDef(key, german));
}

// File filters are kept in the classic form "Description|*.a|..."; the
// dialog takes "Description (*.a);;...".
QString DialogFilter(const QString& pipeFilter) {
    const QStringList parts = pipeFilter.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        // Several patterns in one entry are separated by ";" in the stored form and by spaces in
        // the dialog's, so "Text|*.txt;*.csv" becomes "Text (*.txt *.csv)".
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << parts[i].trimmed() + QStringLiteral(" (") + patterns.simplified() + QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}

// The plans folder, where inventory files are kept beside their plans.
QString InventoryFolder(bool create) {
    const std::string folder = GetDataFolder(dfPlans, false);
    if (create) {
        std::error_code ignored;
        // Creation is only asked for before saving; a failure is ignored and the dialog opens
        // wherever it can.
        std::filesystem::create_directories(folder, ignored);
    }
    return Q(folder);
}

// The suffix parameter is not used; the parameter list matches AskSave's so either function can
// fill the page's file-name callbacks.
QString AskOpen(const QString& title, const QString& folder, const QString& filter, const QString&) {
    return QFileDialog::getOpenFileName(nullptr, title, folder, filter);
}

QString AskSave(const QString& title, const QString& folder, const QString& filter, const QString& suffix) {
    QFileDialog dialog(nullptr, title, folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without extension gets the suffix added by the dialog; Cancel gives an empty
    // string.
    dialog.setDefaultSuffix(suffix);
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
               ? dialog.selectedFiles().first()
               : QString();
}

QToolButton* CommandButton(QWidget* parent, const char* name, const QString& text, const QString& hint) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setToolTip(hint);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

QLabel* NamedLabel(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// Draws the piece of its row into the picture column.
class TThumbnailDelegate : public QStyledItemDelegate {
  public:
    TThumbnailDelegate(TInventoryGrid& aGrid, QObject* parent) : QStyledItemDelegate(parent), grid(aGrid) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        painter->save();
        // The cell's background is filled first because the item's text is empty and the thumbnail
        // may not cover the whole cell.
        painter->fillRect(option.rect, option.palette.base());
        const QRect cell = option.rect.adjusted(1, 1, -1, -1);
        // Moving the origin to the cell and clipping to it lets DrawThumbnail draw at 0,0 within
        // width by height, one pixel inside each border.
        painter->translate(cell.topLeft());
        painter->setClipRect(QRect(0, 0, cell.width(), cell.height()));
        TQtCanvas canvas(*painter);
        grid.DrawThumbnail(canvas, index.row(), cell.width(), cell.height());
        // Restores the painter's transform and clip, which it shares with the other cells.
        painter->restore();
    }

  private:
    TInventoryGrid& grid;
};

}  // namespace

TInventoryPage::TInventoryPage(THost aHost, QWidget* parent)
    : QWidget(parent), askOpenFileName(AskOpen), askSaveFileName(AskSave), host(std::move(aHost)) {
    setObjectName(QStringLiteral("InventoryPage"));
    BuildControls();
    Retranslate();
}

TInventoryPage::~TInventoryPage() = default;

void TInventoryPage::BuildControls() {
    // The table starts with one empty row; FillInventoryGrid sets the real row count.
    table = new QTableWidget(1, TInventoryGrid::kColumns, this);
    table->setObjectName(QStringLiteral("InventoryGrid"));
    table->verticalHeader()->setVisible(false);
    table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    for (int column = 0; column < TInventoryGrid::kColumns; ++column) {
        table->setColumnWidth(column, kColumnWidths[column]);
    }
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectItems);
    table->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                           QAbstractItemView::EditKeyPressed);
    // The delegate holds a reference to this page's grid and is owned by the table.
    table->setItemDelegateForColumn(TInventoryGrid::colPicture, new TThumbnailDelegate(grid, table));
    // Every cell change fires here, including those made by the code; CellEdited ignores them
    // while filling is set.
    connect(table, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) { CellEdited(item); });

    showAllCheck = new QCheckBox(QStringLiteral("Alle Elemente Anzeigen"), this);
    showAllCheck->setObjectName(QStringLiteral("INVShowAllCBX"));
    // Toggling the check box rebuilds the grid and the table with or without the pieces outside
    // the inventory's own entries.
    connect(showAllCheck, &QCheckBox::toggled, this, [this] { FillInventoryGrid(); });
    exportPricesCheck = new QCheckBox(QStringLiteral("Preisinformationen Drucken"), this);
    exportPricesCheck->setObjectName(QStringLiteral("ExpPriceCBX"));
    // The same box governs both the text export and the printout.
    exportPricesCheck->setChecked(true);

    openButton =
        CommandButton(this, "OpenInvBTN", QStringLiteral("Laden..."), QStringLiteral("Inventar laden"));
    saveButton = CommandButton(this, "SaveInvBTN", QStringLiteral("Speichern..."),
                               QStringLiteral("Inventar speichern"));
    exportButton = CommandButton(this, "ExportBTN", QStringLiteral("Exportieren..."),
                                 QStringLiteral("Inventar exportieren"));
    connect(openButton, &QToolButton::clicked, this, [this] { OpenInventory(); });
    connect(saveButton, &QToolButton::clicked, this, [this] { SaveInventory(); });
    printButton = CommandButton(this, "PrintBTN", QStringLiteral("Drucken..."),
                                QStringLiteral("Inventar drucken (Vorschau)"));
    connect(exportButton, &QToolButton::clicked, this, [this] { ExportInventory(); });
    connect(printButton, &QToolButton::clicked, this, [this] { PrintInventory(); });

    // The totals are filled by the program; they stay empty until the page
    // is first shown.
    valueLabel = NamedLabel(this, "ValueLBL", QString());
    missingLabel = NamedLabel(this, "MissValueLBL", QString());

    auto* commands = new QHBoxLayout;
    commands->addWidget(openButton);
    commands->addWidget(saveButton);
    commands->addWidget(exportButton);
    commands->addWidget(printButton);
    commands->addSpacing(12);
    commands->addWidget(showAllCheck);
    commands->addWidget(exportPricesCheck);
    commands->addStretch(1);

    // The totals sit under the grid, where the columns they sum end.
    auto* totals = new QHBoxLayout;
    totals->addStretch(1);
    totals->addWidget(NamedLabel(this, "ValueCaption", QStringLiteral("Wert:")));
    totals->addWidget(valueLabel);
    totals->addSpacing(24);
    totals->addWidget(NamedLabel(this, "MissValueCaption", QStringLiteral("Fehlbetrag:")));
    totals->addWidget(missingLabel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(commands);
    layout->addWidget(table, 1);
    layout->addLayout(totals);
}

void TInventoryPage::Retranslate() {
    QStringList titles;
    // Titles come in column order, one per column, as the header labels expect.
    for (const std::string& title : TInventoryGrid::ColumnTitles()) {
        titles << Q(title);
    }
    table->setHorizontalHeaderLabels(titles);
}

void TInventoryPage::FillInventoryGrid() {
    // The titles follow the language chosen since the page was last filled.
    Retranslate();
    // Missing host callbacks count as no plan and no catalogues.
    grid.Fill(host.plan ? host.plan() : nullptr,
              host.catalogues ? host.catalogues() : std::vector<TElement*>(), showAllCheck->isChecked());
    // filling stays set while items are created, so the itemChanged signals from setItem do not
    // reach the grid as edits.
    filling = true;
    // Repainting is suspended so the table is not redrawn after each of the many setItem calls.
    table->setUpdatesEnabled(false);
    table->clearContents();
    table->setRowCount(grid.RowCount());
    for (int row = 0; row < grid.RowCount(); ++row) {
        FillRow(row);
    }
    table->setUpdatesEnabled(true);
    filling = false;
    // After a refill the cursor starts on the first row's editable count column.
    table->setCurrentCell(0, TInventoryGrid::colHas);
    UpdateInventoryTotals();
}

void TInventoryPage::FillRow(int row) {
    const bool unknown = grid.RowUnknown(row);
    // Only rows backed by an inventory entry can be edited; other rows are shown read-only.
    const bool isEntry = grid.EntryOfRow(row) != nullptr;
    const QString unknownHint =
        unknown ? T("[InventoryUnknownPiece]", "Kein installierter Katalog kennt dieses Teil") : QString();
    for (int column = 0; column < TInventoryGrid::kColumns; ++column) {
        auto* item = new QTableWidgetItem(
            column == TInventoryGrid::colPicture ? QString() : Q(grid.CellText(row, column)));
        Qt::ItemFlags flags = Qt::ItemIsEnabled;
        // Editable cells are also the only selectable ones, so the single selection can only land
        // where typing is allowed.
        if (isEntry && TInventoryGrid::CanEdit(column)) {
            flags |= Qt::ItemIsSelectable | Qt::ItemIsEditable;
        }
        item->setFlags(flags);
        // The name and description columns keep left alignment and all other columns are centred.
        if (column != TInventoryGrid::colModule && column != TInventoryGrid::colElement &&
            column != TInventoryGrid::colDescription) {
            item->setTextAlignment(Qt::AlignCenter);
        }
        // A negative difference is red even on an unknown row; other cells of an unknown row are
        // grey.
        if (column == TInventoryGrid::colDifference && grid.DifferenceNegative(row)) {
            item->setForeground(kNegativeColor);
        } else if (unknown) {
            item->setForeground(kUnknownColor);
        }
        if (unknown) {
            // Unknown rows are italic in every column and carry the same tooltip on every cell.
            QFont font = item->font();
            font.setItalic(true);
            item->setFont(font);
            item->setToolTip(unknownHint);
        }
        table->setItem(row, column, item);
    }
}

void TInventoryPage::CellEdited(QTableWidgetItem* item) {
    // Edits made by the code, or on columns that cannot be edited, are ignored.
    if (filling || item == nullptr || !TInventoryGrid::CanEdit(item->column())) {
        return;
    }
    // Prices are read with "." and, for a keyboard of a decimal-comma
    // country, with the locale's decimal point as well.
    const QString point = QLocale().decimalPoint();
    // A single ASCII decimal point from the locale is passed on, for example "," in German, so
    // "1,50" reads as 1.5; any other locale falls back to ".".
    const char decimalPoint = point.size() == 1 && point[0].unicode() < 0x80 ? point[0].toLatin1() : '.';
    grid.SetEditText(item->row(), item->column(), item->text().toStdString(), decimalPoint);
    // The cells show what is stored: a price that did not read shows the
    // previous price again.
    filling = true;
    // Only these columns are rewritten, because an edit of the count or the price changes only
    // them in the row.
    for (const int column : {TInventoryGrid::colHas, TInventoryGrid::colDifference, TInventoryGrid::colPrice,
                             TInventoryGrid::colMissing}) {
        if (QTableWidgetItem* cell = table->item(item->row(), column)) {
            cell->setText(Q(grid.CellText(item->row(), column)));
            if (column == TInventoryGrid::colDifference) {
                // The difference cell is reset to the palette's text colour when it stops being
                // negative, because it may have been red before.
                cell->setForeground(grid.DifferenceNegative(item->row()) ? kNegativeColor
                                                                         : palette().color(QPalette::Text));
            }
        }
    }
    filling = false;
    UpdateInventoryTotals();
}

void TInventoryPage::UpdateInventoryTotals() {
    valueLabel->setText(Q(grid.ValueText()));
    missingLabel->setText(Q(grid.MissingText()));
    QPalette colours = missingLabel->palette();
    // The missing amount is red while it is positive and black otherwise.
    colours.setColor(QPalette::WindowText, grid.MissingPositive() ? kNegativeColor : QColor(Qt::black));
    missingLabel->setPalette(colours);
}

void TInventoryPage::OpenInventory() {
    const QString file = askOpenFileName(T("[LoadInventoryTitle]", "Inventar laden"), InventoryFolder(false),
                                         DialogFilter(T("[InventarFilter]", "LOXEL 2/3/4 Inventar|*.inv")),
                                         QStringLiteral("inv"));
    if (!file.isEmpty()) {
        // Each load result other than Loaded gets its own message; the grid is refilled afterwards
        // in every case, including when the dialog was cancelled.
        switch (grid.Load(file.toStdString())) {
            case TInventoryLoad::Loaded:
                break;
            case TInventoryLoad::NotInventory:
                ShowInformation(TranslateDef("[Illegal Inventory File]", "Ungültige Inventardatei"));
                break;
            case TInventoryLoad::Unreadable:
                ShowInformation(
                    TranslateDef("[Inventory Unreadable]", "Die Inventardatei kann nicht gelesen werden."));
                break;
        }
    }
    FillInventoryGrid();
}

void TInventoryPage::SaveInventory() {
    // The folder is created before saving so the dialog can open in it.
    const QString file =
        askSaveFileName(T("[SaveInventoryTitle]", "Inventar speichern"), InventoryFolder(true),
                        DialogFilter(QStringLiteral("LOXEL 2/3/4 Inventar|*.inv")), QStringLiteral("inv"));
    if (!file.isEmpty() && !grid.Save(file.toStdString())) {
        ShowInformation(
            TranslateDef("[Inventory Not Saved]", "Das Inventar konnte nicht gespeichert werden."));
    }
}

void TInventoryPage::ExportInventory() {
    const QString file =
        askSaveFileName(T("[ExportInventoryTitle]", "Inventar exportieren"), InventoryFolder(true),
                        DialogFilter(T("[TextFileFilter]", "Text Datei |*.txt")), QStringLiteral("txt"));
    // The prices check box decides whether prices go into the text file.
    if (!file.isEmpty() && !grid.Export(file.toStdString(), exportPricesCheck->isChecked())) {
        ShowInformation(TranslateDef("[Export failed]", "Export fehlgeschlagen"));
    }
}

void TInventoryPage::PrintInventory() {
    // Without a file-name callback the title's name part is empty and only "(Inventar)" remains.
    const std::string file = host.fileName ? host.fileName() : std::string();
    const std::string name = std::filesystem::path(file).filename().string();
    const std::string what = name + " (" + TranslateDef("[Inventory]", "Inventar") + ")";
    const TElement* plan = host.plan ? host.plan() : nullptr;
    // Bedding and sleeper colours come from the plan editor's settings, with the defaults above
    // when unset.
    const TInventoryPrint print(inventory, ReadInventoryPrintSettings(), exportPricesCheck->isChecked(), file,
                                LocalRegistry->GetIntValueDef("PlanEditor.DefaultBC", kDefaultBeddingColor),
                                LocalRegistry->GetIntValueDef("PlanEditor.DefaultSC", kDefaultSleeperColor));
    TPrintLayout layout;
    // Both lambdas capture print by reference, which holds because preview.exec runs modally
    // before print leaves scope.
    layout.SetPageMode([&print](double w, double h) { return print.InventoryPageCount(w, h); },
                       [&print](TCanvas& canvas, double w, int page, double h) {
                           print.PrintInventoryPage(canvas, w, page, h);
                       });
    // The author attribute is read only when there is a plan; otherwise it is empty.
    layout.Info = {what, plan != nullptr ? plan->GetAttributeValue("author") : std::string()};
    TPreviewForm preview(layout, nullptr, this);
    preview.Title = "LOXEL - " + what;
    preview.setWindowTitle(Q(preview.Title));
    preview.exec();
}
