/*
 * Runs a Qt dialog for shaping a building from body and gable measures and two colours, with a 3D
 * preview and a named library of saved buildings. Field edits go through FieldChanged, which
 * rebuilds the element cb from Parameters and shows it in the preview. The locked flag suppresses
 * this while SetFields writes many fields at once. LockVordachSpin and followingOverhangHeight
 * keep overhang height and overhang width from updating each other in a loop. Settings are read
 * from LocalRegistry under the "BuildingEditor." prefix at construction and written back on
 * destruction, when a changed library is also saved.
 */
#include "BuildingDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "U3dPreview.h"
#include "UConvertBitmaps.h"
#include "ULoxelLog.h"
#include "UMessageBoxes.h"
#include "UPreviewElements.h"
#include "USettings.h"
#include "UTransAssi.h"
#include "UTransAssiWindow.h"
#include "UUserColors.h"
#include "floatspin.h"

namespace {

constexpr const char* kPrefix = "BuildingEditor.";

// The settings key under the editor's prefix: Key("Top") gives "BuildingEditor.Top".
std::string Key(const char* name) {
    return std::string(kPrefix) + name;
}

// Size fields run from minimum up to kBuildingMaxSize in steps of 1 with one decimal, and their
// text editor accepts at most seven characters.
TFloatSpinEdit* NewSizeSpin(const char* name, double minimum, double initial, QWidget* parent) {
    auto* spin = new TFloatSpinEdit(parent);
    spin->setObjectName(QString::fromLatin1(name));
    spin->SetRange(minimum, kBuildingMaxSize);
    spin->SetIncrement(1);
    spin->SetDigits(1);
    spin->Editor()->setMaxLength(7);
    spin->SetValue(initial);
    return spin;
}

QLabel* NewLabel(const char* name, const char* caption, QWidget* parent) {
    auto* label = new QLabel(QString::fromUtf8(caption), parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// The low 24 bits are written as six zero-padded hex digits, so 0x8000 shows as #008000; higher
// bits never reach the style sheet.
void ShowSwatch(QPushButton* button, std::uint32_t colour) {
    button->setStyleSheet(
        QStringLiteral("background-color: #%1").arg(colour & 0xFFFFFFu, 6, 16, QLatin1Char('0')));
}

// Colours are stored in the settings with red in the high byte, as the file
// texts have them.
std::uint32_t StoredColour(const char* name, std::uint32_t def) {
    // The stored int is read with def as fallback and masked to 24 bits, so anything above the low
    // three bytes is dropped.
    return static_cast<std::uint32_t>(LocalRegistry->GetIntValueDef(Key(name), static_cast<int>(def))) &
           0xFFFFFFu;
}

}  // namespace

TBuildingEditor::TBuildingEditor(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("BuildingEditor"));
    setWindowTitle(QStringLiteral("Gebäude Editor"));
    BuildLayout();
    const int view = LocalRegistry->GetIntValueDef("Views.Default", 0);
    // Only views 2 and 3 show the library's save and delete buttons and the picture panel; every
    // other view hides them.
    const bool expert = view == 2 || view == 3;
    SaveBtn->setVisible(expert);
    DeleteBtn->setVisible(expert);
    PicturePanel->setVisible(expert);
    // Both start disabled; UpdateLibraryButtons enables them once the combo's edit text is
    // non-empty.
    SaveBtn->setEnabled(false);
    DeleteBtn->setEnabled(false);
    Preview->SetAutoRotation(LocalRegistry->GetBooleanValueDef(Key("Autorotation"), true));
    const int top = LocalRegistry->GetIntValueDef(Key("Top"), -1);
    const int left = LocalRegistry->GetIntValueDef(Key("Left"), -1);
    // The position is restored only when both stored values are non-negative; the default -1
    // leaves the window where Qt places it.
    if (top >= 0 && left >= 0) {
        move(left, top);
    }
    // A missing or damaged library starts empty (the reader logs why).
    buildings.Load(LibraryFile());
    // Changed is cleared after loading, so the destructor writes the library only when it is
    // marked changed later.
    FillLibraryList();
    buildings.changed = false;
    LoadSettings();
    // Fields are filled before ConnectFields, so loading them triggers no FieldChanged; Rebuild
    // then creates the first preview itself.
    locked = false;
    ConnectFields();
    Rebuild();
    Preview->ResetCamera();
    // Cleared only now, so edits of the overhang height reach OverhangHeightChanged from here on.
    LockVordachSpin = false;
    TranslateWidget(this);
}

TBuildingEditor::~TBuildingEditor() {
    StoreSettings();
    // Only a library marked changed is written; a failed save is logged with the file name and
    // reason, nothing is shown to the user.
    if (buildings.changed) {
        std::string reason;
        if (!buildings.Save(LibraryFile(), &reason)) {
            AppLog.Add("Building library not written : " + LibraryFile() + ": " + reason);
        }
    }
}

std::string TBuildingEditor::LibraryFile() {
    return TBuildingLibrary::DefaultFileName();
}

void TBuildingEditor::BuildLayout() {
    auto* body = new QGroupBox(QStringLiteral("Baukörper"), this);
    body->setObjectName(QStringLiteral("BodyGroup"));
    LengthSpin = NewSizeSpin("LengthSpin", kBuildingMinBody, 200, body);
    WidthSpin = NewSizeSpin("WidthSpin", kBuildingMinBody, 80, body);
    HeightSpin = NewSizeSpin("HeightSpin", kBuildingMinBody, 100, body);
    BodyColor = new QPushButton(body);
    BodyColor->setObjectName(QStringLiteral("BodyColor"));
    auto* bodyLayout = new QGridLayout(body);
    bodyLayout->addWidget(NewLabel("LengthLabel", "Länge (>0):", body), 0, 0);
    bodyLayout->addWidget(LengthSpin, 0, 1);
    bodyLayout->addWidget(NewLabel("LengthSymbol", "L", body), 0, 2);
    bodyLayout->addWidget(NewLabel("WidthLabel", "Breite(>0):", body), 1, 0);
    bodyLayout->addWidget(WidthSpin, 1, 1);
    bodyLayout->addWidget(NewLabel("WidthSymbol", "W", body), 1, 2);
    bodyLayout->addWidget(NewLabel("HeightLabel", "Höhe:", body), 2, 0);
    bodyLayout->addWidget(HeightSpin, 2, 1);
    bodyLayout->addWidget(NewLabel("HeightSymbol", "H", body), 2, 2);
    bodyLayout->addWidget(NewLabel("BodyColorLabel", "Farbe:", body), 3, 0);
    bodyLayout->addWidget(BodyColor, 3, 1);

    auto* roof = new QGroupBox(QStringLiteral("Giebel"), this);
    roof->setObjectName(QStringLiteral("RoofGroup"));
    // Gable fields allow zero. Except for VordachAbGiebelSpin, their initial values are replaced
    // by LoadSettings through SetFields.
    Roofheight = NewSizeSpin("Roofheight", 0, 30, roof);
    RoofLength = NewSizeSpin("RoofLength", 0, 100, roof);
    XXXHeight = NewSizeSpin("XXXHeight", 0, 100, roof);
    VordachAbGiebelSpin = NewSizeSpin("VordachAbGiebelSpin", 0, 100, roof);
    VordachSeiteSpin = NewSizeSpin("VordachSeiteSpin", 0, 0, roof);
    RoofColor = new QPushButton(roof);
    RoofColor->setObjectName(QStringLiteral("RoofColor"));
    auto* roofLayout = new QGridLayout(roof);
    roofLayout->addWidget(NewLabel("RoofHeightLabel", "Höhe:", roof), 0, 0);
    roofLayout->addWidget(Roofheight, 0, 1);
    roofLayout->addWidget(NewLabel("RoofHeightSymbol", "rh", roof), 0, 2);
    roofLayout->addWidget(NewLabel("RoofLengthLabel", "Länge(First):", roof), 1, 0);
    roofLayout->addWidget(RoofLength, 1, 1);
    roofLayout->addWidget(NewLabel("RoofLengthSymbol", "rl", roof), 1, 2);
    roofLayout->addWidget(NewLabel("HipHeightLabel", "Dach Front*:", roof), 2, 0);
    roofLayout->addWidget(XXXHeight, 2, 1);
    roofLayout->addWidget(NewLabel("HipHeightSymbol", "hh", roof), 2, 2);
    roofLayout->addWidget(NewLabel("OverhangLabel", "Vordach:", roof), 3, 0);
    roofLayout->addWidget(NewLabel("OverhangHeightLabel", "Höhe *:", roof), 4, 0);
    roofLayout->addWidget(VordachAbGiebelSpin, 4, 1);
    roofLayout->addWidget(NewLabel("OverhangWidthLabel", "Breite:", roof), 5, 0);
    roofLayout->addWidget(VordachSeiteSpin, 5, 1);
    roofLayout->addWidget(NewLabel("OverhangWidthSymbol", "vdl", roof), 5, 2);
    roofLayout->addWidget(NewLabel("RoofColorLabel", "Farbe:", roof), 6, 0);
    roofLayout->addWidget(RoofColor, 6, 1);

    auto* note = NewLabel("NoteLabel", "* Höhenangebe über Grund,  Giebel Höhe ab Baukörper", this);
    note->setWordWrap(true);

    // Editable, so a new name can be typed for SaveEntry as well as an existing one picked.
    LibraryList = new QComboBox(this);
    LibraryList->setObjectName(QStringLiteral("LibraryList"));
    LibraryList->setEditable(true);
    SaveBtn = new QToolButton(this);
    SaveBtn->setObjectName(QStringLiteral("SaveBtn"));
    SaveBtn->setText(QStringLiteral("Speichern"));
    SaveBtn->setToolTip(QStringLiteral("Parameter unter diesem Namen speichern"));
    DeleteBtn = new QToolButton(this);
    DeleteBtn->setObjectName(QStringLiteral("DeleteBtn"));
    DeleteBtn->setText(QStringLiteral("Löschen"));
    DeleteBtn->setToolTip(QStringLiteral("Eintrag dieses Namens löschen"));
    auto* library = new QHBoxLayout;
    library->addWidget(LibraryList, 1);
    library->addWidget(SaveBtn);
    library->addWidget(DeleteBtn);

    PicturePanel = new QGroupBox(QStringLiteral("Bitmap zuweisen"), this);
    PicturePanel->setObjectName(QStringLiteral("PicturePanel"));
    FrontRB = new QRadioButton(QStringLiteral("Vorne"), PicturePanel);
    FrontRB->setObjectName(QStringLiteral("FrontRB"));
    // Front is the wall AssignPicture uses when no other radio button is checked.
    FrontRB->setChecked(true);
    LeftRB = new QRadioButton(QStringLiteral("Links"), PicturePanel);
    LeftRB->setObjectName(QStringLiteral("LeftRB"));
    BackRB = new QRadioButton(QStringLiteral("Hinten"), PicturePanel);
    BackRB->setObjectName(QStringLiteral("BackRB"));
    RightRB = new QRadioButton(QStringLiteral("Rechts"), PicturePanel);
    RightRB->setObjectName(QStringLiteral("RightRB"));
    PictureBtn = new QPushButton(QStringLiteral("Bitmap zuweisen"), PicturePanel);
    PictureBtn->setObjectName(QStringLiteral("PictureBtn"));
    // Not auto-default, so Enter in the dialog goes to OK, the one default button.
    PictureBtn->setAutoDefault(false);
    auto* pictureLayout = new QGridLayout(PicturePanel);
    pictureLayout->addWidget(FrontRB, 0, 0);
    pictureLayout->addWidget(LeftRB, 0, 1);
    pictureLayout->addWidget(BackRB, 1, 0);
    pictureLayout->addWidget(RightRB, 1, 1);
    pictureLayout->addWidget(PictureBtn, 2, 0, 1, 2);

    Preview = new T3dPreviewPanel(this);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Abbrechen"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setAutoDefault(false);

    auto* leftColumn = new QVBoxLayout;
    leftColumn->addLayout(library);
    leftColumn->addWidget(body);
    leftColumn->addWidget(roof);
    leftColumn->addWidget(note);
    leftColumn->addWidget(PicturePanel);
    leftColumn->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* rightColumn = new QVBoxLayout;
    rightColumn->addWidget(Preview, 1);
    rightColumn->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(leftColumn);
    layout->addLayout(rightColumn, 1);
    resize(760, 540);
}

// Every size field except the overhang height shares FieldChanged; the overhang height has its own
// handler, which derives the overhang width from it.
void TBuildingEditor::ConnectFields() {
    for (TFloatSpinEdit* spin :
         {LengthSpin, WidthSpin, HeightSpin, Roofheight, RoofLength, XXXHeight, VordachSeiteSpin}) {
        connect(spin, &TFloatSpinEdit::valueChanged, this, &TBuildingEditor::FieldChanged);
    }
    connect(VordachAbGiebelSpin, &TFloatSpinEdit::valueChanged, this,
            &TBuildingEditor::OverhangHeightChanged);
    connect(BodyColor, &QPushButton::clicked, this, [this] { ChooseColor(true); });
    connect(RoofColor, &QPushButton::clicked, this, [this] { ChooseColor(false); });
    // Typing and picking both change the edit text, so Save and Delete follow whether a name is
    // present.
    connect(LibraryList, &QComboBox::editTextChanged, this, &TBuildingEditor::UpdateLibraryButtons);
    // Fires when an entry is picked or Enter is pressed in the edit; ChooseLibraryEntry ignores
    // names the library does not hold.
    connect(LibraryList, &QComboBox::textActivated, this, &TBuildingEditor::ChooseLibraryEntry);
    connect(SaveBtn, &QToolButton::clicked, this, &TBuildingEditor::SaveEntry);
    connect(DeleteBtn, &QToolButton::clicked, this, &TBuildingEditor::DeleteEntry);
    connect(PictureBtn, &QPushButton::clicked, this, [this] {
        if (const std::optional<std::string> chosen = ChoosePicture(this)) {
            AssignPicture(*chosen);
        }
    });
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// Starting from the defaults of TBuildingParameters, each missing key keeps its default. The
// result is clamped before it is shown. Pictures and the overhang height are not read from the
// settings.
void TBuildingEditor::LoadSettings() {
    TBuildingParameters p;
    p.l = LocalRegistry->GetDoubleValueDef(Key("BLength"), p.l);
    p.w = LocalRegistry->GetDoubleValueDef(Key("BWidth"), p.w);
    p.h = LocalRegistry->GetDoubleValueDef(Key("BHeight"), p.h);
    p.rh = LocalRegistry->GetDoubleValueDef(Key("RoofHeight"), p.rh);
    p.rl = LocalRegistry->GetDoubleValueDef(Key("RoofLength"), p.rl);
    p.hh = LocalRegistry->GetDoubleValueDef(Key("WalmHeight"), p.hh);
    p.vdl = LocalRegistry->GetDoubleValueDef(Key("VordachSeite"), p.vdl);
    p.bodyColor = StoredColour("BodyColor", p.bodyColor);
    p.roofColor = StoredColour("RoofColor", p.roofColor);
    SetFields(ClampedBuilding(p));
}

// Values come through Parameters, so a field left out of range is stored at its nearest limit.
// Colours are stored as int and masked to 24 bits again by StoredColour on reading.
void TBuildingEditor::StoreSettings() {
    const TBuildingParameters p = Parameters();
    LocalRegistry->SetBooleanValue(Key("Autorotation"), Preview->AutoRotation());
    LocalRegistry->SetIntValue(Key("Top"), y());
    LocalRegistry->SetIntValue(Key("Left"), x());
    LocalRegistry->SetDoubleValue(Key("BLength"), p.l);
    LocalRegistry->SetDoubleValue(Key("BWidth"), p.w);
    LocalRegistry->SetDoubleValue(Key("BHeight"), p.h);
    LocalRegistry->SetDoubleValue(Key("RoofHeight"), p.rh);
    LocalRegistry->SetDoubleValue(Key("RoofLength"), p.rl);
    LocalRegistry->SetDoubleValue(Key("WalmHeight"), p.hh);
    LocalRegistry->SetDoubleValue(Key("VordachSeite"), p.vdl);
    LocalRegistry->SetIntValue(Key("BodyColor"), static_cast<int>(p.bodyColor));
    LocalRegistry->SetIntValue(Key("RoofColor"), static_cast<int>(p.roofColor));
}

// Several fields change at once: one rebuild afterwards.
void TBuildingEditor::SetFields(const TBuildingParameters& p) {
    // Restoring the previous lock lets SetFields run inside an already locked section without
    // unlocking it early.
    const bool wasLocked = locked;
    locked = true;
    LengthSpin->SetValue(p.l);
    WidthSpin->SetValue(p.w);
    HeightSpin->SetValue(p.h);
    Roofheight->SetValue(p.rh);
    RoofLength->SetValue(p.rl);
    XXXHeight->SetValue(p.hh);
    VordachSeiteSpin->SetValue(p.vdl);
    bodyColor = p.bodyColor;
    roofColor = p.roofColor;
    // Only the swatches are repainted here; the caller rebuilds afterwards, as ChooseLibraryEntry
    // does through FieldChanged.
    ShowColors();
    locked = wasLocked;
}

TBuildingParameters TBuildingEditor::Parameters() const {
    TBuildingParameters p;
    p.l = LengthSpin->Value();
    p.w = WidthSpin->Value();
    p.h = HeightSpin->Value();
    p.rh = Roofheight->Value();
    p.rl = RoofLength->Value();
    p.hh = XXXHeight->Value();
    p.vdl = VordachSeiteSpin->Value();
    p.bodyColor = bodyColor;
    p.roofColor = roofColor;
    // Pictures are not fields: they come from the members AssignPicture sets.
    p.bf = bf;
    p.br = br;
    p.bl = bl;
    p.bb = bb;
    // A field left with a value out of range counts as its nearest limit, as
    // the field shows once it loses the focus.
    return ClampedBuilding(p);
}

std::unique_ptr<TElement> TBuildingEditor::TakeBuilding() const {
    return MakeBuilding(Parameters());
}

void TBuildingEditor::Rebuild() {
    // The built element is kept in cb, so SaveEntry stores exactly what the preview shows.
    cb = MakeBuilding(Parameters());
    Preview->Helper().SetElement(PreviewOf(cb.get()), !Preview->AutoRotation(), false);
}

void TBuildingEditor::FieldChanged() {
    // Skips every rebuild while SetFields writes several fields.
    if (locked) {
        return;
    }
    Rebuild();
    // The overhang height follows the overhang width, unless the width is
    // following the height being typed. Written under the lock so that it
    // does not turn round and change the width.
    if (!followingOverhangHeight) {
        LockVordachSpin = true;
        // Writing the height raises valueChanged on VordachAbGiebelSpin, which
        // OverhangHeightChanged then ignores because LockVordachSpin is set.
        VordachAbGiebelSpin->SetValue(OverhangHeight(Parameters()));
        LockVordachSpin = false;
    }
}

void TBuildingEditor::OverhangHeightChanged() {
    const TBuildingParameters p = Parameters();
    // With a roof height below 1, no width is derived and a typed height leaves the width alone.
    if (LockVordachSpin || p.rh < 1) {
        return;
    }
    double height = VordachAbGiebelSpin->Value();
    // Example: with walls 100 high, a typed 120 becomes 100 and is written back under the lock, so
    // this handler is not re-entered.
    if (height > p.h) {
        // Above the walls the overhang would point upwards.
        height = p.h;
        LockVordachSpin = true;
        VordachAbGiebelSpin->SetValue(height);
        LockVordachSpin = false;
    }
    // The width change reaches FieldChanged through valueChanged. That rebuilds the preview, but
    // the flag stops it from writing a derived height over the one being typed.
    followingOverhangHeight = true;
    VordachSeiteSpin->SetValue(OverhangWidthForHeight(p, height));
    followingOverhangHeight = false;
}

void TBuildingEditor::ChooseColor(bool body) {
    // A reference to the chosen member, so the result lands directly in the body or the roof
    // colour; a dialog returning nothing leaves it unchanged.
    std::uint32_t& colour = body ? bodyColor : roofColor;
    if (const std::optional<std::uint32_t> chosen =
            ChooseColorWithUserColors(this, colour, TranslateDef("[ColorTitle]", "Farbe wählen"))) {
        colour = *chosen;
        ShowColors();
        // Rebuilds the preview with the new colour; while locked it does nothing.
        FieldChanged();
    }
}

void TBuildingEditor::ShowColors() {
    ShowSwatch(BodyColor, bodyColor);
    ShowSwatch(RoofColor, roofColor);
}

void TBuildingEditor::UpdateLibraryButtons() {
    // Both buttons depend only on a non-empty name, so Delete is enabled even for a name the
    // library does not hold.
    const bool named = !LibraryList->currentText().isEmpty();
    SaveBtn->setEnabled(named);
    DeleteBtn->setEnabled(named);
}

void TBuildingEditor::FillLibraryList() {
    // The current edit text is kept across clear and refill. Blocked signals keep clear and
    // addItem from firing editTextChanged or loading an entry.
    const QString text = LibraryList->currentText();
    LibraryList->blockSignals(true);
    LibraryList->clear();
    for (const std::string& name : buildings.Names()) {
        LibraryList->addItem(QString::fromStdString(name));
    }
    LibraryList->setEditText(text);
    LibraryList->blockSignals(false);
}

void TBuildingEditor::ChooseLibraryEntry(const QString& name) {
    const TElement* entry = buildings.Find(name.toStdString());
    // An unknown name changes nothing.
    if (entry == nullptr) {
        return;
    }
    // Numbers that do not parse keep the fields' values; so do the hip
    // height and the pictures, which the library does not hold.
    SetFields(ClampedBuilding(ParametersFromCreatorInfo(*entry, Parameters())));
    // Rebuilds the preview and derives the overhang height from the loaded values.
    FieldChanged();
}

void TBuildingEditor::SaveEntry() {
    const std::string name = LibraryList->currentText().toStdString();
    // Nothing is stored before Rebuild has created cb, and the list is refilled only when Store
    // reports success.
    if (cb && buildings.Store(name, *cb)) {
        FillLibraryList();
    }
}

void TBuildingEditor::DeleteEntry() {
    // The list is refilled even when the name was not in the library.
    buildings.Remove(LibraryList->currentText().toStdString());
    FillLibraryList();
}

void TBuildingEditor::AssignPicture(const std::string& pictureName) {
    // The wall follows the checked radio button; when Left, Back and Right are all unchecked, the
    // picture goes to the front.
    std::string& wall = LeftRB->isChecked() ? bl : BackRB->isChecked() ? bb : RightRB->isChecked() ? br : bf;
    wall = pictureName;
    Rebuild();
}
