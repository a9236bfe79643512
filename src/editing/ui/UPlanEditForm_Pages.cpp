// The pages of the plan window: the plan view with its scroll bars and quick
// pick strip, the plan settings and the plan information.

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "UInventoryPage.h"
#include "UModules.h"
#include "UPlanEditFormParts.h"
#include "UPlanView.h"
#include "UTrainControl.h"
#include "UQuickPickStrip.h"
#include "UTimerSpeedButton.h"
#include "UTransAssi.h"
#include "floatspin.h"

namespace {

// Tab indices in the order BuildPages adds the tabs; PageChanged compares against them, so the two
// must stay in the same order.
enum TPage { kPlanPage = 0, kSettingsPage = 1, kInventoryPage = 2, kInfoPage = 3 };

// The text mode box lists the delays from "immediately" to "never"; the plan
// stores them as 2, 1, 0 and -1.
constexpr int kTextModeOff = -1;
constexpr int kTextModeImmediate = 2;
// Indices 0, 1 and 2 give modes 2, 1 and 0, and index 3 or above gives -1. For example, index 1
// (short delay) gives 2 - 1 = 1.
int TextModeOfIndex(int index) {
    return index >= 3 ? kTextModeOff : kTextModeImmediate - index;
}
// This is the inverse of TextModeOfIndex. A negative mode gives index 3, and modes above 2 are
// clamped to 2: mode 5 gives index 0, and mode 0 gives 2 - 0 = 2.
int IndexOfTextMode(int mode) {
    return mode < 0 ? 3 : kTextModeImmediate - std::min(mode, kTextModeImmediate);
}

// Upper bound of both raster spin boxes; the lower bound is 1, so a spacing of zero cannot be
// entered.
constexpr int kMaxRasterSpacing = 1000000;

// The captions in front of the fields carry names too, so that the language
// files reach them.
QLabel* CaptionLabel(QWidget* parent, const char* name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// Value labels of the info page, whose text can be selected with the mouse.
QLabel* NamedLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Every field built here gets SetPrecision(12) besides the given range and number of digits.
TFloatSpinEdit* NamedFloatSpin(QWidget* parent, const char* name, double minValue, double maxValue,
                               int digits) {
    auto* spin = new TFloatSpinEdit(parent);
    spin->setObjectName(QString::fromLatin1(name));
    spin->SetRange(minValue, maxValue);
    spin->SetDigits(digits);
    spin->SetPrecision(12);
    return spin;
}

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace

// The tab widget fills the form without margins, and the four pages are added in TPage order. The
// inventory page gets three callbacks rather than the logic: one for the base element, one for the
// active modules and one for the file name.
void TPlanEditForm::TParts::BuildPages() {
    auto* layout = new QVBoxLayout(&form);
    layout->setContentsMargins(0, 0, 0, 0);
    pageControl = new QTabWidget(&form);
    pageControl->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(pageControl);
    pageControl->addTab(BuildPlanPage(), QStringLiteral("Plan"));
    pageControl->addTab(BuildSettingsPage(), QStringLiteral("Plan Einstellungen"));
    inventoryPage =
        new TInventoryPage({[this] { return static_cast<const TElement*>(logic.Editor().base); },
                            [this] { return logic.activeModules; }, [this] { return logic.GetFileName(); }},
                           pageControl);
    pageControl->addTab(inventoryPage, QStringLiteral("Inventar"));
    pageControl->addTab(BuildInfoPage(), QStringLiteral("Plan Informationen"));
    // Every tab switch runs PageChanged, which refreshes the page coming to the front.
    QObject::connect(pageControl, &QTabWidget::currentChanged, &form,
                     [this](int index) { PageChanged(index); });
}

// The view is at the top left, with the vertical bar to its right and the horizontal bar below.
// The quick pick row spans the first two columns beneath them, and the train control panel fills a
// third column over all three rows.
QWidget* TPlanEditForm::TParts::BuildPlanPage() {
    planPage = new QWidget(pageControl);
    planPage->setObjectName(QStringLiteral("PlanPage"));
    auto* grid = new QGridLayout(planPage);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    view = new TPlanView(logic, planPage);
    // Entering the view with the pointer hides the strip's hint.
    view->onPointerEntered = [this] { strip->HideHint(); };
    // Activating the window gives the keys to the plan, not to the tabs.
    form.setFocusProxy(view);
    hScroll = new QScrollBar(Qt::Horizontal, planPage);
    hScroll->setObjectName(QStringLiteral("HorzScrollBar"));
    vScroll = new QScrollBar(Qt::Vertical, planPage);
    vScroll->setObjectName(QStringLiteral("VertScrollBar"));
    for (QScrollBar* bar : {hScroll, vScroll}) {
        // Both bars span the logic's kScrollRange and start in the middle; a page step is a tenth
        // of the range and a single step a hundredth.
        bar->setRange(0, TPlanEditor::kScrollRange);
        bar->setValue(TPlanEditor::kScrollRange / 2);
        bar->setPageStep(TPlanEditor::kScrollRange / 10);
        bar->setSingleStep(TPlanEditor::kScrollRange / 100);
        // The keys belong to the plan; the bars are for the mouse.
        bar->setFocusPolicy(Qt::NoFocus);
        // Either bar sends both positions, so the logic always gets a full pair. ControlsFromLogic
        // blocks these signals while it sets the bars.
        QObject::connect(bar, &QScrollBar::valueChanged, &form,
                         [this](int) { logic.ScrollTo(hScroll->value(), vScroll->value()); });
    }
    grid->addWidget(view, 0, 0);
    grid->addWidget(vScroll, 0, 1);
    grid->addWidget(hScroll, 1, 0);
    grid->addWidget(BuildQuickPickPanel(planPage), 2, 0, 1, 2);
    trainControl = new TTrainControl(logic, view, hScroll, vScroll, planPage);
    grid->addWidget(trainControl->Panel(), 0, 2, 3, 1);
    // Only the view's row and column grow with the window.
    grid->setRowStretch(0, 1);
    grid->setColumnStretch(0, 1);
    return planPage;
}

// Arrow buttons on either side of the strip step it left or right, and the strip is repainted
// after each step. The right step is given the number of visible cells.
QWidget* TPlanEditForm::TParts::BuildQuickPickPanel(QWidget* parent) {
    quickPickPanel = new QWidget(parent);
    quickPickPanel->setObjectName(QStringLiteral("EasyPanel"));
    auto* row = new QHBoxLayout(quickPickPanel);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(2);
    quickPickLeft = new TTimerSpeedButton(quickPickPanel);
    quickPickLeft->setObjectName(QStringLiteral("QuickPickLeftBtn"));
    quickPickLeft->setArrowType(Qt::LeftArrow);
    quickPickRight = new TTimerSpeedButton(quickPickPanel);
    quickPickRight->setObjectName(QStringLiteral("QuickPickRightBtn"));
    quickPickRight->setArrowType(Qt::RightArrow);
    for (TTimerSpeedButton* button : {quickPickLeft, quickPickRight}) {
        button->SetTimeBtnState(TTimerSpeedButton::tbAllowTimer);
        // Each button is 20 pixels wide and as tall as one quick pick cell is wide.
        button->setFixedSize(20, TPlanEditor::kQuickPickCellWidth);
        button->setFocusPolicy(Qt::NoFocus);
    }
    strip = new TQuickPickStrip(logic, quickPickPanel);
    row->addWidget(quickPickLeft);
    row->addWidget(strip, 1);
    row->addWidget(quickPickRight);
    QObject::connect(quickPickLeft, &QAbstractButton::clicked, &form, [this] {
        logic.QuickPickLeft();
        strip->update();
    });
    QObject::connect(quickPickRight, &QAbstractButton::clicked, &form, [this] {
        logic.QuickPickRight(strip->VisibleCells());
        strip->update();
    });
    return quickPickPanel;
}

// The grid group and the editor sizes group sit side by side with the view group below; the empty
// stretch row and column keep all three at the top left.
QWidget* TPlanEditForm::TParts::BuildSettingsPage() {
    auto* page = new QWidget(pageControl);
    page->setObjectName(QStringLiteral("SettingsPage"));
    auto* layout = new QGridLayout(page);
    layout->addWidget(BuildGridGroup(page), 0, 0);
    layout->addWidget(BuildEditorSizesGroup(page), 0, 1);
    layout->addWidget(BuildViewGroup(page), 1, 0);
    layout->setRowStretch(2, 1);
    layout->setColumnStretch(2, 1);
    return page;
}

QWidget* TPlanEditForm::TParts::BuildGridGroup(QWidget* parent) {
    auto* group = new QGroupBox(QStringLiteral("Raster"), parent);
    group->setObjectName(QStringLiteral("RasterGroup"));
    auto* rows = new QFormLayout(group);
    rasterOnCheck = new QCheckBox(QStringLiteral("Raster Einschalten"), group);
    rasterOnCheck->setObjectName(QStringLiteral("RasterOnCheck"));
    rows->addRow(rasterOnCheck);
    rasterXSpin = new QSpinBox(group);
    rasterXSpin->setObjectName(QStringLiteral("RasterXSpin"));
    rasterZSpin = new QSpinBox(group);
    rasterZSpin->setObjectName(QStringLiteral("RasterZSpin"));
    for (QSpinBox* spin : {rasterXSpin, rasterZSpin}) {
        spin->setRange(1, kMaxRasterSpacing);
    }
    rows->addRow(CaptionLabel(group, "RasterXLabel", QStringLiteral("X Raster")), rasterXSpin);
    rows->addRow(CaptionLabel(group, "RasterZLabel", QStringLiteral("Z Raster")), rasterZSpin);
    xEqZCheck = new QCheckBox(QStringLiteral("X und Z gleich"), group);
    xEqZCheck->setObjectName(QStringLiteral("XEqZCheck"));
    rows->addRow(xEqZCheck);
    rasterHiddenRadio = new QRadioButton(QStringLiteral("Raster nicht anzeigen"), group);
    rasterHiddenRadio->setObjectName(QStringLiteral("RasterHiddenRadio"));
    rasterDotsRadio = new QRadioButton(QStringLiteral("Raster als Punkte"), group);
    rasterDotsRadio->setObjectName(QStringLiteral("RasterDotsRadio"));
    rasterLinesRadio = new QRadioButton(QStringLiteral("Raster als Linien"), group);
    rasterLinesRadio->setObjectName(QStringLiteral("RasterLinesRadio"));
    // The button group makes the three display radios exclusive. No signal is connected:
    // PageChanged reads them when the plan page comes back.
    auto* radios = new QButtonGroup(group);
    for (QRadioButton* radio : {rasterHiddenRadio, rasterDotsRadio, rasterLinesRadio}) {
        radios->addButton(radio);
        rows->addRow(radio);
    }
    return group;
}

QWidget* TPlanEditForm::TParts::BuildEditorSizesGroup(QWidget* parent) {
    auto* group = new QGroupBox(QStringLiteral("Editor Größen"), parent);
    group->setObjectName(QStringLiteral("EditorSizesGroup"));
    auto* rows = new QFormLayout(group);
    // Ranges: the rotation step is 0 to 360, the move step up to 100000, the distance tolerance up
    // to 10000 and the angle tolerance 0 to 180. The flex radius is 100 to 10000, shown with one
    // digit.
    deltaRotSpin = NamedFloatSpin(group, "DeltaRotSpin", 0, 360, 2);
    deltaMoveSpin = NamedFloatSpin(group, "DeltaMoveSpin", 0, 100000, 2);
    distTolSpin = NamedFloatSpin(group, "DistTolSpin", 0, 10000, 2);
    angTolSpin = NamedFloatSpin(group, "AngTolSpin", 0, 180, 2);
    minFlexRadSpin = NamedFloatSpin(group, "MinFlexRadSpin", 100, 10000, 1);
    rows->addRow(CaptionLabel(group, "DeltaRotLabel", QStringLiteral("Delta Winkel für Rotation")),
                 deltaRotSpin);
    rows->addRow(CaptionLabel(group, "DeltaMoveLabel", QStringLiteral("Delta für Verschiebung")),
                 deltaMoveSpin);
    rows->addRow(CaptionLabel(group, "DistTolLabel", QStringLiteral("Distanz Toleranz")), distTolSpin);
    rows->addRow(CaptionLabel(group, "AngTolLabel", QStringLiteral("Winkel Toleranz")), angTolSpin);
    rows->addRow(CaptionLabel(group, "MinFlexRadLabel", QStringLiteral("Minimaler Flexgleis Radius")),
                 minFlexRadSpin);
    return group;
}

// The items of a combo box are no components, so the language files reach
// them as code texts; the chosen mode stays chosen.
void TPlanEditForm::TParts::TranslateTextModes() {
    static const char* const kModes[][2] = {{"[TextModeImmediate]", "Namen sofort"},
                                            {"[TextModeShortDelay]", "Namen kurz verzögert"},
                                            {"[TextModeLongDelay]", "Namen lang verzögert"},
                                            {"[TextModeNone]", "Keine Namen"}};
    // Signals are blocked while the items are rebuilt, so the index -1 that clear() reports never
    // reaches the handler that writes the text mode into the plan.
    const QSignalBlocker quiet(textModeBox);
    const int chosen = textModeBox->currentIndex();
    textModeBox->clear();
    for (const auto& [key, german] : kModes) {
        textModeBox->addItem(QString::fromStdString(TranslateDef(key, german)));
    }
    // Restores the previous index. On the first fill the index is -1, which becomes 0,
    // "immediately".
    textModeBox->setCurrentIndex(std::max(chosen, 0));
}

QWidget* TPlanEditForm::TParts::BuildViewGroup(QWidget* parent) {
    auto* group = new QGroupBox(QStringLiteral("Darstellung"), parent);
    group->setObjectName(QStringLiteral("ViewGroup"));
    auto* rows = new QFormLayout(group);
    textModeBox = new QComboBox(group);
    textModeBox->setObjectName(QStringLiteral("TextModeBox"));
    TranslateTextModes();
    rows->addRow(CaptionLabel(group, "TextModeLabel", QStringLiteral("Schienen Namen")), textModeBox);
    scaleBox = new QComboBox(group);
    scaleBox->setObjectName(QStringLiteral("ScaleBox"));
    // The scale list is the standard gauges, the same list ScaleSelection gives its dialog.
    for (const std::string& gauge : GetStandardGauges()) {
        scaleBox->addItem(Q(gauge));
    }
    rows->addRow(CaptionLabel(group, "ScaleLabel", QStringLiteral("Plan Maßstab")), scaleBox);
    return group;
}

// Author and remark are editable; the twelve figures below are plain labels that FillInfoPage
// fills.
QWidget* TPlanEditForm::TParts::BuildInfoPage() {
    auto* page = new QWidget(pageControl);
    page->setObjectName(QStringLiteral("InfoPage"));
    auto* layout = new QFormLayout(page);
    authorEdit = new QLineEdit(page);
    authorEdit->setObjectName(QStringLiteral("AuthorEdit"));
    remarkEdit = new QPlainTextEdit(page);
    remarkEdit->setObjectName(QStringLiteral("RemarkMemo"));
    remarkEdit->setMaximumHeight(120);
    layout->addRow(CaptionLabel(page, "AuthorLabel", QStringLiteral("Autor")), authorEdit);
    layout->addRow(CaptionLabel(page, "RemarkLabel", QStringLiteral("Bemerkung")), remarkEdit);
    const std::pair<QLabel**, const char*> rows[] = {
        {&info.fileName, "Datei"},
        {&info.length, "Länge [m]"},
        {&info.width, "Breite [m]"},
        {&info.height, "Höhe [m]"},
        {&info.trackLength, "Gleislänge [m]"},
        {&info.prototypeLength, "Gleislänge beim Vorbild [km]"},
        {&info.nofRails, "Anzahl Schienen"},
        {&info.nofElements, "Anzahl Elemente"},
        {&info.nofObjects, "Objekte"},
        {&info.nofVertices, "Punkte"},
        {&info.nofLines, "Linien"},
        {&info.nofTriangles, "Dreiecke"},
    };
    // names and captionNames run parallel to rows, entry i of each belonging to row i, so all
    // three must keep the same order and length.
    const char* const names[] = {"FileNameLbl",   "LengthLbl",      "WidthLbl",    "HeightLbl",
                                 "TrackLenLbl",   "ProtoLenLbl",    "NofRailsLbl", "NofElementsLbl",
                                 "NofObjectsLbl", "NofVerticesLbl", "NofLinesLbl", "NofTrianglesLbl"};
    const char* const captionNames[] = {"FileNameCaption",    "LengthCaption",      "WidthCaption",
                                        "HeightCaption",      "TrackLenCaption",    "ProtoLenCaption",
                                        "NofRailsCaption",    "NofElementsCaption", "NofObjectsCaption",
                                        "NofVerticesCaption", "NofLinesCaption",    "NofTrianglesCaption"};
    int i = 0;
    for (const auto& [label, caption] : rows) {
        *label = NamedLabel(page, names[i]);
        layout->addRow(CaptionLabel(page, captionNames[i], QString::fromUtf8(caption)), *label);
        ++i;
    }
    return page;
}

// Each control writes its value into the logic as soon as it changes. The syncing flag holds these
// writes back while ControlsFromLogic or FillInfoPage fill the controls from the logic.
void TPlanEditForm::TParts::ConnectSettingsControls() {
    QObject::connect(rasterOnCheck, &QCheckBox::toggled, &form, [this](bool on) {
        if (!syncing) {
            logic.rasterEnabled = on;
        }
    });
    QObject::connect(rasterXSpin, &QSpinBox::valueChanged, &form, [this](int) { RasterFieldChanged(true); });
    QObject::connect(rasterZSpin, &QSpinBox::valueChanged, &form, [this](int) { RasterFieldChanged(false); });
    // Switching the check on copies X into Z, and that setValue runs RasterFieldChanged, which
    // stores both values.
    QObject::connect(xEqZCheck, &QCheckBox::toggled, &form, [this](bool on) {
        if (syncing) {
            return;
        }
        logic.rasterXEqZ = on;
        if (on) {
            rasterZSpin->setValue(rasterXSpin->value());
        }
    });
    QObject::connect(deltaRotSpin, &TFloatSpinEdit::valueChanged, &form, [this](double v) {
        if (!syncing) {
            logic.deltaangle = v;
        }
    });
    QObject::connect(deltaMoveSpin, &TFloatSpinEdit::valueChanged, &form, [this](double v) {
        if (!syncing) {
            logic.deltamove = v;
        }
    });
    QObject::connect(distTolSpin, &TFloatSpinEdit::valueChanged, &form, [this](double v) {
        if (!syncing) {
            logic.SetDistTol(v);
        }
    });
    QObject::connect(angTolSpin, &TFloatSpinEdit::valueChanged, &form, [this](double v) {
        if (!syncing) {
            logic.SetAngleTolDegrees(v);
        }
    });
    QObject::connect(minFlexRadSpin, &TFloatSpinEdit::valueChanged, &form, [this](double v) {
        if (!syncing) {
            logic.minflexrad = v;
        }
    });
    QObject::connect(textModeBox, &QComboBox::currentIndexChanged, &form, [this](int index) {
        if (!syncing) {
            logic.textDelayMode = TextModeOfIndex(index);
        }
    });
    QObject::connect(scaleBox, &QComboBox::currentTextChanged, &form, [this](const QString& text) {
        if (!syncing) {
            logic.defaultScale = text.toStdString();
        }
    });
    // textEdited fires only when the user types, not for setText, so this handler needs no syncing
    // check.
    QObject::connect(authorEdit, &QLineEdit::textEdited, &form,
                     [this](const QString& text) { logic.SetAuthor(text.toStdString()); });
    // textChanged also fires for setPlainText in FillInfoPage, hence the check.
    QObject::connect(remarkEdit, &QPlainTextEdit::textChanged, &form, [this] {
        if (!syncing) {
            logic.SetRemark(remarkEdit->toPlainText().toStdString());
        }
    });
}

// With "X und Z gleich" a change of one raster field is copied into the
// other; the copy's own change signal then finds both equal and stops.
void TPlanEditForm::TParts::RasterFieldChanged(bool xChanged) {
    if (syncing) {
        return;
    }
    // Both values are stored on every change. With X set to 50 and Z at 40, the pair 50 and 40 is
    // stored, then Z becomes 50; its signal stores 50 and 50 and stops, because the two are now
    // equal.
    logic.rasterDX = rasterXSpin->value();
    logic.rasterDZ = rasterZSpin->value();
    if (xEqZCheck->isChecked() && rasterXSpin->value() != rasterZSpin->value()) {
        if (xChanged) {
            rasterZSpin->setValue(rasterXSpin->value());
        } else {
            rasterXSpin->setValue(rasterZSpin->value());
        }
    }
}

// Copies every setting from the logic into the controls with syncing set, so their change handlers
// write nothing back.
void TPlanEditForm::TParts::ControlsFromLogic() {
    syncing = true;
    rasterOnCheck->setChecked(logic.rasterEnabled);
    rasterXSpin->setValue(logic.rasterDX);
    rasterZSpin->setValue(logic.rasterDZ);
    xEqZCheck->setChecked(logic.rasterXEqZ);
    QRadioButton* radios[] = {rasterHiddenRadio, rasterDotsRadio, rasterLinesRadio};
    // showRaster is clamped to 0 to 2 before indexing, so 5 selects the lines radio and -1 the
    // hidden one.
    radios[std::clamp(logic.showRaster, 0, 2)]->setChecked(true);
    deltaRotSpin->SetValue(logic.deltaangle);
    deltaMoveSpin->SetValue(logic.deltamove);
    distTolSpin->SetValue(logic.disttol);
    angTolSpin->SetValue(logic.angletol);
    minFlexRadSpin->SetValue(logic.minflexrad);
    textModeBox->setCurrentIndex(IndexOfTextMode(logic.textDelayMode));
    // A scale the box does not list is kept in the plan but not chosen.
    const int scaleIndex = scaleBox->findText(Q(logic.defaultScale));
    if (scaleIndex >= 0) {
        scaleBox->setCurrentIndex(scaleIndex);
    }
    {
        const QSignalBlocker hBlock(hScroll);
        const QSignalBlocker vBlock(vScroll);
        hScroll->setValue(logic.scrollXPos);
        vScroll->setValue(logic.scrollYPos);
    }
    syncing = false;
}

// Writes the controls back into the logic in one pass; the scale is taken only when the box has an
// item chosen.
void TPlanEditForm::TParts::LogicFromControls() {
    logic.rasterEnabled = rasterOnCheck->isChecked();
    logic.rasterDX = rasterXSpin->value();
    logic.rasterDZ = rasterZSpin->value();
    logic.rasterXEqZ = xEqZCheck->isChecked();
    logic.deltaangle = deltaRotSpin->Value();
    logic.deltamove = deltaMoveSpin->Value();
    logic.minflexrad = minFlexRadSpin->Value();
    logic.textDelayMode = TextModeOfIndex(textModeBox->currentIndex());
    if (scaleBox->currentIndex() >= 0) {
        logic.defaultScale = scaleBox->currentText().toStdString();
    }
}

// syncing covers only author and remark, whose handlers write into the plan; the figures go into
// plain labels.
void TPlanEditForm::TParts::FillInfoPage() {
    const TPlanInfo figures = logic.PlanInformation();
    syncing = true;
    authorEdit->setText(Q(figures.author));
    remarkEdit->setPlainText(Q(figures.remark));
    syncing = false;
    info.fileName->setText(Q(figures.fileName));
    info.length->setText(Q(figures.length));
    info.width->setText(Q(figures.width));
    info.height->setText(Q(figures.height));
    info.trackLength->setText(Q(figures.trackLength));
    info.prototypeLength->setText(Q(figures.prototypeLength));
    info.nofRails->setText(QString::number(figures.nofRails));
    info.nofElements->setText(QString::number(figures.nofElements));
    info.nofObjects->setText(QString::number(figures.nofObjects));
    info.nofVertices->setText(QString::number(figures.nofVertices));
    info.nofLines->setText(QString::number(figures.nofLines));
    info.nofTriangles->setText(QString::number(figures.nofTriangles));
}

// planPageShown tells the logic whether the plan tab is in front. Only on the return to the plan
// page is the radio choice stored in showRaster (2 lines, 1 dots, 0 hidden); the plan is then
// redrawn and the view takes the focus.
void TPlanEditForm::TParts::PageChanged(int index) {
    logic.planPageShown = index == kPlanPage;
    strip->HideHint();
    if (index == kInfoPage) {
        FillInfoPage();
    }
    if (index == kInventoryPage) {
        inventoryPage->FillInventoryGrid();
    }
    if (index == kPlanPage) {
        logic.showRaster = rasterLinesRadio->isChecked() ? 2 : rasterDotsRadio->isChecked() ? 1 : 0;
        logic.Redraw();
        view->setFocus(Qt::OtherFocusReason);
    }
}
