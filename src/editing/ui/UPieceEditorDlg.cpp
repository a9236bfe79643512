/*
 * Opens a catalogue piece in an element-editor plan form, where its segments and connectors can be
 * changed before accepting or discarding. The constructor builds the tool strip, plan form and
 * connector panel, loads the piece with StartPieceEditing and keeps a deep copy of it in railinfo
 * for combining and printing. A timer polls the form's edited element so the connector panel
 * follows the connector marker being edited; panel edits replace that marker with a changed copy.
 * Split and combine swap the whole plan content, and accept stays off from a split until the next
 * combine. EditPieceInEditor runs the dialog and takes the plan back into the piece on accept,
 * while EditPlanAsText and ApplyPlanText edit the plan as text.
 */
#include "UPieceEditorDlg.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>
#include <vector>

#include "PrintPreview.h"
#include "UDialogParts.h"
#include "UElements.h"
#include "UMessageBoxes.h"
#include "UModelEditor.h"
#include "UPieceEditor.h"
#include "UPlanEditForm.h"
#include "UPlanEditor.h"
#include "UPlanPrint.h"
#include "UPrintLayout.h"
#include "USettings.h"
#include "UTransAssi.h"
#include "UTransAssiWindow.h"
#include "floatspin.h"

namespace {

constexpr int kMinWidth = 750;
constexpr int kMinHeight = 550;
// Poll period of the connector panel, in milliseconds.
constexpr int kPanelRefreshMs = 150;
// Tab stop width of the text dump, counted in space widths.
constexpr int kTabWidth = 4;

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// One spin field of AskNumbers: object name stem, caption, range and start value.
struct TNumberField {
    const char* name;
    const char* caption;
    double minValue;
    double maxValue;
    double value;
};

// A small modal dialog of number fields; the values, or none when cancelled.
std::optional<std::vector<double>> AskNumbers(QWidget* parent, const char* name, const QString& title,
                                              const std::vector<TNumberField>& fields) {
    // The dialog lives on the stack; its spins are children, so they are destroyed with it after
    // their values are read.
    QDialog dialog(parent);
    dialog.setObjectName(QString::fromLatin1(name));
    dialog.setWindowTitle(title);
    auto* rows = new QFormLayout(&dialog);
    std::vector<TFloatSpinEdit*> spins;
    for (const TNumberField& field : fields) {
        auto* spin = new TFloatSpinEdit(&dialog);
        spin->setObjectName(QString::fromLatin1(field.name) + QStringLiteral("Spin"));
        spin->SetRange(field.minValue, field.maxValue);
        spin->SetDigits(3);
        spin->SetPrecision(12);
        spin->SetValue(field.value);
        rows->addRow(NamedLabel(&dialog, (std::string(field.name) + "Label").c_str(),
                                QString::fromUtf8(field.caption)),
                     spin);
        spins.push_back(spin);
    }
    rows->addRow(OkCancelButtons(&dialog));
    TranslateWidget(&dialog);
    // Cancel returns no values, and each caller then changes nothing.
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    // Values come back in the order of the fields, e.g. x, z and angle for a connector.
    std::vector<double> values;
    for (TFloatSpinEdit* spin : spins) {
        values.push_back(spin->Value());
    }
    return values;
}

// A new track segment of the element editor, hanging at the pointer.
std::unique_ptr<TElement> SegmentContainer(const std::string& tag,
                                           const std::vector<TAttribute>& attributes) {
    // The segment is wrapped in a "Base" element; "LSeg" with len "250" gets len=250 and
    // track=true.
    std::unique_ptr<TElement> container(CreateElement("Base"));
    std::vector<TAttribute> all = attributes;
    all.push_back({"track", "true"});
    container->AddSubElement(CreateElementWith(tag, all));
    return container;
}

}  // namespace

TPieceEditorDlg::TPieceEditorDlg(const TElement& piece, const std::string& moduleName, QWidget* parent)
    : QDialog(parent), railinfo(piece.DeepCopy()) {
    setObjectName(QStringLiteral("PieceEditorDlg"));
    // An ordinary window without the title bar's buttons: the panel's two
    // buttons end the editing.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setMinimumSize(kMinWidth, kMinHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(BuildToolPanel());
    // The form switches to element editor mode before the piece is loaded into it.
    form = new TPlanEditForm(TPlanEditShared{}, this);
    form->SetElementEditorMode();
    layout->addWidget(form, 1);
    layout->addWidget(BuildConnectorPanel());
    TranslateWidget(this);
    setWindowTitle(Q(piece.name + " (" + moduleName + ")"));

    StartPieceEditing(form->Editor(), piece);
    form->ToLines();
    // A piece without sub-elements can only be combined, so split is disabled and combine enabled;
    // otherwise it is the reverse, and the view fits once the window has its size.
    const bool empty = piece.GetNofSubElements() == 0;
    splitButton->setEnabled(!empty);
    combineButton->setEnabled(empty);
    if (!empty) {
        form->Logic().FitWhenSized();
    }
    // The timer is a child of the dialog, so polling ends with the dialog.
    panelTimer = new QTimer(this);
    connect(panelTimer, &QTimer::timeout, this, [this] { UpdateConnectorPanel(); });
    panelTimer->start(kPanelRefreshMs);
}

TPieceEditorDlg::~TPieceEditorDlg() = default;

const TElement* TPieceEditorDlg::PlanRoot() const {
    // TakeEditedPiece reads this root after accept; it is valid only while the dialog exists.
    return form->Editor().base;
}

QAbstractButton* TPieceEditorDlg::AddToolButton(QWidget* panel, const char* name, const QString& caption,
                                                const QString& hint) {
    auto* button = new QToolButton(panel);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(caption);
    button->setToolTip(hint);
    // Tool buttons take no focus, so a click leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    // BuildToolPanel gives the panel its row layout before any button is added.
    panel->layout()->addWidget(button);
    return button;
}

QWidget* TPieceEditorDlg::BuildToolPanel() {
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("ElementEditorPanel"));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(2);
    // Connects a button's click to a command lambda.
    const auto on = [this](QAbstractButton* button, auto command) {
        connect(button, &QAbstractButton::clicked, this, command);
    };
    on(AddToolButton(panel, "CutBtn", QStringLiteral("Aus"), QStringLiteral("Ausschneiden")),
       [this] { form->CutSelection(); });
    on(AddToolButton(panel, "CopyBtn", QStringLiteral("Kop"), QStringLiteral("Kopieren")),
       [this] { form->CopySelection(); });
    on(AddToolButton(panel, "PasteBtn", QStringLiteral("Ein"), QStringLiteral("Einfügen")),
       [this] { form->PasteClipboard(); });
    on(AddToolButton(panel, "DeleteBtn", QStringLiteral("Lö"), QStringLiteral("Löschen")),
       [this] { form->DeleteSelection(); });
    on(AddToolButton(panel, "UndoBtn", QStringLiteral("<-"), QStringLiteral("Rückgängig")),
       [this] { form->Undo(); });
    on(AddToolButton(panel, "RedoBtn", QStringLiteral("->"), QStringLiteral("Wiederholen")),
       [this] { form->Redo(); });
    on(AddToolButton(panel, "ZoomInBtn", QStringLiteral("+"), QStringLiteral("Vergrössern/Näher")),
       [this] { form->ZoomStep(true); });
    on(AddToolButton(panel, "ZoomOutBtn", QStringLiteral("-"), QStringLiteral("Verkleinern/Weiter weg")),
       [this] { form->ZoomStep(false); });
    on(AddToolButton(panel, "ShowAllBtn", QStringLiteral("[ ]"), QStringLiteral("Alles anzeigen")),
       [this] { form->ShowAll(true); });
    on(AddToolButton(panel, "PrintPlanBtn", QStringLiteral("Druck"), QStringLiteral("Element Ausdrucken")),
       [this] { PrintPlanBtnClick(); });
    on(AddToolButton(panel, "NewArcBtn", QStringLiteral("Bogen"), QStringLiteral("Neues Bogenelement")),
       [this] { NewArcBtnClick(); });
    on(AddToolButton(panel, "NewLSegBtn", QStringLiteral("Gerade"), QStringLiteral("Neues Geradenelement")),
       [this] { NewLSegBtnClick(); });
    on(AddToolButton(panel, "NewConnectorBtn", QStringLiteral("Anschl."), QStringLiteral("Neuer Anschluss")),
       [this] { NewConnectorBtnClick(); });
    on(AddToolButton(panel, "EditAsTextBtn", QStringLiteral("Text"),
                     QStringLiteral("Element als Text bearbeiten. (ACHTUNG! Dadurch ändern Sie direkt die "
                                    "internen Datenstrukturen von LOXEL. Mit Vorsicht geniessen!)")),
       [this] { EditAsTextClick(); });
    // Z| mirrors with false and X| with true.
    on(AddToolButton(panel, "MirrorZBtn", QStringLiteral("Z|"), QStringLiteral("Spiegeln an Z")),
       [this] { form->Logic().MirrorSelection(false); });
    on(AddToolButton(panel, "MirrorXBtn", QStringLiteral("X|"), QStringLiteral("Spiegeln an X")),
       [this] { form->Logic().MirrorSelection(true); });
    // Split, combine and accept are kept as members because the constructor, split and combine
    // switch them on and off.
    splitButton = AddToolButton(panel, "SplitBtn", QStringLiteral("S"), QStringLiteral("Element Aufbrechen"));
    on(splitButton, [this] { SplitBtnClick(); });
    combineButton = AddToolButton(panel, "ConvertToDrivableBtn", QStringLiteral("C"),
                                  QStringLiteral("Element Kombinieren"));
    on(combineButton, [this] { ConvertToDrivableBtnClick(); });
    row->addStretch(1);
    acceptButton = NamedButton(panel, "AcceptBtn", QStringLiteral("Änderungen annehmen"));
    row->addWidget(acceptButton);
    connect(acceptButton, &QAbstractButton::clicked, this, &QDialog::accept);
    QAbstractButton* discard = NamedButton(panel, "DiscardBtn", QStringLiteral("Änderungen Verwerfen"));
    row->addWidget(discard);
    connect(discard, &QAbstractButton::clicked, this, &QDialog::reject);
    return panel;
}

QWidget* TPieceEditorDlg::BuildConnectorPanel() {
    connectorPanel = new QWidget(this);
    connectorPanel->setObjectName(QStringLiteral("ConnectorPanel"));
    auto* row = new QHBoxLayout(connectorPanel);
    connectorNameLbl = new QLabel(connectorPanel);
    connectorNameLbl->setObjectName(QStringLiteral("ConnectorNameLbl"));
    row->addWidget(connectorNameLbl);
    // Each field gets a label, a range of plus or minus 1e6 with 3 digits, and sends every value
    // change to ConnectorFieldsChanged.
    const auto spin = [this, row](const char* name, const char* labelName, const char* caption) {
        row->addWidget(NamedLabel(connectorPanel, labelName, QString::fromUtf8(caption)));
        auto* field = new TFloatSpinEdit(connectorPanel);
        field->setObjectName(QString::fromLatin1(name));
        field->SetRange(-1e6, 1e6);
        field->SetDigits(3);
        field->SetPrecision(12);
        row->addWidget(field);
        connect(field, &TFloatSpinEdit::valueChanged, this, [this](double) { ConnectorFieldsChanged(); });
        return field;
    };
    conPosXSpin = spin("ConPosXSpin", "ConPosXLabel", "X");
    conPosZSpin = spin("ConPosZSpin", "ConPosZLabel", "Z");
    conAngleSpin = spin("ConAngleSpin", "ConAngleLabel", "Winkel");
    row->addStretch(1);
    // The panel stays hidden until the poll finds an edited connector marker.
    connectorPanel->hide();
    return connectorPanel;
}

TElement* TPieceEditorDlg::EditedMarker() const {
    TElement* e = form->Logic().EditedElement();
    // Only a connector marker is returned; any other edited element gives null.
    return e != nullptr && IsConnectorMarker(e) ? e : nullptr;
}

// The panel follows the marker whose handles are shown; polling keeps the
// plan window unaware of the panel.
void TPieceEditorDlg::UpdateConnectorPanel() {
    const TElement* marker = EditedMarker();
    connectorPanel->setVisible(marker != nullptr);
    // While one of the spins has focus the poll does not refill them, so values being typed are
    // not overwritten.
    if (marker == nullptr || conPosXSpin->hasFocus() || conPosZSpin->hasFocus() || conAngleSpin->hasFocus()) {
        return;
    }
    const TConnectorPanel values = ConnectorPanelOf(marker);
    // ConnectorFieldsChanged returns while fillingPanel is set, so values written here are not
    // applied back as an edit.
    fillingPanel = true;
    conPosXSpin->SetValue(values.x);
    conPosZSpin->SetValue(values.z);
    conAngleSpin->SetValue(values.angleDegrees);
    connectorNameLbl->setText(Q(values.name));
    fillingPanel = false;
}

void TPieceEditorDlg::ConnectorFieldsChanged() {
    TElement* marker = EditedMarker();
    if (fillingPanel || marker == nullptr) {
        return;
    }
    // The name is taken before ReplaceElement, after which marker is not used again; the
    // replacement is found by this name.
    const std::string name = marker->name;
    // The marker is not changed in place: a changed deep copy replaces it as a whole.
    std::unique_ptr<TElement> changed(marker->DeepCopy());
    SetConnectorFromPanel(changed.get(), conPosXSpin->Value(), conPosZSpin->Value(), conAngleSpin->Value());
    form->Logic().ReplaceElement(marker, std::move(changed));
    AfterChange();
    TElement* replaced = nullptr;
    if (form->Editor().base->FindElement(name, replaced)) {
        // Reopening the edit on the replacement keeps the panel following the same connector; if
        // no element has the name, no edit is begun.
        form->Logic().BeginElementEdit(replaced, false);
    }
}

void TPieceEditorDlg::AfterChange() {
    form->ToLines();
}

void TPieceEditorDlg::SplitBtnClick() {
    // After a split, accept stays off until the pieces are combined again.
    acceptButton->setEnabled(false);
    splitButton->setEnabled(false);
    combineButton->setEnabled(true);
    // A pending insertion is cancelled before the plan content is swapped.
    form->Logic().CancelInsertion();
    ReplacePlanContent(form->Editor(), SplitPieces(form->Editor().base));
    AfterChange();
}

void TPieceEditorDlg::ConvertToDrivableBtnClick() {
    combineButton->setEnabled(false);
    splitButton->setEnabled(true);
    form->Logic().CancelInsertion();
    std::unique_ptr<TElement> container(CreateElement("Base"));
    // The combined piece is built from the current plan and the original railinfo, then wrapped in
    // a "Base" container.
    container->AddSubElement(CombinePieces(form->Editor().base, *railinfo).release());
    ReplacePlanContent(form->Editor(), std::move(container));
    AfterChange();
    acceptButton->setEnabled(true);
}

void TPieceEditorDlg::NewConnectorBtnClick() {
    // X and Z range over plus or minus 1e6 and the angle over plus or minus 360 degrees, all
    // starting at 0.
    const auto values = AskNumbers(
        this, "ConnectorDlg", QStringLiteral("Connector"),
        {{"ConX", "X", -1e6, 1e6, 0}, {"ConZ", "Z", -1e6, 1e6, 0}, {"ConAngle", "Winkel", -360, 360, 0}});
    if (values) {
        AddConnector((*values)[0], (*values)[1], (*values)[2]);
    }
}

void TPieceEditorDlg::AddConnector(double x, double z, double angleDegrees) {
    TModelEditor& editor = form->Editor();
    std::unique_ptr<TElement> container(CreateElement("Base"));
    // The marker is built from the plan root and the entered position, then inserted with the
    // identity matrix.
    container->AddSubElement(NewConnectorMarker(editor.base, x, z, angleDegrees).release());
    editor.InsertElements(IdentityMatrix, container.get(), false);
    AfterChange();
}

void TPieceEditorDlg::NewLSegBtnClick() {
    // Starts from the last length in the registry, or 100 without a registry or a stored value;
    // range 10 to 10000.
    const double length =
        LocalRegistry != nullptr ? LocalRegistry->GetDoubleValueDef("GeradeDLG.Length", 100) : 100;
    const auto values = AskNumbers(this, "GeradeDLG", QStringLiteral("Gerade eingeben"),
                                   {{"Length", "Länge:", 10, 10000, length}});
    if (!values) {
        return;
    }
    if (LocalRegistry != nullptr) {
        // The accepted length is stored, so the next dialog starts with it.
        LocalRegistry->SetDoubleValue("GeradeDLG.Length", (*values)[0]);
    }
    // The segment hangs at the pointer for placement; a length of 250 gives an LSeg with len
    // "250".
    form->SetThisElement(SegmentContainer("LSeg", {{"len", FloatToStrG((*values)[0])}}));
}

void TPieceEditorDlg::NewArcBtnClick() {
    // Radius starts at 600 and the arc at 45 degrees, or the stored values; the arc is limited to
    // 0.01..90.
    const double radius =
        LocalRegistry != nullptr ? LocalRegistry->GetDoubleValueDef("BogenDLG.Radius", 600) : 600;
    const double arc = LocalRegistry != nullptr ? LocalRegistry->GetDoubleValueDef("BogenDLG.Arc", 45) : 45;
    const auto values =
        AskNumbers(this, "BogenDLG", QStringLiteral("Bogen eingeben"),
                   {{"Radius", "Radius", 10, 100000, radius}, {"Arc", "Bogenwinkel", 0.01, 90, arc}});
    if (!values) {
        return;
    }
    if (LocalRegistry != nullptr) {
        LocalRegistry->SetDoubleValue("BogenDLG.Radius", (*values)[0]);
        LocalRegistry->SetDoubleValue("BogenDLG.Arc", (*values)[1]);
    }
    form->SetThisElement(
        SegmentContainer("CSeg", {{"rad", FloatToStrG((*values)[0])}, {"arc", FloatToStrG((*values)[1])}}));
}

void TPieceEditorDlg::EditAsTextClick() {
    EditPlanAsText(this, *form);
}

bool TPieceEditorDlg::ApplyText(const std::string& text) {
    // Forwards the text to ApplyPlanText for this dialog's form.
    return ApplyPlanText(*form, text);
}

void TPieceEditorDlg::PrintPlanBtnClick() {
    TModelEditor& editor = form->Editor();
    const std::unique_ptr<TPlanPrintScene> scene = BuildPrintScene(editor.base, nullptr);
    const TPlanPrintSource source(scene->world, scene->texts, TPlanPrintStyle{});
    TVector2d ul;
    TVector2d dr;
    // An empty plan has no bounds, so the user is told instead of a preview opening.
    if (!source.Bounds(ul, dr)) {
        ShowInformation(TranslateDef("[EmptyPlanPrint]", "Der Plan ist leer: es gibt nichts zu drucken."));
        return;
    }
    TPrintLayout layout;
    layout.SetBounds(ul, dr);
    // The info block holds the piece name and its "remark" attribute, printed at the bottom right.
    layout.Info = {railinfo->name, railinfo->GetAttributeValue("remark")};
    layout.InfoArrange = kInfoBottomRight;
    layout.printedWith = TranslateDef("[Printed with LOXEL]", layout.printedWith);
    // Pages are drawn with the style read from the settings at draw time, while the bounds above
    // used the default style. The lambda holds scene by reference, which stays valid until exec
    // returns.
    TPreviewForm preview(
        layout,
        [&scene](TCanvas& c, const TPlanPageView& v) {
            TPlanPrintSource(scene->world, scene->texts, PrintStyleFromSettings()).DrawPage(c, v);
        },
        this);
    preview.Title = "LOXEL - " + railinfo->name;
    preview.exec();
}

bool EditPlanAsText(QWidget* parent, TPlanEditForm& form) {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("ElementDumper"));
    dialog.setWindowTitle(QStringLiteral("Element Dumper"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* memo = new QPlainTextEdit(&dialog);
    memo->setObjectName(QStringLiteral("DumpMemo"));
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The tree is indented with tabs; a fixed font with narrow tab stops keeps
    // deep pieces readable.
    memo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Four space widths of the fixed font make one tab stop.
    memo->setTabStopDistance(QFontMetricsF(memo->font()).horizontalAdvance(QLatin1Char(' ')) * kTabWidth);
    layout->addWidget(memo, 1);
    layout->addWidget(OkCancelButtons(&dialog));
    TranslateWidget(&dialog);
    // The file format ends lines with a carriage return; the editor shows lines.
    QString text = Q(PlanAsText(form.Editor().base));
    // "a\rb" is shown as two lines; on return each line feed becomes a carriage return again.
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    memo->setPlainText(text);
    dialog.resize(700, 500);
    if (dialog.exec() != QDialog::Accepted) {
        // Cancel leaves the plan unchanged and returns false.
        return false;
    }
    QString edited = memo->toPlainText();
    edited.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    return ApplyPlanText(form, edited.toStdString());
}

bool ApplyPlanText(TPlanEditForm& form, const std::string& text) {
    std::unique_ptr<TElement> container;
    std::string message;
    // The text is parsed through a temporary file in the data root folder.
    const std::string tmpFile = GetDataFolder(dfRoot, false) + "tarvik.tmp";
    // On failure the parser's message is added to the warning and the plan stays as it was.
    if (!ElementsFromText(text, tmpFile, container, message)) {
        ShowWarning(TranslateDef("[TextNotRead]",
                                 "Der Text konnte nicht als Elemente gelesen werden; der Plan "
                                 "bleibt unverändert.") +
                    "\n" + message);
        return false;
    }
    // A pending insertion is cancelled before the content is replaced, then the lines are rebuilt.
    form.Logic().CancelInsertion();
    ReplacePlanContent(form.Editor(), std::move(container));
    form.ToLines();
    return true;
}

bool EditPieceInEditor(QWidget* parent, TElement& piece, const std::string& moduleName) {
    TPieceEditorDlg dialog(piece, moduleName, parent);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    // On accept the edited plan is taken into the piece while the dialog still exists; the result
    // is that of TakeEditedPiece.
    return TakeEditedPiece(dialog.PlanRoot(), piece);
}
