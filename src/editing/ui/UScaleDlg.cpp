/*
 * Builds the scaling dialog: two combo boxes filled with the same gauge labels, a factor field
 * held between kMinFactor and kMaxFactor with five decimals, and a button that fills the factor
 * from the two chosen labels through ScaleFactorOfLabels. The "to" box starts on the plan's scale
 * when that label is among the gauges. Otherwise both boxes start on their first entry. Factor
 * reads the field, so the caller gets whatever was typed or computed last.
 */
#include "UScaleDlg.h"

#include <QComboBox>
#include <QFormLayout>
#include <QVBoxLayout>

#include "UDialogParts.h"
#include "UElementOperations.h"
#include "UTransAssiWindow.h"
#include "floatspin.h"

namespace {
// A factor of 0 or below would fold the elements onto one point or turn them
// inside out: the field refuses it.
constexpr double kMinFactor = 0.0001;
// Upper bound of the factor field. Together with kMinFactor it lets the factor span from 1/10000
// to 10000.
constexpr double kMaxFactor = 10000;
}  // namespace

TScaleDlg::TScaleDlg(const std::vector<std::string>& gauges, const std::string& planScale, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("ScaleDlg"));
    setWindowTitle(QStringLiteral("Skalieren"));
    FromBox = new QComboBox(this);
    FromBox->setObjectName(QStringLiteral("FromBox"));
    ToBox = new QComboBox(this);
    ToBox->setObjectName(QStringLiteral("ToBox"));
    for (const std::string& g : gauges) {
        FromBox->addItem(QString::fromStdString(g));
        ToBox->addItem(QString::fromStdString(g));
    }
    // findText gives -1 when the plan's scale is not one of the labels; the box then keeps its
    // first entry.
    const int planIndex = ToBox->findText(QString::fromStdString(planScale));
    if (planIndex >= 0) {
        ToBox->setCurrentIndex(planIndex);
    }
    FactorSpin = new TFloatSpinEdit(this);
    FactorSpin->setObjectName(QStringLiteral("FactorSpin"));
    FactorSpin->SetRange(kMinFactor, kMaxFactor);
    FactorSpin->SetDigits(5);
    FactorSpin->SetIncrement(0.1);
    // A factor of 1 leaves the elements unchanged if the user accepts at once.
    FactorSpin->SetValue(1);
    QPushButton* compute = NamedButton(this, "ComputeButton", QStringLiteral("Faktor berechnen"));
    connect(compute, &QPushButton::clicked, this, &TScaleDlg::ComputeFactor);
    auto* form = new QFormLayout;
    form->addRow(NamedLabel(this, "FromLabel", QStringLiteral("Von Maßstab:")), FromBox);
    form->addRow(NamedLabel(this, "ToLabel", QStringLiteral("Nach Maßstab:")), ToBox);
    form->addRow(compute);
    form->addRow(NamedLabel(this, "FactorLabel", QStringLiteral("Faktor:")), FactorSpin);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(OkCancelButtons(this));
    TranslateWidget(this);
}

// Overwrites any typed factor with the one the two labels give. Pressing again after changing a
// box computes it anew.
void TScaleDlg::ComputeFactor() {
    FactorSpin->SetValue(
        ScaleFactorOfLabels(FromBox->currentText().toStdString(), ToBox->currentText().toStdString()));
}

double TScaleDlg::Factor() const {
    return FactorSpin->Value();
}
