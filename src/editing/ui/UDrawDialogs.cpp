/*
 * Builds the small dialogs of the drawing tools: the regular polygon dialog, the standard table
 * size dialog and the three new segment dialogs. Each constructor reads the last values from the
 * local registry, falling back to defaults, lays the fields out above an OK/Abbrechen row,
 * translates the captions and restores the window place. Each done override writes the checked
 * values and the place back before closing, for OK and for cancel alike. The getters return field
 * values put back into range, so callers read them after exec returns. In the arc dialog, angle,
 * radius and arc length are linked, and a flag stops the two updates from feeding into each other.
 */
#include "UDrawDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QVBoxLayout>
#include <cmath>
#include <numbers>

#include "UDialogParts.h"
#include "UDrawTool.h"
#include "USettings.h"
#include "UToolWindowPlace.h"
#include "UTransAssiWindow.h"
#include "floatspin.h"

namespace {

// Builds a spin edit for one form row. The object name is the key TranslateWidget and the language
// files use, and the range and digits are set before the stored value is put in.
TFloatSpinEdit* NamedSpin(QWidget* parent, const char* name, const TRange& range, int digits, double value) {
    auto* spin = new TFloatSpinEdit(parent);
    spin->setObjectName(QString::fromLatin1(name));
    spin->SetRange(range.min, range.max);
    spin->SetDigits(digits);
    spin->SetValue(value);
    return spin;
}

// The value as the field holds it, put back into its range.
double Checked(const TFloatSpinEdit* spin) {
    return spin->CheckValue(spin->Value());
}

// Dialogs keep only their place, not their size.
void RestorePlace(QWidget& dialog, const std::string& prefix) {
    RestoreToolWindowPlace(dialog, prefix, false);
}

}  // namespace

// ------------------------------------------------------------------ N-Eck

TNEckDlg::TNEckDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("NEckDlg"));
    setWindowTitle(QStringLiteral("N - Eck Einfügen"));
    TLocalRegistry& r = *LocalRegistry;
    // The defaults when nothing is stored are radius 100, arc 360 and 16 corners. The corner count
    // is read as an int into a float field with 0 digits.
    RadiusSpin = NamedSpin(this, "RadiusSpin", kNEckRadiusRange, 1, r.GetDoubleValueDef("NEck.Radius", 100));
    ArcSpin = NamedSpin(this, "ArcSpin", kNEckArcRange, 1, r.GetDoubleValueDef("NEck.Arc", 360));
    NofVertexSpin =
        NamedSpin(this, "NofVertexSpin", kNEckCornersRange, 0, r.GetIntValueDef("NEck.NofVertexSpin", 16));
    auto* form = new QFormLayout;
    form->addRow(NamedLabel(this, "RadiusLabel", QStringLiteral("Radius")), RadiusSpin);
    form->addRow(NamedLabel(this, "ArcLabel", QStringLiteral("Bogenwinkel")), ArcSpin);
    form->addRow(NamedLabel(this, "NofVertexLabel", QStringLiteral("Ecken")), NofVertexSpin);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(OkCancelButtons(this));
    TranslateWidget(this);
    RestorePlace(*this, "NEck");
}

double TNEckDlg::Radius() const {
    return Checked(RadiusSpin);
}
double TNEckDlg::Arc() const {
    return Checked(ArcSpin);
}
int TNEckDlg::Corners() const {
    // The corner count is rounded to the nearest whole number, so 5.6 gives 6. std::lround rounds
    // a half away from zero.
    return static_cast<int>(std::lround(Checked(NofVertexSpin)));
}

// done runs for both accept and reject, so values are remembered even after a cancel. The place
// key "NEck" matches the one RestorePlace used in the constructor.
void TNEckDlg::done(int result) {
    TLocalRegistry& r = *LocalRegistry;
    r.SetDoubleValue("NEck.Radius", Radius());
    r.SetDoubleValue("NEck.Arc", Arc());
    r.SetIntValue("NEck.NofVertexSpin", Corners());
    StoreToolWindowPlace(*this, "NEck", false);
    QDialog::done(result);
}

// ------------------------------------------------------------------ standard table

TDefineRangeDlg::TDefineRangeDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("DefineRangeDlg"));
    setWindowTitle(QStringLiteral("Verfügbaren Platz eingeben"));
    TLocalRegistry& r = *LocalRegistry;
    // The defaults are 2000 by 2000, in millimetres as the labels say, shown with no decimals.
    XSpin = NamedSpin(this, "XSpin", kTableSizeRange, 0, r.GetDoubleValueDef("DefineRangeDlg.X", 2000));
    ZSpin = NamedSpin(this, "ZSpin", kTableSizeRange, 0, r.GetDoubleValueDef("DefineRangeDlg.Z", 2000));
    auto* form = new QFormLayout;
    form->addRow(NamedLabel(this, "XLabel", QStringLiteral("X (mm):")), XSpin);
    form->addRow(NamedLabel(this, "ZLabel", QStringLiteral("Z (mm):")), ZSpin);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(OkCancelButtons(this));
    TranslateWidget(this);
    RestorePlace(*this, "DefineRangeDlg");
}

double TDefineRangeDlg::X() const {
    return Checked(XSpin);
}
double TDefineRangeDlg::Z() const {
    return Checked(ZSpin);
}

void TDefineRangeDlg::done(int result) {
    LocalRegistry->SetDoubleValue("DefineRangeDlg.X", X());
    LocalRegistry->SetDoubleValue("DefineRangeDlg.Z", Z());
    StoreToolWindowPlace(*this, "DefineRangeDlg", false);
    QDialog::done(result);
}

// ------------------------------------------------------------------ new segments

TNewSegmentDlg::TNewSegmentDlg(TKind aKind, const std::vector<TFlexChoice>& flexPieces, bool showFlex,
                               QWidget* parent)
    : QDialog(parent), kind(aKind), pieces(flexPieces) {
    // One name serves as object name, place key and registry prefix. For example, Arc gives
    // "BogenDLG" and the prefix "BogenDLG.". Bezier builds no size fields, so its three spin
    // pointers stay null.
    const char* name = kind == TKind::Arc ? "BogenDLG" : kind == TKind::Straight ? "GeradeDLG" : "BezierDLG";
    prefix = std::string(name) + ".";
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(kind == TKind::Arc        ? QStringLiteral("Bogen eingeben")
                   : kind == TKind::Straight ? QStringLiteral("Gerade eingeben")
                                             : QStringLiteral("Bezier Segment einfügen"));
    TLocalRegistry& r = *LocalRegistry;
    auto* form = new QFormLayout;
    if (kind == TKind::Arc) {
        RadiusSpin =
            NamedSpin(this, "RadiusSpin", kArcRadiusRange, 1, r.GetDoubleValueDef("BogenDLG.Radius", 600));
        ArcSpin = NamedSpin(this, "ArcSpin", kArcAngleRange, 2, r.GetDoubleValueDef("BogenDLG.Arc", 45));
        // The arc length is never stored. It starts at 0 and is derived from radius and angle by
        // the ArcChanged call below.
        LengthSpin = NamedSpin(this, "ArcLengthSpin", {0.01, 1e6}, 1, 0);
        form->addRow(NamedLabel(this, "RadiusLabel", QStringLiteral("Radius")), RadiusSpin);
        form->addRow(NamedLabel(this, "ArcLabel", QStringLiteral("Bogenwinkel")), ArcSpin);
        form->addRow(NamedLabel(this, "ArcLengthLabel", QStringLiteral("Bogenlänge:")), LengthSpin);
        connect(RadiusSpin, &TFloatSpinEdit::valueChanged, this, [this] { ArcChanged(); });
        connect(ArcSpin, &TFloatSpinEdit::valueChanged, this, [this] { ArcChanged(); });
        connect(LengthSpin, &TFloatSpinEdit::valueChanged, this, [this] { ArcLengthTyped(); });
        // Fills the length from the stored values. For example, radius 600 and arc 45 give 600 ×
        // 45 × π / 180 ≈ 471.2.
        ArcChanged();
    } else if (kind == TKind::Straight) {
        LengthSpin = NamedSpin(this, "LengthSpin", kStraightLengthRange, 1,
                               r.GetDoubleValueDef("GeradeDLG.Length", 100));
        form->addRow(NamedLabel(this, "LengthLabel", QStringLiteral("Länge:")), LengthSpin);
    }
    FlexCBX = new QCheckBox(QStringLiteral("Als Flexgleis einfügen"), this);
    FlexCBX->setObjectName(QStringLiteral("FlexCBX"));
    FlexCBX->setChecked(r.GetBooleanValueDef(prefix + "InsertAsFlex", true));
    FlexTypeCombo = new QComboBox(this);
    FlexTypeCombo->setObjectName(QStringLiteral("FlexTypeCombo"));
    // The stored name is the same "piece (module)" text built in the loop. If nothing matches, the
    // first piece stays selected.
    const std::string chosen = r.GetStringValueDef(prefix + "FlexName", "xxx");
    int selected = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const std::string entry = pieces[i].pieceName + " (" + pieces[i].moduleName + ")";
        FlexTypeCombo->addItem(QString::fromStdString(entry));
        if (entry == chosen) {
            selected = static_cast<int>(i);
        }
    }
    // An index of -1 leaves an empty combo with no selection, and Flex then returns nullptr.
    FlexTypeCombo->setCurrentIndex(pieces.empty() ? -1 : selected);
    FlexCBX->setEnabled(!pieces.empty());
    FlexTypeCombo->setEnabled(!pieces.empty());
    QLabel* flexLabel = NamedLabel(this, "FlexTypeLabel", QStringLiteral("Flexgleis Typ:"));
    form->addRow(FlexCBX);
    form->addRow(flexLabel, FlexTypeCombo);
    // This only hides the flex controls. Their checked state and selection are still read and
    // stored in done.
    for (QWidget* w : {static_cast<QWidget*>(FlexCBX), static_cast<QWidget*>(flexLabel),
                       static_cast<QWidget*>(FlexTypeCombo)}) {
        w->setVisible(showFlex);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(OkCancelButtons(this));
    TranslateWidget(this);
    RestorePlace(*this, name);
}

// The flag makes the change to LengthSpin unable to re-enter ArcLengthTyped and rewrite the angle
// it came from.
void TNewSegmentDlg::ArcChanged() {
    if (updatingLength) {
        return;
    }
    updatingLength = true;
    LengthSpin->SetValue(Checked(ArcSpin) * Checked(RadiusSpin) * std::numbers::pi / 180);
    updatingLength = false;
}

// A typed arc length sets the angle for the radius.
void TNewSegmentDlg::ArcLengthTyped() {
    if (updatingLength) {
        return;
    }
    updatingLength = true;
    // This is the inverse of ArcChanged. For example, 471.2 at radius 600 gives 471.2 / 600 × 180
    // / π ≈ 45°. The typed length is used as it stands, not range-checked.
    ArcSpin->SetValue(LengthSpin->Value() / Checked(RadiusSpin) * 180 / std::numbers::pi);
    updatingLength = false;
}

double TNewSegmentDlg::Radius() const {
    // Radius and angle exist only for Arc, and length only for Arc and Straight. A Bezier dialog
    // returns 0 from all three.
    return RadiusSpin != nullptr ? Checked(RadiusSpin) : 0;
}
double TNewSegmentDlg::ArcDegrees() const {
    return ArcSpin != nullptr ? Checked(ArcSpin) : 0;
}
double TNewSegmentDlg::Length() const {
    return LengthSpin != nullptr ? Checked(LengthSpin) : 0;
}

// The returned pointer points into the dialog's own copy of the pieces, so it is valid only while
// the dialog lives.
const TFlexChoice* TNewSegmentDlg::Flex() const {
    const int index = FlexTypeCombo->currentIndex();
    if (!FlexCBX->isChecked() || !FlexCBX->isEnabled() || index < 0 ||
        index >= static_cast<int>(pieces.size())) {
        return nullptr;
    }
    return &pieces[static_cast<std::size_t>(index)];
}

void TNewSegmentDlg::done(int result) {
    TLocalRegistry& r = *LocalRegistry;
    if (kind == TKind::Arc) {
        r.SetDoubleValue("BogenDLG.Radius", Radius());
        r.SetDoubleValue("BogenDLG.Arc", ArcDegrees());
    } else if (kind == TKind::Straight) {
        r.SetDoubleValue("GeradeDLG.Length", Length());
    }
    r.SetBooleanValue(prefix + "InsertAsFlex", FlexCBX->isChecked());
    // FlexName is written only when flex is on and an entry is selected. Otherwise the earlier
    // choice stays for the next time. The combo text has the same form matched in the constructor.
    if (FlexCBX->isChecked() && FlexTypeCombo->currentIndex() >= 0) {
        r.SetStringValue(prefix + "FlexName", FlexTypeCombo->currentText().toStdString());
    }
    // The object name is the name chosen in the constructor, so the key matches RestorePlace.
    StoreToolWindowPlace(*this, objectName().toStdString(), false);
    QDialog::done(result);
}
