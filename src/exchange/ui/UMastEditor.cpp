/*
 * Shows one mast built from the measures in six float spins and two check boxes, and rebuilds it
 * and its turning preview on every change. Values() gathers the controls into a TPoleDefaults,
 * BuildMast turns that into an element, and the preview shows it. SetValues goes the other way for
 * a chosen library entry. The settingValues flag keeps the many change signals of a bulk update
 * from rebuilding until all controls are set. The library comes from the preset file, is edited
 * through the combo box and its two buttons, and is written in done() together with the window
 * position and the preview's rotation setting.
 */
#include "UMastEditor.h"

#include "UConvertBitmaps.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>

#include "U3dPreview.h"
#include "UElements.h"
#include "UMastPresets.h"
#include "UPreviewElements.h"
#include "USettings.h"
#include "UTransAssi.h"
#include "UTransAssiWindow.h"
#include "floatspin.h"

namespace {

// Lower bounds for the spins: every measure at least 2, the height at least 10. All share the
// upper bound kMaxMeasure.
constexpr double kMinMeasure = 2;
constexpr double kMinHeight = 10;
constexpr double kMaxMeasure = 10000;

// Makes a spin limited to minValue..kMaxMeasure with one decimal, already holding value. It is
// created before any signal is connected, so setting the start value rebuilds nothing.
TFloatSpinEdit* Spin(QWidget* parent, const char* name, double minValue, double value) {
    auto* spin = new TFloatSpinEdit(parent);
    spin->setObjectName(QString::fromLatin1(name));
    spin->SetRange(minValue, kMaxMeasure);
    spin->SetDigits(1);
    spin->SetValue(value);
    return spin;
}

// Reads a spin through its own CheckValue rather than taking Value() as it stands.
double Checked(const TFloatSpinEdit* spin) {
    return spin->CheckValue(spin->Value());
}

QLabel* Label(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

}  // namespace

// The spins start from a default-constructed TPoleDefaults. All connections come after the preview
// exists, because every handler ends in BuildCurrentPole, which draws into it.
TPoleEditDlg::TPoleEditDlg(QWidget* parent, const std::string& presetFile) : QDialog(parent) {
    setObjectName(QStringLiteral("PoleEditDlg"));
    setWindowTitle(QStringLiteral("Mast Editor"));
    poles = std::make_unique<TMastPresets>(presetFile);
    const TPoleDefaults start;
    HeightSpin = Spin(this, "HeightSpin", kMinHeight, start.height);
    BoomSpin = Spin(this, "BoomSpin", kMinMeasure, start.boom);
    SocketHeightSpin = Spin(this, "SocketHeightSpin", kMinMeasure, start.socketHeight);
    SocketWidthSpin = Spin(this, "SocketWidthSpin", kMinMeasure, start.socketWidth);
    pwSpin = Spin(this, "pwSpin", kMinMeasure, start.pw);
    bwSpin = Spin(this, "bwSpin", kMinMeasure, start.bw);
    DoubleCBX = new QCheckBox(QStringLiteral("Doppelmast"), this);
    DoubleCBX->setObjectName(QStringLiteral("DoubleCBX"));
    FilledCBX = new QCheckBox(QStringLiteral("Polygon Darstellung"), this);
    FilledCBX->setObjectName(QStringLiteral("FilledCBX"));
    // Checked before its toggled signal is connected, so the start state triggers no rebuild.
    FilledCBX->setChecked(true);

    auto* form = new QFormLayout;
    form->addRow(Label(this, "HeightLabel", QStringLiteral("Höhe:")), HeightSpin);
    form->addRow(Label(this, "BoomLabel", QStringLiteral("Ausleger:")), BoomSpin);
    form->addRow(Label(this, "SocketHeightLabel", QStringLiteral("Sockelhöhe:")), SocketHeightSpin);
    form->addRow(Label(this, "SocketWidthLabel", QStringLiteral("Sockelbreite:")), SocketWidthSpin);
    form->addRow(Label(this, "pwLabel", QStringLiteral("Mast Durchmesser:")), pwSpin);
    form->addRow(Label(this, "bwLabel", QStringLiteral("Ausleger Durchm.:")), bwSpin);
    form->addRow(DoubleCBX);
    form->addRow(FilledCBX);

    BitmapPanel = new QGroupBox(QStringLiteral("Bitmap zuweisen:"), this);
    BitmapPanel->setObjectName(QStringLiteral("BitmapPanel"));
    auto* bitmaps = new QHBoxLayout(BitmapPanel);
    SocketBmpBtn = Button(BitmapPanel, "SocketBmpBtn", QStringLiteral("Sockel"));
    MastBmpBtn = Button(BitmapPanel, "MastBmpBtn", QStringLiteral("Mast"));
    BoomBmpBtn = Button(BitmapPanel, "BoomBmpBtn", QStringLiteral("Ausleger"));
    for (QPushButton* b : {SocketBmpBtn, MastBmpBtn, BoomBmpBtn}) bitmaps->addWidget(b);

    PresetCombo = new QComboBox(this);
    PresetCombo->setObjectName(QStringLiteral("PresetCombo"));
    PresetCombo->setEditable(true);
    SavePresetBtn = Button(this, "SavePresetBtn", QStringLiteral("Speichern"));
    DeletePresetBtn = Button(this, "DeletePresetBtn", QStringLiteral("Löschen"));
    auto* presetRow = new QHBoxLayout;
    presetRow->addWidget(Label(this, "PresetLabel", QStringLiteral("Vorlage:")));
    presetRow->addWidget(PresetCombo, 1);
    presetRow->addWidget(SavePresetBtn);
    presetRow->addWidget(DeletePresetBtn);

    Preview = new T3dPreviewPanel(this);
    Preview->setObjectName(QStringLiteral("Preview"));
    Preview->setMinimumSize(240, 240);
    // The rotation setting saved by done() is restored here; true when none was saved.
    Preview->SetAutoRotation(LocalRegistry->GetBooleanValueDef("PoleEditor.Autorotation", true));

    auto* buttons = new QHBoxLayout;
    QPushButton* ok = Button(this, "OKButton", QStringLiteral("OK"));
    QPushButton* cancel = Button(this, "CancelButton", QStringLiteral("Abbrechen"));
    ok->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* left = new QVBoxLayout;
    left->addLayout(form);
    left->addWidget(BitmapPanel);
    left->addStretch();
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addWidget(Preview, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(presetRow);
    layout->addLayout(columns, 1);
    layout->addLayout(buttons);

    // Pictures and the library are for the advanced views only.
    const int view = LocalRegistry->GetIntValueDef("Views.Default", 0);
    // Only the views numbered 2 and 3 show the picture buttons and the save and delete buttons.
    // The preset combo itself stays visible in every view.
    const bool advanced = view == 2 || view == 3;
    BitmapPanel->setVisible(advanced);
    SavePresetBtn->setVisible(advanced);
    DeletePresetBtn->setVisible(advanced);

    for (TFloatSpinEdit* spin : {HeightSpin, BoomSpin, SocketHeightSpin, SocketWidthSpin, pwSpin, bwSpin}) {
        connect(spin, &TFloatSpinEdit::valueChanged, this, [this] { BuildCurrentPole(); });
    }
    for (QCheckBox* box : {DoubleCBX, FilledCBX}) {
        connect(box, &QCheckBox::toggled, this, [this] { BuildCurrentPole(); });
    }
    connect(SocketBmpBtn, &QPushButton::clicked, this, [this] {
        // The pole is rebuilt only when a picture was actually chosen; a cancelled choice leaves
        // the name and the preview as they were.
        if (ChoosePicture(sbmp))
            BuildCurrentPole();
    });
    connect(MastBmpBtn, &QPushButton::clicked, this, [this] {
        if (ChoosePicture(hbmp))
            BuildCurrentPole();
    });
    connect(BoomBmpBtn, &QPushButton::clicked, this, [this] {
        if (ChoosePicture(bbmp))
            BuildCurrentPole();
    });
    // Every change of the combo's text, including typing, goes to PresetChosen. Only a text equal
    // to a library name loads values.
    connect(PresetCombo, &QComboBox::currentTextChanged, this,
            [this](const QString& name) { PresetChosen(name); });
    connect(SavePresetBtn, &QPushButton::clicked, this, [this] { SavePreset(); });
    connect(DeletePresetBtn, &QPushButton::clicked, this, [this] { DeletePreset(); });

    // The list is filled with signals blocked, so filling it loads no preset over the start
    // values.
    FillPoleList();
    TranslateWidget(this);
    // The window is moved only when an earlier done() stored a position; otherwise it keeps the
    // place Qt gives it.
    if (LocalRegistry->IndexOfName("PoleEditor.Left") >= 0) {
        move(LocalRegistry->GetIntValueDef("PoleEditor.Left", x()),
             LocalRegistry->GetIntValueDef("PoleEditor.Top", y()));
    }
    // Builds the first pole so the preview is not empty when the dialog opens.
    BuildCurrentPole();
}

TPoleEditDlg::~TPoleEditDlg() = default;

void TPoleEditDlg::SetParametersFromPole(const TElement* pole) {
    SetValues(PoleValuesOf(pole));
}

void TPoleEditDlg::SetValues(const TPoleDefaults& v) {
    // Each SetValue and setChecked below emits a change signal. The flag makes those rebuilds
    // return at once, so the pole is built once, after all values and picture names are in place,
    // and never from a half-updated set.
    settingValues = true;
    SocketHeightSpin->SetValue(v.socketHeight);
    SocketWidthSpin->SetValue(v.socketWidth);
    pwSpin->SetValue(v.pw);
    bwSpin->SetValue(v.bw);
    HeightSpin->SetValue(v.height);
    BoomSpin->SetValue(v.boom);
    DoubleCBX->setChecked(v.isDouble);
    // The check box shows the filled (polygon) form, so it is the inverse of isSimple; Values()
    // inverts it back.
    FilledCBX->setChecked(!v.isSimple);
    sbmp = v.stex;
    hbmp = v.htex;
    bbmp = v.btex;
    settingValues = false;
    BuildCurrentPole();
}

TPoleDefaults TPoleEditDlg::Values() const {
    TPoleDefaults v;
    v.height = Checked(HeightSpin);
    v.boom = Checked(BoomSpin);
    v.socketHeight = Checked(SocketHeightSpin);
    v.socketWidth = Checked(SocketWidthSpin);
    v.pw = Checked(pwSpin);
    v.bw = Checked(bwSpin);
    v.isDouble = DoubleCBX->isChecked();
    v.isSimple = !FilledCBX->isChecked();
    v.stex = sbmp;
    v.htex = hbmp;
    v.btex = bbmp;
    return v;
}

void TPoleEditDlg::BuildCurrentPole() {
    if (settingValues)
        return;
    // The previous pole is released here. A pointer taken from CurrentPole() before this call no
    // longer holds.
    currentPole = BuildMast(Values());
    Preview->ShowElements({PreviewOf(currentPole.get())});
}

void TPoleEditDlg::FillPoleList() {
    const QString typed = PresetCombo->currentText();
    // Without blocking, clear() and addItem would change the current text and fire PresetChosen,
    // loading a preset over the user's values. The typed text is put back afterwards for the same
    // reason.
    PresetCombo->blockSignals(true);
    PresetCombo->clear();
    for (const std::string& name : poles->Names()) PresetCombo->addItem(QString::fromStdString(name));
    PresetCombo->setEditText(typed);
    PresetCombo->blockSignals(false);
}

void TPoleEditDlg::PresetChosen(const QString& name) {
    // A name with no library entry changes nothing.
    if (const TElement* preset = poles->Find(name.toStdString()))
        SetParametersFromPole(preset);
}

void TPoleEditDlg::SavePreset() {
    // The current pole is stored under the combo's text. Nothing happens when there is no pole or
    // Save fails; otherwise the list is refilled so the new name appears.
    if (currentPole == nullptr || !poles->Save(PresetCombo->currentText().toStdString(), *currentPole))
        return;
    FillPoleList();
}

void TPoleEditDlg::DeletePreset() {
    poles->Delete(PresetCombo->currentText().toStdString());
}

// On success the chosen name replaces pictureName and the result is true. On cancel pictureName
// keeps its old value and the result is false.
bool TPoleEditDlg::ChoosePicture(std::string& pictureName) {
    // The shared picture assignment dialog: it lists the user's and the
    // program's pictures and converts new ones.
    const std::optional<std::string> chosen = ::ChoosePicture(this);
    if (!chosen)
        return false;
    pictureName = *chosen;
    return true;
}

// Runs for both OK and Cancel, so the position, the rotation setting and any library change are
// kept either way. The library is written before the dialog closes.
void TPoleEditDlg::done(int result) {
    LocalRegistry->SetBooleanValue("PoleEditor.Autorotation", Preview->AutoRotation());
    LocalRegistry->SetIntValue("PoleEditor.Top", y());
    LocalRegistry->SetIntValue("PoleEditor.Left", x());
    poles->WriteIfChanged();
    QDialog::done(result);
}
