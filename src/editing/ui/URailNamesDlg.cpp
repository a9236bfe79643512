/*
 * A dialog that edits a TRailNames value. The constructor copies the height and mode into the
 * fields, and Names reads them back into a new value.
 */
#include "URailNamesDlg.h"

#include <QFormLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include "UDialogParts.h"
#include "UTransAssiWindow.h"
#include "floatspin.h"

namespace {
constexpr double kMinTextHeight = 1;
constexpr double kMaxTextHeight = 10000;
}  // namespace

TRailNamesDlg::TRailNamesDlg(const TRailNames& shown, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("RailNamesDlg"));
    setWindowTitle(QStringLiteral("Schienen Namen"));
    HeightSpin = new TFloatSpinEdit(this);
    HeightSpin->setObjectName(QStringLiteral("HeightSpin"));
    // Text heights run from 1 to 10000 and are shown with one decimal.
    HeightSpin->SetRange(kMinTextHeight, kMaxTextHeight);
    HeightSpin->SetDigits(1);
    HeightSpin->SetValue(shown.height);
    NoNamesRadio = new QRadioButton(QStringLiteral("Keine Namen"), this);
    NoNamesRadio->setObjectName(QStringLiteral("NoNamesRadio"));
    ShortNamesRadio = new QRadioButton(QStringLiteral("Kurze Namen"), this);
    ShortNamesRadio->setObjectName(QStringLiteral("ShortNamesRadio"));
    LongNamesRadio = new QRadioButton(QStringLiteral("Lange Namen"), this);
    LongNamesRadio->setObjectName(QStringLiteral("LongNamesRadio"));
    (shown.mode == 2 ? LongNamesRadio : shown.mode == 1 ? ShortNamesRadio : NoNamesRadio)->setChecked(true);
    auto* form = new QFormLayout;
    form->addRow(NamedLabel(this, "HeightLabel", QStringLiteral("Text Höhe in mm:")), HeightSpin);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(NoNamesRadio);
    layout->addWidget(ShortNamesRadio);
    layout->addWidget(LongNamesRadio);
    layout->addWidget(OkCancelButtons(this));
    TranslateWidget(this);
}

TRailNames TRailNamesDlg::Names() const {
    TRailNames names;
    names.height = HeightSpin->Value();
    // Reverses the constructor's mapping, so an out of range mode that was shown as no names comes
    // back as 0.
    names.mode = LongNamesRadio->isChecked() ? 2 : ShortNamesRadio->isChecked() ? 1 : 0;
    return names;
}
