/*
 * A floating window, kept above its owner, that turns button clicks into drawing command codes.
 * Three page buttons in an exclusive group switch a stacked widget between the polygon, pole and
 * text tool pages. Below the pages sit the standard table, level and grouping buttons and a hint
 * label. Buttons made with a code of zero or more pass it through Send to the command callback.
 * The owner mirrors the selected polygon back through ShowPolygonState, and while that runs Send
 * drops codes. Closing the window emits closed.
 */
#include "UDrawToolForm.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "UDrawTool.h"
#include "UTransAssiWindow.h"

TDrawToolForm::TDrawToolForm(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("DrawToolForm"));
    setWindowTitle(QStringLiteral("Zeichenwerkzeuge"));
    auto* layout = new QVBoxLayout(this);

    auto* pageRow = new QHBoxLayout;
    PolygonPageBtn =
        Button(this, "PolygonPageBtn", QStringLiteral("Polygone"), QStringLiteral("Polygon-Werkzeuge"), -1);
    PolePageBtn = Button(this, "PolePageBtn", QStringLiteral("Masten"), QStringLiteral("Mast-Werkzeuge"), -1);
    TextPageBtn = Button(this, "TextPageBtn", QStringLiteral("Texte"), QStringLiteral("Text-Werkzeuge"), -1);
    auto* pageGroup = new QButtonGroup(this);
    int page = 0;
    for (QToolButton* b : {PolygonPageBtn, PolePageBtn, TextPageBtn}) {
        b->setCheckable(true);
        // The ids 0, 1 and 2 follow the order in which the pages are added to Pages (polygons,
        // poles, texts), so the id is also the page index.
        pageGroup->addButton(b, page++);
        pageRow->addWidget(b);
    }
    pageRow->addStretch();
    layout->addLayout(pageRow);

    Pages = new QStackedWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    auto* polygons = new QWidget(Pages);
    polygons->setObjectName(QStringLiteral("PolygonPage"));
    auto* grid = new QGridLayout(polygons);
    NewPolygonBtn = Button(polygons, "NewPolygonBtn", QStringLiteral("Neu"), QStringLiteral("Neues Polygon"),
                           dcNewPolygon);
    NEckBtn = Button(polygons, "NEckBtn", QStringLiteral("N-Eck"), QStringLiteral("Neues N-Eck"), dcNewNEck);
    AddPointBtn = Button(polygons, "AddPointBtn", QStringLiteral("+ Punkt"), QStringLiteral("Punkt einfügen"),
                         dcAddPoint);
    DeletePointBtn = Button(polygons, "DeletePointBtn", QStringLiteral("- Punkt"),
                            QStringLiteral("Punkt löschen"), dcDeletePoint);
    FillColorBtn = Button(polygons, "FillColorBtn", QStringLiteral("Füllfarbe"), QStringLiteral("Füllfarbe"),
                          dcFillColor);
    LineColorBtn = Button(polygons, "LineColorBtn", QStringLiteral("Linienfarbe"),
                          QStringLiteral("Linienfarbe"), dcLineColor);
    // Filled, Open and Dimensioned all send dcPolygonState, so the code alone does not say which
    // changed. The receiver can read FilledDown, OpenDown and DimensionedDown.
    FilledBtn = Button(polygons, "FilledBtn", QStringLiteral("Gefüllt"), QStringLiteral("Polygon gefüllt"),
                       dcPolygonState);
    OpenBtn =
        Button(polygons, "OpenBtn", QStringLiteral("Offen"), QStringLiteral("Polygon offen"), dcPolygonState);
    DimensionedBtn = Button(polygons, "DimensionedBtn", QStringLiteral("Bemasst"),
                            QStringLiteral("Polygon bemasst"), dcPolygonState);
    TableBtn = Button(polygons, "TableBtn", QStringLiteral("Tisch"),
                      QStringLiteral("Tisch dicke (nur wenn gefüllt)"), dcTableThickness);
    for (QToolButton* b : {FilledBtn, OpenBtn, DimensionedBtn, TableBtn}) b->setCheckable(true);
    int cell = 0;
    for (QToolButton* b : {NewPolygonBtn, NEckBtn, AddPointBtn, DeletePointBtn, FillColorBtn, LineColorBtn,
                           FilledBtn, OpenBtn, DimensionedBtn, TableBtn}) {
        // The buttons fill two columns row by row. Cell 0 goes to (0,0), cell 1 to (0,1) and cell
        // 9 to (4,1), so ten buttons take five rows.
        grid->addWidget(b, cell / 2, cell % 2);
        ++cell;
    }
    Pages->addWidget(polygons);

    auto* poles = new QWidget(Pages);
    poles->setObjectName(QStringLiteral("PolePage"));
    auto* poleLayout = new QVBoxLayout(poles);
    NewPoleBtn =
        Button(poles, "NewPoleBtn", QStringLiteral("Mast setzen"), QStringLiteral("Mast setzen"), dcNewPole);
    PoleDefaultsBtn = Button(poles, "PoleDefaultsBtn", QStringLiteral("Mast Vorgaben"),
                             QStringLiteral("Mast Vorgaben"), dcPoleDefaults);
    poleLayout->addWidget(NewPoleBtn);
    poleLayout->addWidget(PoleDefaultsBtn);
    poleLayout->addStretch();
    Pages->addWidget(poles);

    auto* texts = new QWidget(Pages);
    texts->setObjectName(QStringLiteral("TextPage"));
    auto* textLayout = new QVBoxLayout(texts);
    NewTextBtn =
        Button(texts, "NewTextBtn", QStringLiteral("Neuer Text"), QStringLiteral("Neuer Text"), dcNewText);
    EditTextBtn = Button(texts, "EditTextBtn", QStringLiteral("Text ändern"),
                         QStringLiteral("Text bearbeiten"), dcEditText);
    TextFormatBtn = Button(texts, "TextFormatBtn", QStringLiteral("Schrift"), QStringLiteral("Schriftart und Farbe"),
                           dcTextFormat);
    RailNameBtn = Button(texts, "RailNameBtn", QStringLiteral("Schienen Name"),
                         QStringLiteral("Namen einer Schiene verschieben"), dcMoveRailName);
    for (QToolButton* b : {NewTextBtn, EditTextBtn, TextFormatBtn, RailNameBtn}) textLayout->addWidget(b);
    textLayout->addStretch();
    Pages->addWidget(texts);
    layout->addWidget(Pages);
    // idClicked passes the group id, which is the page index, straight to ShowPage.
    connect(pageGroup, &QButtonGroup::idClicked, this, [this](int id) { ShowPage(id); });

    auto* bottom = new QGridLayout;
    StandardTableBtn = Button(this, "StandardTableBtn", QStringLiteral("Standard-Tisch"),
                              QStringLiteral("Standard-Tisch setzen"), -1);
    // This button sends no code. It calls the standardTable callback if one is set, bypassing
    // Send, so the updating flag does not block it.
    connect(StandardTableBtn, &QToolButton::clicked, this, [this] {
        if (standardTable)
            standardTable();
    });
    // The level buttons get -1 so that Button connects nothing. Their code is picked at click time
    // from the modifier keys below.
    LevelUpBtn = Button(this, "LevelUpBtn", QStringLiteral("Nach oben"),
                        QStringLiteral("Nach oben (+Ctrl --> einzelnes Element zu oberst)"), -1);
    LevelDownBtn = Button(this, "LevelDownBtn", QStringLiteral("Nach unten"),
                          QStringLiteral("Nach unten (+Ctrl --> einzelnes Element zu unterst)"), -1);
    // With Ctrl the element goes all the way to the top or the bottom.
    connect(LevelUpBtn, &QToolButton::clicked, this,
            [this] { Send(QApplication::keyboardModifiers() & Qt::ControlModifier ? dcToTop : dcLevelUp); });
    connect(LevelDownBtn, &QToolButton::clicked, this, [this] {
        Send(QApplication::keyboardModifiers() & Qt::ControlModifier ? dcToBottom : dcLevelDown);
    });
    GroupBtn = Button(this, "GroupBtn", QStringLiteral("Gruppieren"), QStringLiteral("Polygone gruppieren"),
                      dcGroup);
    UngroupBtn = Button(this, "UngroupBtn", QStringLiteral("Aufheben"),
                        QStringLiteral("Gruppierung aufheben"), dcUngroup);
    // The standard table button spans both columns of row 0. The level and group buttons form two
    // pairs below it.
    bottom->addWidget(StandardTableBtn, 0, 0, 1, 2);
    bottom->addWidget(LevelUpBtn, 1, 0);
    bottom->addWidget(LevelDownBtn, 1, 1);
    bottom->addWidget(GroupBtn, 2, 0);
    bottom->addWidget(UngroupBtn, 2, 1);
    layout->addLayout(bottom);

    HintPanel = new QLabel(this);
    HintPanel->setObjectName(QStringLiteral("HintPanel"));
    HintPanel->setWordWrap(true);
    HintPanel->setFrameShape(QFrame::StyledPanel);
    // The panel keeps at least 48 pixels of height even when no hint is shown.
    HintPanel->setMinimumHeight(48);
    layout->addWidget(HintPanel);
    // The window starts on the polygon page with its button checked. TranslateWidget runs once
    // every named control exists.
    PolygonPageBtn->setChecked(true);
    ShowPage(0);
    TranslateWidget(this);
}

// Builds a text-only tool button that stretches across its cell, with the longer hint as its
// tooltip. Only a code of zero or more gets a click connection to Send.
QToolButton* TDrawToolForm::Button(QWidget* parent, const char* name, const QString& caption,
                                   const QString& hint, int code) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setToolTip(hint);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (code >= 0) {
        connect(b, &QToolButton::clicked, this, [this, code] { Send(code); });
    }
    return b;
}

// Codes are dropped while ShowPolygonState is setting buttons, or when no command callback is set.
void TDrawToolForm::Send(int code) {
    if (!updating && command) {
        command(code);
    }
}

void TDrawToolForm::SetHint(const QString& text) {
    HintPanel->setText(text);
}

QString TDrawToolForm::Hint() const {
    return HintPanel->text();
}

// The flag is held across all four setChecked calls, so these changes made from code cannot reach
// the command callback through Send.
void TDrawToolForm::ShowPolygonState(bool filled, bool open, bool dimensioned, bool table) {
    updating = true;
    FilledBtn->setChecked(filled);
    OpenBtn->setChecked(open);
    DimensionedBtn->setChecked(dimensioned);
    TableBtn->setChecked(table);
    updating = false;
}

bool TDrawToolForm::FilledDown() const {
    return FilledBtn->isChecked();
}
bool TDrawToolForm::OpenDown() const {
    return OpenBtn->isChecked();
}
bool TDrawToolForm::DimensionedDown() const {
    return DimensionedBtn->isChecked();
}
bool TDrawToolForm::TableDown() const {
    return TableBtn->isChecked();
}

// The page button is checked only for pages 0 to 2, so switching pages from code keeps the buttons
// in step. The exclusive group unchecks the others.
void TDrawToolForm::ShowPage(int page) {
    Pages->setCurrentIndex(page);
    QToolButton* buttons[] = {PolygonPageBtn, PolePageBtn, TextPageBtn};
    if (page >= 0 && page < 3)
        buttons[page]->setChecked(true);
}

// closed is emitted on every close event, before the base class handles it.
void TDrawToolForm::closeEvent(QCloseEvent* event) {
    emit closed();
    QWidget::closeEvent(event);
}
