/*
 * Lists the recovery entries in a three-column table and ends with one of three choices. There is
 * one row per entry, in entry order, and every row starts selected. Each button stores its choice
 * through Finish, which closes the dialog: Later rejects it, while Open and Discard accept it.
 * After exec, callers read Choice and ChosenEntries. ChosenEntries maps selected rows back to
 * entries by row number, so rows and entries must stay in step.
 */
#include "URecoveryDlg.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <utility>

#include "UTransAssi.h"

namespace {

// Looks up the translation for key, with the German text as the fallback, and converts it to a
// QString.
QString Text(const char* key, const char* german) {
    return QString::fromStdString(TranslateDef(key, german));
}

}  // namespace

TRecoveryDlg::TRecoveryDlg(std::vector<TRecoveryEntry> aEntries, QWidget* parent)
    : QDialog(parent), entries(std::move(aEntries)) {
    setObjectName(QStringLiteral("TRecoveryDlg"));
    setWindowTitle(Text("[RecoveryTitle]", "Wiederherstellung"));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(Text("[RecoveryIntro]",
                                  "Das Programm wurde nicht ordnungsgemäß beendet. Von diesen Plänen gibt es "
                                  "automatisch gesicherte Fassungen mit Änderungen, die nicht gespeichert "
                                  "waren:"),
                             this);
    intro->setObjectName(QStringLiteral("RecoveryIntro"));
    intro->setWordWrap(true);
    layout->addWidget(intro);

    list = new QTreeWidget(this);
    list->setObjectName(QStringLiteral("RecoveryList"));
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setHeaderLabels({Text("[RecoveryPlan]", "Plan"), Text("[RecoverySavedAt]", "Gesichert"),
                           Text("[RecoveryFile]", "Datei")});
    for (const TRecoveryEntry& entry : entries) {
        auto* item = new QTreeWidgetItem(list);
        item->setText(0, ShownName(entry));
        item->setText(1, QString::fromStdString(FormatRecoveryTime(entry.savedAt)));
        item->setText(2, QString::fromStdString(entry.originalFile));
        // Because every row starts selected, pressing Open without touching the list acts on all
        // copies.
        item->setSelected(true);
    }
    list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(list);

    auto* buttons = new QDialogButtonBox(this);
    auto* open = buttons->addButton(Text("[RecoveryOpen]", "Öffnen"), QDialogButtonBox::AcceptRole);
    open->setObjectName(QStringLiteral("OpenButton"));
    auto* discard =
        buttons->addButton(Text("[RecoveryDiscard]", "Verwerfen"), QDialogButtonBox::DestructiveRole);
    discard->setObjectName(QStringLiteral("DiscardButton"));
    auto* later = buttons->addButton(Text("[RecoveryLater]", "Später"), QDialogButtonBox::RejectRole);
    later->setObjectName(QStringLiteral("LaterButton"));
    later->setToolTip(
        Text("[RecoveryLaterHint]", "Die gesicherten Fassungen beim nächsten Start wieder anbieten"));
    open->setDefault(true);
    connect(open, &QPushButton::clicked, this, [this] { Finish(TChoice::Open); });
    connect(discard, &QPushButton::clicked, this, [this] { Finish(TChoice::Discard); });
    connect(later, &QPushButton::clicked, this, [this] { Finish(TChoice::Later); });
    layout->addWidget(buttons);
    resize(640, 320);
}

QString TRecoveryDlg::ShownName(const TRecoveryEntry& entry) {
    const std::string name = RecoveryPlanName(entry);
    // An empty plan name, as for a plan that was never saved, shows the translated placeholder
    // instead of a blank cell.
    return name.empty() ? Text("[RecoveryUnnamed]", "(nie gespeichert)") : QString::fromStdString(name);
}

std::vector<TRecoveryEntry> TRecoveryDlg::ChosenEntries() const {
    std::vector<TRecoveryEntry> chosen;
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        if (list->topLevelItem(row)->isSelected()) {
            // The row number can index entries directly because the constructor added exactly one
            // item per entry, in the same order.
            chosen.push_back(entries[static_cast<std::size_t>(row)]);
        }
    }
    return chosen;
}

void TRecoveryDlg::Finish(TChoice chosen) {
    choice = chosen;
    if (chosen == TChoice::Later) {
        // Later leaves the copies for the next start. Closing the window or pressing Escape also
        // rejects without calling Finish, and choice then keeps its initial Later.
        reject();
    } else {
        accept();
    }
}
