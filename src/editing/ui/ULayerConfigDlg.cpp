/*
 * Edits a copy of the plan's layer lines, one list row per layer, where row i always shows
 * layers[i]. Selecting rows fills the number label, alias field and mode box from the first
 * selected line. Each edit changes the copy, passes number, alias and mode through setLayer at
 * once and redraws the row, and Lines() returns the edited copy. The filling flag covers the time
 * SelectionChanged writes the fields, so that AliasEdited and ModeChosen ignore those writes.
 */
#include "ULayerConfigDlg.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include "UDialogParts.h"
#include "UTransAssi.h"
#include "UTransAssiWindow.h"

namespace {

QString ModeCaption(int mode) {
    // Captions for modes 0 to 3 in ModeBox order, since the box index is used as the mode value.
    static const char* const kModes[][2] = {{"[LayerModeHidden]", "Ausgeblendet"},
                                            {"[LayerModeWireFrame]", "Drahtgitter"},
                                            {"[LayerModeFaint]", "Angedeutet"},
                                            {"[LayerModeNormal]", "Normal"}};
    // Any mode outside 0..3 is captioned as the last entry, e.g. mode 7 gives index 3.
    const int m = mode >= 0 && mode <= 3 ? mode : 3;
    return QString::fromStdString(TranslateDef(kModes[m][0], kModes[m][1]));
}

}  // namespace

TLayerConfigDlg::TLayerConfigDlg(std::vector<TLayerLine> lines, TSetLayer aSetLayer, QWidget* parent)
    : QDialog(parent), layers(std::move(lines)), setLayer(std::move(aSetLayer)) {
    setObjectName(QStringLiteral("LayerConfigDlg"));
    setWindowTitle(QStringLiteral("Ebenen Einstellungen"));
    LayerList = new QListWidget(this);
    LayerList->setObjectName(QStringLiteral("LayerList"));
    LayerList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Rows are added empty and then given their text by ShowLine, which indexes layers by the row
    // number.
    for (std::size_t i = 0; i < layers.size(); ++i) {
        LayerList->addItem(QString());
        ShowLine(static_cast<int>(i));
    }
    // Shows a number, which needs no translation: no object name.
    NumberLabel = new QLabel(this);
    AliasEdit = new QLineEdit(this);
    AliasEdit->setObjectName(QStringLiteral("AliasEdit"));
    ModeBox = new QComboBox(this);
    ModeBox->setObjectName(QStringLiteral("ModeBox"));
    // Item index m is mode m; ModeChosen stores the chosen index as the mode.
    for (int m = 0; m <= 3; ++m) {
        ModeBox->addItem(ModeCaption(m));
    }
    auto* fields = new QFormLayout;
    fields->addRow(NamedLabel(this, "NumberCaption", QStringLiteral("Nummer:")), NumberLabel);
    fields->addRow(NamedLabel(this, "AliasCaption", QStringLiteral("Name:")), AliasEdit);
    fields->addRow(NamedLabel(this, "ModeCaption", QStringLiteral("Modus:")), ModeBox);
    QPushButton* close = NamedButton(this, "CloseButton", QStringLiteral("Schließen"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LayerList);
    layout->addLayout(fields);
    layout->addWidget(close);
    connect(LayerList, &QListWidget::itemSelectionChanged, this, &TLayerConfigDlg::SelectionChanged);
    connect(AliasEdit, &QLineEdit::textEdited, this, &TLayerConfigDlg::AliasEdited);
    connect(ModeBox, &QComboBox::activated, this, &TLayerConfigDlg::ModeChosen);
    // The selection signal is already connected, so selecting the first row fills the fields for
    // the first layer.
    LayerList->setCurrentRow(0);
    resize(320, 460);
    TranslateWidget(this);
}

void TLayerConfigDlg::ShowLine(int row) {
    const TLayerLine& line = layers[static_cast<std::size_t>(row)];
    QListWidgetItem* item = LayerList->item(row);
    // Number 5 with alias "Gleis" shows as "5: Gleis".
    item->setText(QString::number(line.number) + QStringLiteral(": ") + QString::fromStdString(line.alias));
    QFont font = LayerList->font();
    // Mode 1 is italic, mode 3 bold, mode 0 red, mode 2 grey, all others black.
    font.setItalic(line.mode == 1);
    font.setBold(line.mode == 3);
    item->setFont(font);
    item->setForeground(line.mode == 0   ? QColor(Qt::red)
                        : line.mode == 2 ? QColor(Qt::gray)
                                         : QColor(Qt::black));
}

std::vector<int> TLayerConfigDlg::SelectedRows() const {
    std::vector<int> rows;
    // Rows are collected in ascending order, so front() is the topmost selected row.
    for (int i = 0; i < LayerList->count(); ++i) {
        if (LayerList->item(i)->isSelected()) {
            rows.push_back(i);
        }
    }
    return rows;
}

void TLayerConfigDlg::SelectionChanged() {
    const std::vector<int> rows = SelectedRows();
    // Set before the fields are written, so that the mode box and alias field changes made here
    // are not taken as edits.
    filling = true;
    const bool single = rows.size() == 1;
    AliasEdit->setEnabled(single);
    ModeBox->setEnabled(!rows.empty());
    if (!rows.empty()) {
        const TLayerLine& first = layers[static_cast<std::size_t>(rows.front())];
        // With several rows the number and alias are blanked, and only the first row's mode is
        // shown.
        NumberLabel->setText(single ? QString::number(first.number) : QString());
        AliasEdit->setText(single ? QString::fromStdString(first.alias) : QString());
        // A mode outside 0..3 is shown as index 3, as ModeCaption does.
        ModeBox->setCurrentIndex(first.mode >= 0 && first.mode <= 3 ? first.mode : 3);
    }
    filling = false;
}

void TLayerConfigDlg::AliasEdited() {
    const std::vector<int> rows = SelectedRows();
    // The alias can only change with exactly one row selected.
    if (filling || rows.size() != 1) {
        return;
    }
    TLayerLine& line = layers[static_cast<std::size_t>(rows.front())];
    line.alias = AliasEdit->text().toStdString();
    // textEdited fires for each keystroke, so setLayer is called once per typed character.
    setLayer(line.number, line.alias, line.mode);
    ShowLine(rows.front());
}

void TLayerConfigDlg::ModeChosen(int mode) {
    if (filling) {
        return;
    }
    // The mode goes to each selected row; with rows 1 and 3 selected, choosing index 0 hides both.
    for (int row : SelectedRows()) {
        TLayerLine& line = layers[static_cast<std::size_t>(row)];
        line.mode = mode;
        setLayer(line.number, line.alias, line.mode);
        ShowLine(row);
    }
}
