/*
 * Builds the object repository window: the list of repositories found in the user's and the
 * installation's object folders, the objects of the chosen one, a 3D preview and the scaling
 * controls. Choosing a repository calls LoadRepository, which fills the object list from the file
 * held in base. Choosing an object calls ChooseObject, which points element into base, previews it
 * and preselects its source scale. On OK, done builds result from element and the scaling choice,
 * and the caller collects it with TakeElement; placement, auto-rotation, the scaling flag and the
 * last repository are read from LocalRegistry here and written back in done.
 */
#include "URepositoryDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "U3dPreview.h"
#include "UElements.h"
#include "UModules.h"
#include "UPreviewElements.h"
#include "USettings.h"
#include "UTransAssi.h"
#include "UTransAssiWindow.h"
#include "floatspin.h"

namespace {

QString ToQt(const std::string& text) {
    return QString::fromStdString(text);
}

QLabel* NewLabel(const char* name, const QString& caption, QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// Scale lists hold the standard gauge labels sorted as text, with nothing selected at first, so
// CalcBTN stays off until both scales are picked.
QComboBox* NewScaleList(const char* name, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    QStringList labels;
    for (const std::string& label : GetStandardGauges()) {
        labels << ToQt(label);
    }
    labels.sort();
    box->addItems(labels);
    box->setCurrentIndex(-1);
    return box;
}

// Text not in the list leaves the current selection as it was, so an unknown label never clears an
// earlier choice.
void SelectText(QComboBox* box, const std::string& text) {
    const int index = box->findText(ToQt(text));
    if (index >= 0) {
        box->setCurrentIndex(index);
    }
}

}  // namespace

TRepository::TRepository(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Repository"));
    setWindowTitle(QStringLiteral("Objektablage"));

    ObjectBasesList = new QComboBox(this);
    ObjectBasesList->setObjectName(QStringLiteral("ObjectBasesList"));
    ObjectsList = new QListWidget(this);
    ObjectsList->setObjectName(QStringLiteral("ObjectsList"));
    Preview = new T3dPreviewPanel(this);
    ScaleAtInsertCBX = new QCheckBox(QStringLiteral("Beim Einfügen skalieren"), this);
    ScaleAtInsertCBX->setObjectName(QStringLiteral("ScaleAtInsertCBX"));
    ScaleGroup = new QGroupBox(QStringLiteral("Skalieren"), this);
    ScaleGroup->setObjectName(QStringLiteral("ScaleGroup"));
    FromScale = NewScaleList("FromScale", ScaleGroup);
    ToScale = NewScaleList("ToScale", ScaleGroup);
    CalcBTN = new QPushButton(QStringLiteral("Faktor berechnen"), ScaleGroup);
    CalcBTN->setObjectName(QStringLiteral("CalcBTN"));
    CalcBTN->setAutoDefault(false);
    CalcBTN->setEnabled(false);
    Factor = new TFloatSpinEdit(ScaleGroup);
    Factor->setObjectName(QStringLiteral("Factor"));
    Factor->SetRange(0.001, 1000);
    Factor->SetDigits(4);
    Factor->SetIncrement(0.5);
    Factor->SetValue(1);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Abbrechen"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setAutoDefault(false);

    auto* scaleLayout = new QGridLayout(ScaleGroup);
    scaleLayout->addWidget(NewLabel("FromScaleLabel", QStringLiteral("Ursprungs Massstab:"), ScaleGroup), 0,
                           0);
    scaleLayout->addWidget(FromScale, 0, 1);
    scaleLayout->addWidget(NewLabel("ToScaleLabel", QStringLiteral("Ziel Massstab:"), ScaleGroup), 1, 0);
    scaleLayout->addWidget(ToScale, 1, 1);
    scaleLayout->addWidget(CalcBTN, 2, 0);
    scaleLayout->addWidget(NewLabel("FactorLabel", QStringLiteral("Skalierungsfaktor:"), ScaleGroup), 3, 0);
    scaleLayout->addWidget(Factor, 3, 1);

    auto* left = new QVBoxLayout;
    left->addWidget(NewLabel("ObjectBasesLabel", QStringLiteral("Verfügbare Objektablagen:"), this));
    left->addWidget(ObjectBasesList);
    left->addWidget(NewLabel("ObjectsLabel", QStringLiteral("Verfügbare Objekte:"), this));
    left->addWidget(ObjectsList, 1);
    left->addWidget(ScaleAtInsertCBX);
    left->addWidget(ScaleGroup);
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
    resize(720, 480);

    repoList = ListRepositories(GetDataFolder(dfObjects, false), GetDataFolder(dfObjects, true));
    // Items are added in repoList's order, so a combo index is also the index into repoList used
    // by the currentIndexChanged handler.
    for (const TRepositoryEntry& entry : repoList) {
        ObjectBasesList->addItem(ToQt(entry.displayName));
    }
    // The first added item becomes current on its own; resetting to -1 leaves no repository loaded
    // until one is chosen or restored below.
    ObjectBasesList->setCurrentIndex(-1);
    Preview->SetAutoRotation(LocalRegistry->GetBooleanValueDef(kAutorotationKey, true));
    ScaleAtInsertCBX->setChecked(LocalRegistry->GetBooleanValueDef(kScaleKey, true));
    // The toggled connection is made only later, so the group's visibility is matched to the
    // stored flag here once.
    ScaleGroup->setVisible(ScaleAtInsertCBX->isChecked());
    const int top = LocalRegistry->GetIntValueDef(kTopKey, -1);
    const int leftPos = LocalRegistry->GetIntValueDef(kLeftKey, -1);
    // -1 marks no stored position; a stored negative coordinate is treated the same and the window
    // keeps its default place.
    if (top >= 0 && leftPos >= 0) {
        move(leftPos, top);
    }

    connect(ObjectBasesList, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0 && index < static_cast<int>(repoList.size())) {
            LoadRepository(repoList[static_cast<std::size_t>(index)].path);
        }
    });
    connect(ObjectsList, &QListWidget::currentTextChanged, this,
            [this](const QString& name) { ChooseObject(name.toStdString()); });
    connect(ScaleAtInsertCBX, &QCheckBox::toggled, ScaleGroup, &QWidget::setVisible);
    connect(FromScale, &QComboBox::currentIndexChanged, this, [this] { UpdateCalcButton(); });
    connect(ToScale, &QComboBox::currentIndexChanged, this, [this] { UpdateCalcButton(); });
    connect(CalcBTN, &QPushButton::clicked, this, &TRepository::CalculateFactor);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    // Restoring after the connections are made lets currentIndexChanged load the repository; an
    // empty or no longer listed name leaves nothing selected.
    const std::string last = LocalRegistry->GetStringValueDef(kRepositoryKey, "");
    const int lastIndex = ObjectBasesList->findText(ToQt(last));
    if (!last.empty() && lastIndex >= 0) {
        ObjectBasesList->setCurrentIndex(lastIndex);
    }
    TranslateWidget(this);
}

TRepository::~TRepository() = default;

void TRepository::SetTargetScale(const std::string& label) {
    SelectText(ToScale, label);
}

void TRepository::LoadRepository(const std::string& path) {
    // element points into the old base, which is replaced below, so it is dropped first; signals
    // are blocked so that emptying the list does not call ChooseObject.
    element = nullptr;
    ObjectsList->blockSignals(true);
    ObjectsList->clear();
    ObjectsList->blockSignals(false);
    Preview->Clear();
    // A damaged file lists what could be read; this window never writes it.
    base = ::LoadRepository(path);
    for (const std::string& name : RepositoryObjectNames(base.base.get())) {
        ObjectsList->addItem(ToQt(name));
    }
}

void TRepository::ChooseObject(const std::string& name) {
    // A name not found leaves the previous element and preview in place.
    const TElement* found = FindRepositoryObject(base.base.get(), name);
    if (found == nullptr) {
        return;
    }
    element = found;
    Preview->ShowElements({PreviewOf(StoredElement(found))});
    // The source scale comes from the system attribute and, when that gives no label, from the
    // numeric scale attribute, read as 0 when it is not a number.
    std::string label = LabelOfSystem(found->GetAttributeValue("system"), GetStandardGauges());
    if (label.empty()) {
        label = LabelOfScale(StrToFloatDefault(found->GetAttributeValue("scale"), 0), GetStandardGauges());
    }
    if (!label.empty()) {
        SelectText(FromScale, label);
    }
    UpdateCalcButton();
}

void TRepository::UpdateCalcButton() {
    CalcBTN->setEnabled(FromScale->currentIndex() >= 0 && ToScale->currentIndex() >= 0);
}

void TRepository::CalculateFactor() {
    // done uses whatever Factor holds, so the user may still edit the computed value.
    Factor->SetValue(
        ScaleFactor(FromScale->currentText().toStdString(), ToScale->currentText().toStdString()));
}

std::unique_ptr<TElement> TRepository::TakeElement() {
    // Moves the element out, so a second call returns null; it is also null when no object was
    // accepted.
    return std::move(result);
}

void TRepository::StoreSettings() {
    LocalRegistry->SetBooleanValue(kAutorotationKey, Preview->AutoRotation());
    LocalRegistry->SetIntValue(kTopKey, y());
    LocalRegistry->SetIntValue(kLeftKey, x());
    LocalRegistry->SetBooleanValue(kScaleKey, ScaleAtInsertCBX->isChecked());
    LocalRegistry->SetStringValue(kRepositoryKey, ObjectBasesList->currentText().toStdString());
}

void TRepository::done(int r) {
    // The copy is built while element still points into the loaded base; Cancel leaves result
    // untouched.
    if (r == QDialog::Accepted && element != nullptr) {
        result = ElementForInsertion(element, ScaleAtInsertCBX->isChecked(), Factor->Value());
    }
    // Settings are stored on every close, OK or Cancel.
    StoreSettings();
    QDialog::done(r);
}
