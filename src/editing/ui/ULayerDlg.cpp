/*
 * Lists every layer as a "number: alias" row, starts at the given row and reports the chosen row;
 * a double-click accepts the dialog like the OK button.
 */
#include "ULayerDlg.h"

#include <QListWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "UDialogParts.h"
#include "UTransAssiWindow.h"

TLayerDlg::TLayerDlg(const std::vector<TLayerLine>& lines, int current, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("LayerDlg"));
    setWindowTitle(QStringLiteral("Ebene zuweisen"));
    LayerList = new QListWidget(this);
    LayerList->setObjectName(QStringLiteral("LayerList"));
    for (const TLayerLine& line : lines) {
        LayerList->addItem(QString::number(line.number) + QStringLiteral(": ") +
                           QString::fromStdString(line.alias));
    }
    // current is clamped into the rows: 7 with 4 rows gives 3, and with no rows 0, which selects
    // nothing.
    LayerList->setCurrentRow(std::clamp(current, 0, std::max(0, LayerList->count() - 1)));
    connect(LayerList, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LayerList);
    layout->addWidget(OkCancelButtons(this));
    resize(260, 360);
    TranslateWidget(this);
}

int TLayerDlg::Chosen() const {
    // A row index, not a layer number; -1 when no row is current.
    return LayerList->currentRow();
}
