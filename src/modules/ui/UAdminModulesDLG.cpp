/*
 * Builds the "Module Verwalten" dialog as a view over TAdminModules `logic`. Choosing a catalogue
 * in ModuleList loads it into logic, whose module and piece fields are then copied into the edits.
 * Each user edit writes its whole group of fields back into logic, and lockModuleInfo and
 * lockElementInfo stop that write-back while the dialog fills the fields itself. The piece preview
 * is a small widget whose paint event calls back into DrawPiecePreview. done asks logic to save
 * changes before every close.
 */
#include "UAdminModulesDLG.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "UDefaultI3d.h"
#include "UElements.h"
#include "UMessageBoxes.h"
#include "UModules.h"
#include "UQtCanvas.h"
#include "UTransAssi.h"
#include "UTransAssiWindow.h"
#include "UVectors.h"

namespace {

QString ToQt(const std::string& text) {
    return QString::fromStdString(text);
}

// The captions of the kind buttons, in the order of AdminPieceKinds().
const char* const kKindCaptions[] = {"Gerade",          "Kurve",          "Weiche",         "Kreuzung",
                                     "Kreuzungsweiche", "Übergangsstück", "Spezialelement", "Flexgleis"};
// Object names parallel to kKindCaptions; BuildPiecePanel indexes both arrays with the same
// position, so they must keep the same length and order.
const char* const kKindNames[] = {
    "GeradeCBX",           "KurveCBX",          "WeicheCBX", "KreuzungCBX", "KreuzungsweicheCBX",
    "UebergangsstueckCBX", "SpezialelementCBX", "FlexCBX"};

QLineEdit* NewEdit(const char* name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

QComboBox* NewCombo(const char* name, QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    return combo;
}

// The catalogue's values as choices; the field keeps text.
void FillChoices(QComboBox* combo, const std::vector<std::string>& items, const std::string& text) {
    // Signals are blocked so clearing and refilling do not reach ModuleFieldEdited. On an editable
    // combo, setCurrentText shows text even when it is none of the items.
    const QSignalBlocker blocker(combo);
    combo->clear();
    for (const std::string& item : items) combo->addItem(ToQt(item));
    combo->setCurrentText(ToQt(text));
}

QPushButton* NewButton(const char* name, const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

// The paint box of the piece preview: paints through its dialog.
class TPiecePreviewBox : public QWidget {
  public:
    // The box is created under PiecePanel, a child of the dialog, so it is destroyed with the
    // dialog it points to.
    TPiecePreviewBox(TAdminModulesDLG* aDialog, QWidget* parent) : QWidget(parent), dialog(aDialog) {
        setObjectName(QStringLiteral("PreviewPB"));
        setMinimumSize(160, 160);
    }

  protected:
    // All drawing happens in the dialog, which paints onto this box through a QPainter.
    void paintEvent(QPaintEvent*) override { dialog->DrawPiecePreview(this); }

  private:
    TAdminModulesDLG* dialog;
};

}  // namespace

TAdminModulesDLG::TAdminModulesDLG(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AdminModulesDLG"));
    setWindowTitle(QStringLiteral("Module Verwalten"));
    // The same prompt serves for both new module names and new piece names.
    askName = [this] {
        bool ok = false;
        const QString text = QInputDialog::getText(this, QStringLiteral("Name:"), QStringLiteral("Name:"),
                                                   QLineEdit::Normal, QString(), &ok);
        return ok ? text.trimmed().toStdString() : std::string();
    };

    ModuleList = new QListWidget(this);
    ModuleList->setObjectName(QStringLiteral("ModuleList"));
    NewModuleBtn = NewButton("NewModuleBtn", QStringLiteral("Neu"), this);
    auto* left = new QVBoxLayout;
    left->addWidget(ModuleList, 1);
    left->addWidget(NewModuleBtn);

    auto* right = new QVBoxLayout;
    // The panels must exist before the connections below, because ElementList, NewElement and
    // EditorBtn are created in BuildPiecePanel.
    right->addWidget(BuildModuleInfo());
    right->addWidget(BuildPiecePanel(), 1);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 3);

    OKBtn = NewButton("OKBtn", QStringLiteral("OK"), this);
    OKBtn->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addLayout(buttons);

    // Clearing the list can send an empty name, which ChooseModule ignores.
    connect(ModuleList, &QListWidget::currentTextChanged, this, &TAdminModulesDLG::ChooseModule);
    connect(NewModuleBtn, &QPushButton::clicked, this, &TAdminModulesDLG::CreateModule);
    connect(ElementList, &QListWidget::currentTextChanged, this, &TAdminModulesDLG::ChoosePiece);
    connect(NewElement, &QPushButton::clicked, this, &TAdminModulesDLG::CreatePiece);
    connect(EditorBtn, &QPushButton::clicked, this, &TAdminModulesDLG::EditPiece);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);

    // Nothing is selected at first, so both info panels stay hidden until a module is chosen.
    FillModuleList(std::string());
    TranslateWidget(this);
}

TAdminModulesDLG::~TAdminModulesDLG() = default;

QWidget* TAdminModulesDLG::BuildModuleInfo() {
    ModuleInfoGroup = new QGroupBox(QStringLiteral("Informationen zu diesem Modul"), this);
    ModuleInfoGroup->setObjectName(QStringLiteral("ModuleInfoGroup"));
    FileNameEdit = NewEdit("FileNameEdit", ModuleInfoGroup);
    // The file name comes from logic.moduleFileName and is never written back.
    FileNameEdit->setReadOnly(true);
    ManufacturerList = NewCombo("ManufacturerList", ModuleInfoGroup);
    GaugeList = NewCombo("GaugeList", ModuleInfoGroup);
    AuthorEdit = NewEdit("AuthorEdit", ModuleInfoGroup);
    SpurBreiteEdit = NewEdit("SpurBreiteEdit", ModuleInfoGroup);
    BettungsbreiteEdit = NewEdit("BettungsbreiteEdit", ModuleInfoGroup);
    RemarkEdit = NewEdit("RemarkEdit", ModuleInfoGroup);
    auto* form = new QFormLayout(ModuleInfoGroup);
    const std::pair<const char*, const char*> captions[] = {{"FileNameLabel", "Dateiname:"},
                                                            {"ManufacturerLabel", "Hersteller:"},
                                                            {"GaugeLabel", "Spur:"},
                                                            {"AuthorLabel", "Autor:"},
                                                            {"SpurBreiteLabel", "Spurbreite:"},
                                                            {"BettungsbreiteLabel", "Bettungsbreite:"},
                                                            {"RemarkLabel", "Bemerkung:"}};
    QWidget* const fields[] = {FileNameEdit,   ManufacturerList,   GaugeList, AuthorEdit,
                               SpurBreiteEdit, BettungsbreiteEdit, RemarkEdit};
    // captions and fields are parallel; the loop runs over the seven fields, so both arrays must
    // stay in step.
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        auto* label = new QLabel(QString::fromUtf8(captions[i].second), ModuleInfoGroup);
        label->setObjectName(QString::fromLatin1(captions[i].first));
        form->addRow(label, fields[i]);
    }
    // textEdited fires only for user edits, so setText in ShowModuleInfo does not write back. The
    // combos use currentTextChanged, which also fires on programmatic changes, which is why
    // FillChoices blocks signals.
    for (QLineEdit* edit : {AuthorEdit, SpurBreiteEdit, BettungsbreiteEdit, RemarkEdit}) {
        connect(edit, &QLineEdit::textEdited, this, &TAdminModulesDLG::ModuleFieldEdited);
    }
    for (QComboBox* combo : {ManufacturerList, GaugeList}) {
        connect(combo, &QComboBox::currentTextChanged, this, &TAdminModulesDLG::ModuleFieldEdited);
    }
    ModuleInfoGroup->setVisible(false);
    return ModuleInfoGroup;
}

QWidget* TAdminModulesDLG::BuildPiecePanel() {
    PiecePanel = new QWidget(this);
    PiecePanel->setObjectName(QStringLiteral("PiecePanel"));
    auto* elements = new QGroupBox(QStringLiteral("Elemente"), PiecePanel);
    elements->setObjectName(QStringLiteral("ElementsGroup"));
    ElementList = new QListWidget(elements);
    ElementList->setObjectName(QStringLiteral("ElementList"));
    NewElement = NewButton("NewElement", QStringLiteral("Neu"), elements);
    auto* elementsLayout = new QVBoxLayout(elements);
    elementsLayout->addWidget(ElementList, 1);
    elementsLayout->addWidget(NewElement);

    PreviewPB = new TPiecePreviewBox(this, PiecePanel);
    EditorBtn = NewButton("EditorBtn", QStringLiteral("Im Editor öffnen"), PiecePanel);
    EditorBtn->setEnabled(false);  // until a piece is chosen
    Info0Edit = NewEdit("Info0Edit", PiecePanel);
    Info1Edit = NewEdit("Info1Edit", PiecePanel);
    Info2Edit = NewEdit("Info2Edit", PiecePanel);
    RailRemarkEdit = NewEdit("RailRemarkEdit", PiecePanel);
    auto* fields = new QFormLayout;
    const std::pair<const char*, const char*> captions[] = {{"Info0Label", "Radius"},
                                                            {"Info1Label", "Länge:"},
                                                            {"Info2Label", "Winkel:"},
                                                            {"RailRemarkLabel", "Bemerkung:"}};
    QLineEdit* const edits[] = {Info0Edit, Info1Edit, Info2Edit, RailRemarkEdit};
    for (std::size_t i = 0; i < std::size(edits); ++i) {
        auto* label = new QLabel(QString::fromUtf8(captions[i].second), PiecePanel);
        label->setObjectName(QString::fromLatin1(captions[i].first));
        fields->addRow(label, edits[i]);
        connect(edits[i], &QLineEdit::textEdited, this, &TAdminModulesDLG::PieceFieldEdited);
    }
    auto* kinds = new QGroupBox(QStringLiteral("Art"), PiecePanel);
    kinds->setObjectName(QStringLiteral("KindGroup"));
    // Owned by the dialog; it makes the kind buttons exclusive, and ShowPieceInfo reaches it
    // through group().
    auto* kindGroup = new QButtonGroup(this);
    auto* kindLayout = new QVBoxLayout(kinds);
    for (std::size_t i = 0; i < std::size(kKindCaptions); ++i) {
        auto* button = new QRadioButton(QString::fromUtf8(kKindCaptions[i]), kinds);
        button->setObjectName(QString::fromLatin1(kKindNames[i]));
        kindGroup->addButton(button);
        kindLayout->addWidget(button);
        kindButtons.push_back(button);
        // clicked comes only from the user, not from setChecked in ShowPieceInfo, so showing a
        // piece does not write it back.
        connect(button, &QRadioButton::clicked, this, &TAdminModulesDLG::PieceFieldEdited);
    }
    TransitionText = NewEdit("TransitionText", kinds);
    kindLayout->addWidget(TransitionText);
    LFlexCBX = new QCheckBox(QStringLiteral("Längenflex"), kinds);
    LFlexCBX->setObjectName(QStringLiteral("LFlexCBX"));
    kindLayout->addWidget(LFlexCBX);
    connect(TransitionText, &QLineEdit::textEdited, this, &TAdminModulesDLG::PieceFieldEdited);
    connect(LFlexCBX, &QCheckBox::clicked, this, &TAdminModulesDLG::PieceFieldEdited);

    auto* middle = new QVBoxLayout;
    middle->addWidget(PreviewPB, 1);
    middle->addWidget(EditorBtn);
    middle->addLayout(fields);
    auto* layout = new QHBoxLayout(PiecePanel);
    layout->addWidget(elements, 1);
    layout->addLayout(middle, 2);
    layout->addWidget(kinds);
    PiecePanel->setVisible(false);
    return PiecePanel;
}

void TAdminModulesDLG::FillModuleList(const std::string& select) {
    // Blocked so clearing and selecting do not call ChooseModule; callers that select a module
    // show it themselves. When no name equals select, no item becomes current.
    const QSignalBlocker blocker(ModuleList);
    ModuleList->clear();
    for (const std::string& name : TAdminModules::ModuleNames()) {
        auto* item = new QListWidgetItem(ToQt(name), ModuleList);
        if (name == select)
            ModuleList->setCurrentItem(item);
    }
}

void TAdminModulesDLG::ChooseModule(const QString& name) {
    if (name.isEmpty())
        return;
    std::string error;
    if (!logic.ChooseModule(name.toStdString(), error)) {
        // Both panels are hidden on failure, so fields of the previous module cannot be edited.
        ModuleInfoGroup->setVisible(false);
        PiecePanel->setVisible(false);
        ShowWarning(error);
        return;
    }
    FileNameEdit->setText(ToQt(logic.moduleFileName));
    ShowModuleInfo();
}

void TAdminModulesDLG::ShowModuleInfo() {
    {
        // Rebuilt with signals blocked so clearing does not call ChoosePiece; afterwards no row is
        // selected.
        const QSignalBlocker blocker(ElementList);
        ElementList->clear();
        for (const std::string& piece : logic.PieceNames()) ElementList->addItem(ToQt(piece));
    }
    lockModuleInfo = true;
    const TModuleFields f = logic.ModuleFields();
    // Filled here rather than once: saving a module can bring new values.
    FillChoices(ManufacturerList, GetManufacturers(), f.manufacturer);
    FillChoices(GaugeList, GetGauges(), f.gauge);
    AuthorEdit->setText(ToQt(f.author));
    SpurBreiteEdit->setText(ToQt(f.trackSize));
    BettungsbreiteEdit->setText(ToQt(f.bedding));
    RemarkEdit->setText(ToQt(f.remarks));
    lockModuleInfo = false;
    ModuleInfoGroup->setVisible(true);
    PiecePanel->setVisible(true);
    // Repainted because the chosen module can change what the active piece is.
    PreviewPB->update();
}

void TAdminModulesDLG::ModuleFieldEdited() {
    // Any single edit sends all six module fields together, read from the widgets as they stand.
    if (lockModuleInfo || !logic.activeModule)
        return;
    logic.SetModuleFields({ManufacturerList->currentText().toStdString(),
                           GaugeList->currentText().toStdString(), AuthorEdit->text().toStdString(),
                           SpurBreiteEdit->text().toStdString(), BettungsbreiteEdit->text().toStdString(),
                           RemarkEdit->text().toStdString()});
}

void TAdminModulesDLG::ChoosePiece(const QString& name) {
    // When logic refuses the piece, the previous display stays.
    if (name.isEmpty() || !logic.ChoosePiece(name.toStdString()))
        return;
    PreviewPB->update();
    ShowPieceInfo();
}

void TAdminModulesDLG::EditPiece() {
    // editPiece is a static hook that may be unset; ShowPieceInfo also keeps the button disabled
    // then.
    if (!editPiece || logic.activeElement == nullptr)
        return;
    const QListWidgetItem* module = ModuleList->currentItem();
    const std::string moduleName = module != nullptr ? module->text().toStdString() : std::string();
    // The editor receives the active element by reference and changes it in place; only a true
    // return marks the piece and catalogue as changed.
    if (editPiece(this, *logic.activeElement, moduleName)) {
        logic.elementChanged = true;
        logic.changed = true;
        PreviewPB->update();
        ShowPieceInfo();
    }
}

void TAdminModulesDLG::ShowPieceInfo() {
    EditorBtn->setEnabled(editPiece && logic.activeElement != nullptr);
    lockElementInfo = true;
    const TPieceFields f = logic.PieceFields();
    Info0Edit->setText(ToQt(f.info0));
    Info1Edit->setText(ToQt(f.info1));
    Info2Edit->setText(ToQt(f.info2));
    RailRemarkEdit->setText(ToQt(f.remark));
    const std::vector<std::string>& kinds = AdminPieceKinds();
    // No button checked when the kind is none of them: the group must let
    // go of its exclusive check for that.
    if (!kindButtons.empty() && kindButtons.front()->group() != nullptr)
        kindButtons.front()->group()->setExclusive(false);
    // A kind matching none of the names leaves every button unchecked; this relies on exclusivity
    // being off here.
    for (std::size_t i = 0; i < kindButtons.size(); ++i) kindButtons[i]->setChecked(kinds[i] == f.kind);
    if (!kindButtons.empty() && kindButtons.front()->group() != nullptr)
        kindButtons.front()->group()->setExclusive(true);
    // The transition target is shown only for "transition"; for other kinds the field is cleared,
    // so PieceFieldEdited then sends an empty target.
    TransitionText->setText(f.kind == "transition" ? ToQt(f.transto) : QString());
    TransitionText->setVisible(f.kind == "transition");
    LFlexCBX->setChecked(f.lflex);
    // The length-flex box shows its state for every kind but can be changed only for "flex".
    LFlexCBX->setEnabled(f.kind == "flex");
    lockElementInfo = false;
}

// Returns the kind name of the first checked button, or an empty string when none is checked.
QString TAdminModulesDLG::ChosenKind() const {
    const std::vector<std::string>& kinds = AdminPieceKinds();
    for (std::size_t i = 0; i < kindButtons.size(); ++i) {
        if (kindButtons[i]->isChecked())
            return ToQt(kinds[i]);
    }
    return QString();
}

void TAdminModulesDLG::PieceFieldEdited() {
    if (lockElementInfo || logic.activeElement == nullptr)
        return;
    const QString kind = ChosenKind();
    // Visibility and enabling follow the new kind at once, before all seven piece fields are sent
    // together.
    LFlexCBX->setEnabled(kind == QStringLiteral("flex"));
    TransitionText->setVisible(kind == QStringLiteral("transition"));
    logic.SetPieceFields({Info0Edit->text().toStdString(), Info1Edit->text().toStdString(),
                          Info2Edit->text().toStdString(), RailRemarkEdit->text().toStdString(),
                          kind.toStdString(), TransitionText->text().toStdString(), LFlexCBX->isChecked()});
}

void TAdminModulesDLG::CreateModule() {
    const std::string name = askName();
    if (name.empty())
        return;
    std::string error;
    if (!logic.NewModule(name, error)) {
        ShowWarning(error);
        return;
    }
    // Selecting the new module by its "name" attribute runs with signals blocked, so the file name
    // and fields are shown by hand here.
    FillModuleList(logic.activeModule->GetAttributeValue("name"));
    FileNameEdit->setText(ToQt(logic.moduleFileName));
    ShowModuleInfo();
}

void TAdminModulesDLG::CreatePiece() {
    if (!logic.activeModule)
        return;
    const std::string name = askName();
    if (name.empty())
        return;
    std::string error;
    if (!logic.NewPiece(name, error)) {
        ShowWarning(error);
        return;
    }
    ShowModuleInfo();
    // ShowModuleInfo rebuilt ElementList; the new piece is found by exact text and selected with
    // signals blocked, so ChoosePiece does not run.
    const QList<QListWidgetItem*> found = ElementList->findItems(ToQt(name), Qt::MatchExactly);
    if (!found.isEmpty()) {
        const QSignalBlocker blocker(ElementList);
        ElementList->setCurrentItem(found.front());
    }
}

void TAdminModulesDLG::DrawPiecePreview(QWidget* box) {
    QPainter painter(box);
    // The white background is painted even when there is nothing to draw.
    painter.fillRect(box->rect(), Qt::white);
    if (logic.activeElement == nullptr)
        return;
    T3dObj obj;
    // The piece is converted without any transformation, so its bounding box is in its own
    // coordinates.
    logic.activeElement->ToIntermediate(IdentityMatrix, &obj);
    if (obj.bb.empty)
        return;
    // Extents are at least 1.0, so a piece without width in x or z does not divide by zero.
    const double sx = std::max(obj.bb.b.x - obj.bb.a.x, 1.0);
    const double sz = std::max(obj.bb.b.z - obj.bb.a.z, 1.0);
    // One scale for both axes keeps proportions, with a 1-pixel margin per side. Example: a
    // 162×162 box and a piece 320 by 80 give s = min(160/320, 160/80) = 0.5.
    const double s = std::min((box->width() - 2) / sx, (box->height() - 2) / sz);
    const TVector3d c = Vec3Scale(Vec3Add(obj.bb.a, obj.bb.b), 0.5);
    // Moves the bounding-box centre to the origin in x and z, leaving y, and scales uniformly;
    // DrawObjectLinesCanvas then places that origin at the box centre.
    const TMatrix4x4 m = MatrixMultiply(ScaleMatrix(s, s, s), TranslationMatrix(-c.x, 0, -c.z));
    TQtCanvas canvas(painter);
    DrawObjectLinesCanvas(&canvas, box->width() / 2, box->height() / 2, &obj, m);
}

void TAdminModulesDLG::done(int result) {
    // OK, Escape and closing the window all end in done, so unsaved changes are asked about on
    // every path.
    logic.AskSaveChanges();
    QDialog::done(result);
}
