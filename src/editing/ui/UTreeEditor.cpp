/*
 * Tree editor dialog: height, width and segment fields, a colour button and an optional picture
 * button feed TTreeParameters. Every change rebuilds the tree element with MakeTree and shows it
 * in the 3D preview. The picture button appears only when the default view setting is 2 or 3.
 * Auto-rotation and the window position are read from the settings store at construction and
 * written back in the destructor. TakeTree hands the last built element to the caller, which
 * leaves the dialog without one until the next rebuild.
 */
#include "UTreeEditor.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "U3dPreview.h"
#include "UConvertBitmaps.h"
#include "UPreviewElements.h"
#include "USettings.h"
#include "UTransAssi.h"
#include "UTransAssiWindow.h"
#include "UUserColors.h"
#include "floatspin.h"

namespace {

// All size fields share the upper bound kTreeMaxSize, step by 1 and show one decimal; only the
// minimum differs.
TFloatSpinEdit* NewSpin(const char* name, double minimum, double initial, QWidget* parent) {
    auto* spin = new TFloatSpinEdit(parent);
    spin->setObjectName(QString::fromLatin1(name));
    spin->SetRange(minimum, kTreeMaxSize);
    spin->SetIncrement(1);
    spin->SetDigits(1);
    spin->SetValue(initial);
    return spin;
}

QLabel* NewLabel(const char* name, const char* caption, QWidget* parent) {
    // Read as UTF-8 because captions such as "Höhe:" contain umlauts.
    auto* label = new QLabel(QString::fromUtf8(caption), parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

}  // namespace

TTreeEditorDlg::TTreeEditorDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TreeEditorDlg"));
    setWindowTitle(QStringLiteral("Baum Editor"));
    Height = NewSpin("Height", kTreeMinHeight, 100, this);
    Radius = NewSpin("Radius", kTreeMinWidth, 30, this);
    segments = new QSpinBox(this);
    segments->setObjectName(QStringLiteral("segments"));
    segments->setRange(kTreeMinSegments, kTreeMaxSegments);
    // The segment count starts at its minimum.
    segments->setValue(kTreeMinSegments);
    TreeColor = new QPushButton(this);
    TreeColor->setObjectName(QStringLiteral("TreeColor"));
    PictureBtn = new QPushButton(QStringLiteral("Bitmap zuweisen"), this);
    PictureBtn->setObjectName(QStringLiteral("PictureBtn"));
    // Not auto-default, so Enter in a field triggers the default OK button rather than the picture
    // chooser.
    PictureBtn->setAutoDefault(false);
    Preview = new T3dPreviewPanel(this);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Abbrechen"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setAutoDefault(false);

    auto* fields = new QGridLayout;
    fields->addWidget(NewLabel("HeightLabel", "Höhe:", this), 0, 0);
    fields->addWidget(Height, 0, 1);
    fields->addWidget(NewLabel("RadiusLabel", "Breite:", this), 1, 0);
    fields->addWidget(Radius, 1, 1);
    fields->addWidget(NewLabel("SegmentsLabel", "Segmente:", this), 2, 0);
    fields->addWidget(segments, 2, 1);
    fields->addWidget(NewLabel("ColorLabel", "Farbe:", this), 3, 0);
    fields->addWidget(TreeColor, 3, 1);
    fields->addWidget(PictureBtn, 4, 0, 1, 2);
    auto* left = new QVBoxLayout;
    left->addLayout(fields);
    left->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* right = new QVBoxLayout;
    right->addWidget(Preview, 1);
    right->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right, 1);
    resize(600, 420);

    const int view = LocalRegistry->GetIntValueDef("Views.Default", 0);
    PictureBtn->setVisible(view == 2 || view == 3);
    Preview->SetAutoRotation(LocalRegistry->GetBooleanValueDef("TreeEditor.Autorotation", true));
    const int top = LocalRegistry->GetIntValueDef("TreeEditor.Top", -1);
    const int leftPos = LocalRegistry->GetIntValueDef("TreeEditor.Left", -1);
    // -1 marks a position that was never stored. A stored negative coordinate is ignored as well,
    // and the dialog keeps the place it was given.
    if (top >= 0 && leftPos >= 0) {
        move(leftPos, top);
    }

    connect(Height, &TFloatSpinEdit::valueChanged, this, &TTreeEditorDlg::UpdateTree);
    connect(Radius, &TFloatSpinEdit::valueChanged, this, &TTreeEditorDlg::UpdateTree);
    connect(segments, &QSpinBox::valueChanged, this, &TTreeEditorDlg::UpdateTree);
    connect(TreeColor, &QPushButton::clicked, this, &TTreeEditorDlg::ChooseColor);
    connect(PictureBtn, &QPushButton::clicked, this, [this] {
        if (const std::optional<std::string> chosen = ChoosePicture(this)) {
            AssignPicture(*chosen);
        }
    });
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // The first tree is built before ResetCamera, so the preview already holds an element when the
    // camera is set.
    UpdateTree();
    Preview->ResetCamera();
    TranslateWidget(this);
}

// Stores the auto-rotation state and the position for the next dialog, which reads them in the
// constructor.
TTreeEditorDlg::~TTreeEditorDlg() {
    LocalRegistry->SetBooleanValue("TreeEditor.Autorotation", Preview->AutoRotation());
    LocalRegistry->SetIntValue("TreeEditor.Top", y());
    LocalRegistry->SetIntValue("TreeEditor.Left", x());
}

// Collects the fields, colour and picture, and passes them through ClampedTree before they are
// used.
TTreeParameters TTreeEditorDlg::Parameters() const {
    TTreeParameters p;
    p.height = Height->Value();
    p.width = Radius->Value();
    p.segments = segments->value();
    p.color = color;
    p.picture = bitmap;
    return ClampedTree(p);
}

// Moves the element out, so a second call before the next UpdateTree returns null.
std::unique_ptr<TElement> TTreeEditorDlg::TakeTree() {
    return std::move(ct);
}

void TTreeEditorDlg::UpdateTree() {
    // The colour is shown as six zero-padded hex digits: 0x00FF00 becomes #00ff00.
    TreeColor->setStyleSheet(QStringLiteral("background-color: #%1").arg(color, 6, 16, QLatin1Char('0')));
    // Each rebuild replaces the previous element, so TakeTree always returns the tree for the
    // latest values.
    ct = MakeTree(Parameters());
    Preview->Helper().SetElement(PreviewOf(ct.get()), !Preview->AutoRotation(), false);
}

// Stores the chosen picture name and rebuilds the tree so the preview shows it.
void TTreeEditorDlg::AssignPicture(const std::string& pictureName) {
    bitmap = pictureName;
    UpdateTree();
}

// Cancelling the chooser leaves both the colour and the tree unchanged.
void TTreeEditorDlg::ChooseColor() {
    if (const std::optional<std::uint32_t> chosen =
            ChooseColorWithUserColors(this, color, TranslateDef("[ColorTitle]", "Farbe wählen"))) {
        color = *chosen;
        UpdateTree();
    }
}
