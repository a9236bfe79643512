/*
 * Shows tips one at a time from a list of text lines. LoadTips fills the list from a file and
 * jumps to the stored position. ShowTip clamps an index, splits that line into title and text, and
 * enables Previous and Next only away from the ends. done writes the checkbox and the position to
 * the local registry however the dialog closes. Until LoadTips runs the list is empty, and the
 * title reports the missing tips file.
 */
#include "UTipOfDay.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "USettings.h"
#include "UTransAssi.h"
#include "UTransAssiWindow.h"

TTipOfDayDLG::TTipOfDayDLG(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TipOfDayDLG"));
    setWindowTitle(QStringLiteral("Tipp des Tages"));

    // This text stays visible as long as no tips are loaded, because ShowTip on an empty list
    // never touches the labels.
    titleLabel = new QLabel(QStringLiteral("die Datei mit den Tipps ist nicht installiert."), this);
    titleLabel->setObjectName(QStringLiteral("TipTitle"));
    QFont titleFont = titleLabel->font();
    titleFont.setBold(true);
    titleLabel->setFont(titleFont);

    tipLabel = new QLabel(this);
    tipLabel->setObjectName(QStringLiteral("TipText"));
    tipLabel->setWordWrap(true);
    tipLabel->setMinimumSize(360, 120);
    tipLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // With plain text, a tip containing markup characters is shown literally.
    tipLabel->setTextFormat(Qt::PlainText);

    showTipsBox = new QCheckBox(QStringLiteral("&Tipps beim Programmstart anzeigen"), this);
    showTipsBox->setObjectName(QStringLiteral("ShowTipsBox"));
    showTipsBox->setChecked(LocalRegistry->GetBooleanValueDef("TipOfDay.ShowTips", true));

    previousButton = new QPushButton(QStringLiteral("&Letzter"), this);
    previousButton->setObjectName(QStringLiteral("PreviousButton"));
    nextButton = new QPushButton(QStringLiteral("&Nächster"), this);
    nextButton->setObjectName(QStringLiteral("NextButton"));
    auto* closeButton = new QPushButton(QStringLiteral("&Schliessen"), this);
    closeButton->setObjectName(QStringLiteral("CloseButton"));
    closeButton->setDefault(true);

    // ShowTip clamps the index, so stepping past either end stays on that end.
    connect(previousButton, &QPushButton::clicked, this, [this] { ShowTip(index - 1); });
    connect(nextButton, &QPushButton::clicked, this, [this] { ShowTip(index + 1); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(showTipsBox);
    buttons->addStretch();
    buttons->addWidget(previousButton);
    buttons->addWidget(nextButton);
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(titleLabel);
    layout->addWidget(tipLabel, 1);
    layout->addLayout(buttons);

    // The list is still empty here, so this call only disables both buttons and sets index to 0.
    ShowTip(0);
    TranslateWidget(this);
}

std::string TTipOfDayDLG::TipsFileName() {
    return GetProgramFolder() + TranslateDef("[TipOfDayFile]", "TipGerman.dat");
}

void TTipOfDayDLG::LoadTips(const std::string& fileName) {
    std::vector<std::string> lines;
    tips.clear();
    // A file that cannot be read leaves the list empty. Empty lines are skipped, so they never
    // count as a tip.
    if (ReadAnsiTextLines(fileName, lines) == TTextFileStatus::Ok) {
        for (std::string& line : lines) {
            if (!line.empty()) {
                tips.push_back(std::move(line));
            }
        }
    }
    const int stored = LocalRegistry->GetIntValueDef("TipOfDay.CurrentNumber", 0);
    // Example: a stored 5 with 3 tips is out of range, so tip 0 shows; a stored -1 also gives tip
    // 0.
    ShowTip(stored < 0 || stored >= TipCount() ? 0 : stored);
}

void TTipOfDayDLG::ShowTip(int newIndex) {
    if (tips.empty()) {
        index = 0;
        previousButton->setEnabled(false);
        nextButton->setEnabled(false);
        return;
    }
    index = std::clamp(newIndex, 0, TipCount() - 1);
    const std::string& line = tips[static_cast<std::size_t>(index)];
    // Only the first '=' splits the line: "A=b=c" gives the title "A" and the text "b=c".
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) {
        titleLabel->clear();
        tipLabel->setText(QString::fromStdString(line));
    } else {
        titleLabel->setText(QString::fromStdString(line.substr(0, equals)));
        tipLabel->setText(QString::fromStdString(line.substr(equals + 1)));
    }
    previousButton->setEnabled(index > 0);
    nextButton->setEnabled(index < TipCount() - 1);
}

void TTipOfDayDLG::done(int result) {
    LocalRegistry->SetBooleanValue("TipOfDay.ShowTips", showTipsBox->isChecked());
    // Stores the index after the current one, so the next start shows a new tip. After the last of
    // 3 tips (index 2) it stores 3, which LoadTips then turns back into 0.
    LocalRegistry->SetIntValue("TipOfDay.CurrentNumber", index + 1);
    QDialog::done(result);
}
