/*
 * A dialog that edits a TRailDisplay: a bit mask of display options, shown as one check box per
 * flag, plus the bedding and sleeper colours held in bc and sc. SetDisplay loads a value into the
 * boxes and colour swatches, and Display builds a value from them. The dialog keeps its own copy
 * of the defaults. The set-default button copies the current state into that copy and sets
 * asNewDefault, and the other button loads the copy back.
 */
#include "URailViewDlg.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QGridLayout>
#include <QVBoxLayout>

#include "UDialogParts.h"
#include "UTransAssiWindow.h"

namespace {

struct TOption {
    const char* name;
    const char* caption;
};

// In the order of their flags 1, 2, 4, ... 64.
constexpr TOption kOptions[] = {{"CentreLineBox", "&Mittellinie"},
                                {"GaugeBox", "&Spurbreite"},
                                {"BeddingBox", "&Bettungsbreite"},
                                {"BeddingFilledBox", "Bettungsbreite ge&füllt (Langsam!)"},
                                {"SleepersBox", "Sch&wellen (LANGSAM!!)"},
                                {"SeparatorsBox", "&Trennstriche"},
                                {"ConnectionMarksBox", "&Verbindungszeichen"}};

}  // namespace

TRailViewDlg::TRailViewDlg(const TRailDisplay& shown, const TRailDisplay& someDefaults, QWidget* parent)
    : QDialog(parent), defaults(someDefaults) {
    setObjectName(QStringLiteral("RailViewDlg"));
    setWindowTitle(QStringLiteral("Schienendarstellung"));
    auto* layout = new QVBoxLayout(this);
    // Box i takes its caption and name from kOptions[i], so kOptions must have at least as many
    // entries as OptionBoxes. The & in a caption marks its keyboard mnemonic.
    for (std::size_t i = 0; i < OptionBoxes.size(); ++i) {
        OptionBoxes[i] = new QCheckBox(QString::fromUtf8(kOptions[i].caption), this);
        OptionBoxes[i]->setObjectName(QString::fromLatin1(kOptions[i].name));
        layout->addWidget(OptionBoxes[i]);
    }
    BeddingColorButton = NamedButton(this, "BeddingColorButton", QStringLiteral("Bettungsfarbe ..."));
    SleeperColorButton = NamedButton(this, "SleeperColorButton", QStringLiteral("Schwellenfarbe ..."));
    SetDefaultButton = NamedButton(this, "SetDefaultButton", QStringLiteral("Als neue Vorgabe setzen"));
    FromDefaultButton = NamedButton(this, "FromDefaultButton", QStringLiteral("Auf aktuelle Vorgabe setzen"));
    auto* grid = new QGridLayout;
    grid->addWidget(BeddingColorButton, 0, 0);
    grid->addWidget(SleeperColorButton, 0, 1);
    grid->addWidget(SetDefaultButton, 1, 0);
    grid->addWidget(FromDefaultButton, 1, 1);
    layout->addLayout(grid);
    layout->addWidget(OkCancelButtons(this));
    connect(BeddingColorButton, &QPushButton::clicked, this, [this] { ChooseColor(bc, BeddingColorButton); });
    connect(SleeperColorButton, &QPushButton::clicked, this, [this] { ChooseColor(sc, SleeperColorButton); });
    connect(SetDefaultButton, &QPushButton::clicked, this, [this] {
        asNewDefault = true;
        defaults = Display();
    });
    connect(FromDefaultButton, &QPushButton::clicked, this, [this] { SetDisplay(defaults); });
    // Runs only after the colour buttons exist, since SetDisplay paints their swatches.
    SetDisplay(shown);
    TranslateWidget(this);
}

TRailDisplay TRailViewDlg::Display() const {
    TRailDisplay d;
    d.vm = 0;
    for (std::size_t i = 0; i < OptionBoxes.size(); ++i) {
        if (OptionBoxes[i]->isChecked()) {
            // Box i sets flag 1 << i, so with the centre line and the sleepers checked, vm is 1 |
            // 16 = 17.
            d.vm |= 1 << i;
        }
    }
    d.bc = bc;
    d.sc = sc;
    return d;
}

void TRailViewDlg::SetDisplay(const TRailDisplay& d) {
    for (std::size_t i = 0; i < OptionBoxes.size(); ++i) {
        // Bits above the last box are ignored.
        OptionBoxes[i]->setChecked((d.vm & (1 << i)) != 0);
    }
    bc = d.bc;
    sc = d.sc;
    ShowColor(BeddingColorButton, bc);
    ShowColor(SleeperColorButton, sc);
}

void TRailViewDlg::ShowColor(QPushButton* button, std::uint32_t color) {
    QPixmap swatch(16, 16);
    // QColor::fromRgb with a QRgb ignores the alpha byte, so a 0x00RRGGBB value gives an opaque
    // swatch.
    swatch.fill(QColor::fromRgb(static_cast<QRgb>(color)));
    button->setIcon(QIcon(swatch));
}

void TRailViewDlg::ChooseColor(std::uint32_t& color, QPushButton* button) {
    const QColor chosen = QColorDialog::getColor(QColor::fromRgb(static_cast<QRgb>(color)), this);
    if (chosen.isValid()) {
        // The mask drops the alpha byte that rgb() sets to 0xFF, keeping the 0x00RRGGBB form. A
        // cancelled dialog returns an invalid colour, which leaves the value untouched.
        color = chosen.rgb() & 0xFFFFFFu;
        ShowColor(button, color);
    }
}
