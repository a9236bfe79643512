/*
 * Builds and edits a group of part objects, each a set of closed outlines of points with fill
 * flags, side pictures, a roof colour and three corner point numbers. THLEditor owns the controls,
 * the 3D preview and the THLObjectEditor kept in its state member. THeightLinesBox paints that
 * state seen from above and hands mouse presses, drags and releases to it. Each control changes
 * the state through one state method, then refills a list or calls Changed, which repaints the
 * view and rebuilds the preview only while the preview is visible. Lock flags keep the program's
 * own writes into spin boxes from being read back as user edits, and OK wraps the objects into the
 * element that TakeElement hands out.
 */
#include "ULokEditor.h"

#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <filesystem>

#include "U3dPreview.h"
#include "UConvertBitmaps.h"
#include "UMessageBoxes.h"
#include "UPreviewElements.h"
#include "USettings.h"
#include "UTimerSpeedButton.h"
#include "UTransAssi.h"
#include "UTransAssiWindow.h"
#include "UUserColors.h"
#include "floatspin.h"

namespace {

// fromStdString reads the bytes as UTF-8, so the umlauts in translated texts come through.
QString ToQt(const std::string& text) {
    return QString::fromStdString(text);
}

// Returns the same pointer it was given, so a widget can be created and named in one expression;
// the object names make each control findable by name.
template <typename T>
T* Named(T* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The texts are read as UTF-8 because the German literals contain umlauts.
QToolButton* NewToolButton(const char* name, const char* text, const char* hint, QWidget* parent) {
    auto* button = Named(new QToolButton(parent), name);
    button->setText(QString::fromUtf8(text));
    button->setToolTip(QString::fromUtf8(hint));
    return button;
}

// With autoDefault off, pressing Enter in a spin box does not fire whichever push button has
// focus; only OKBtn is made the default button.
QPushButton* NewButton(const char* name, const char* text, QWidget* parent) {
    auto* button = Named(new QPushButton(QString::fromUtf8(text), parent), name);
    button->setAutoDefault(false);
    return button;
}

QLabel* NewLabel(const char* name, const char* text, QWidget* parent) {
    return Named(new QLabel(QString::fromUtf8(text), parent), name);
}

// Coordinates in mm, from -100000 to 100000, with one digit set through SetDigits.
TFloatSpinEdit* NewCoordinate(const char* name, QWidget* parent) {
    auto* spin = Named(new TFloatSpinEdit(parent), name);
    spin->SetRange(-100000, 100000);
    spin->SetDigits(1);
    return spin;
}

// The range starts at -1 so a corner can be left unset; paintEvent draws no tick for a corner
// below 0.
QSpinBox* NewCorner(const char* name, QWidget* parent) {
    auto* spin = Named(new QSpinBox(parent), name);
    spin->setRange(-1, 10000);
    return spin;
}

// Objects start and are saved in the objects folder, which is made when
// missing.
QString ObjectsFolder() {
    // The error_code overload keeps create_directories from throwing; if the folder cannot be
    // made, the dialogs still open with its path.
    const std::string folder = GetDataFolder(dfObjects, false);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return ToQt(folder);
}

}  // namespace

// ------------------------------------------------------------------ view

THeightLinesBox::THeightLinesBox(THLEditor& anEditor, QWidget* parent) : QWidget(parent), editor(anEditor) {
    setObjectName(QStringLiteral("HeightLines"));
    setMinimumSize(320, 320);
    // Opaque painting is declared because paintEvent fills the whole rectangle white before
    // drawing anything.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void THeightLinesBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // All geometry comes from the editor's shared state; factor is its screen scale.
    THLObjectEditor& s = editor.state;
    const int w = width();
    const int h = height();
    if (editor.ShowRasterCBX->isChecked()) {
        const double dx = editor.XRasterSpin->value();
        const double dz = editor.ZRasterSpin->value();
        // Only while the grid leaves room between its dots.
        if (dx * s.factor >= 4 && dz * s.factor >= 4) {
            // With a step of 10 and a factor of 0.3 the dots would be 3 pixels apart, so the test
            // above skips the whole raster.
            painter.setPen(Qt::red);
            // The bottom-left and top-right screen corners give the lowest and highest ground
            // coordinates in view.
            const TVector3d low = s.GroundOf(0, h, w, h);
            const TVector3d high = s.GroundOf(w, 0, w, h);
            // Starting at floor(low / step) * step keeps the dots on multiples of the step: with
            // low.x = -23 and dx = 10 the first column is at -30.
            for (double x = std::floor(low.x / dx) * dx; x <= high.x; x += dx) {
                for (double z = std::floor(low.z / dz) * dz; z <= high.z; z += dz) {
                    const TVector2d p = s.ScreenOf({x, 0, z}, w, h);
                    painter.drawPoint(QPointF(p.x, p.y));
                }
            }
        }
    }
    // The point squares and corner ticks are left out only when PureLines is both shown and
    // checked; the constructor shows it only when DevSwitchSet is on.
    const bool marks = !(editor.PureLines->isVisible() && editor.PureLines->isChecked());
    for (int k = 0; k < static_cast<int>(s.objects.size()); ++k) {
        const THLObject& part = s.objects[static_cast<std::size_t>(k)];
        for (int j = 0; j < static_cast<int>(part.hls.size()); ++j) {
            const THL& outline = part.hls[static_cast<std::size_t>(j)];
            // An outline of two points or fewer encloses nothing and is not drawn.
            if (outline.points.size() <= 2) {
                continue;
            }
            const bool activePart = k == s.activeObj;
            // The active outline is red, the other outlines of the active part are black and those
            // of every other part are gray.
            const QColor colour = activePart && j == s.activeHL ? Qt::red : activePart ? Qt::black : Qt::gray;
            painter.setPen(colour);
            QPolygonF line;
            for (const TPointInfo& p : outline.points) {
                const TVector2d q = s.ScreenOf(p.pos, w, h);
                line << QPointF(q.x, q.y);
            }
            // Repeating the first point closes the polygon, so line holds one entry more than the
            // outline; the loops below stop at size() - 1 to visit each real point once.
            line << line.front();
            painter.drawPolyline(line);
            if (!marks) {
                continue;
            }
            for (int i = 0; i < static_cast<int>(line.size()) - 1; ++i) {
                // In the active part the point at index selpoint gets a 10-pixel square, every
                // other point a 4-pixel one.
                const int half = activePart && i == s.selpoint ? 5 : 2;
                painter.fillRect(QRectF(line[i].x() - half, line[i].y() - half, 2 * half, 2 * half), colour);
            }
            if (activePart) {
                // The sides' first corners: green ticks.
                painter.setPen(QPen(Qt::green, 3));
                // Point 0 and the corner numbers r, o and l each get two 10-pixel arms in their
                // own directions; a number outside the outline, such as -1, gets no tick.
                const int corners[4] = {0, part.r, part.o, part.l};
                const QPointF arms[4][2] = {
                    {{0, -10}, {10, 0}}, {{-10, 0}, {0, -10}}, {{0, 10}, {-10, 0}}, {{10, 0}, {0, 10}}};
                for (int c = 0; c < 4; ++c) {
                    if (corners[c] >= 0 && corners[c] < static_cast<int>(line.size()) - 1) {
                        const QPointF at = line[corners[c]];
                        painter.drawLine(at, at + arms[c][0]);
                        painter.drawLine(at, at + arms[c][1]);
                    }
                }
            }
        }
    }
}

void THeightLinesBox::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    // MouseDown receives the view size so it can turn pixels into ground coordinates; the point
    // fields are refreshed because the press may select another point.
    editor.state.MouseDown(p.x(), p.y(), width(), height());
    editor.ShowPointValues();
    update();
}

void THeightLinesBox::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    // The raster settings are copied on every move so MouseMove always uses what the raster
    // controls show at that moment.
    editor.state.rasterOn = editor.RasterCBX->isChecked();
    editor.state.rasterX = editor.XRasterSpin->value();
    editor.state.rasterZ = editor.ZRasterSpin->value();
    // MouseMove reports whether it changed anything; only then are the fields and view redrawn,
    // and the preview only with "Beim Ändern auffrischen" checked.
    if (editor.state.MouseMove(p.x(), p.y(), width(), height())) {
        editor.ShowPointValues();
        update();
        if (editor.AutoRedrawCBX->isChecked()) {
            editor.RefreshPreview();
        }
    }
}

void THeightLinesBox::mouseReleaseEvent(QMouseEvent*) {
    // When MouseUp reports a change, the preview is rebuilt even with auto redraw off, so a
    // finished drag always shows in a visible preview.
    if (editor.state.MouseUp()) {
        editor.RefreshPreview();
    }
}

// ------------------------------------------------------------------ editor

THLEditor::THLEditor(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("HLEditor"));
    setWindowTitle(QStringLiteral("Spezial Objekt Editor"));
    // The widgets must exist before their visibility is set and their signals are connected;
    // TranslateWidget runs last, once every text is in place.
    BuildLayout();
    const bool dev = DevSwitchSet();
    // PureLines and ExportJava are shown only while DevSwitchSet is on.
    PureLines->setVisible(dev);
    ExportJava->setVisible(dev);
    ConnectControls();
    FillPartsList();
    TranslateWidget(this);
}

THLEditor::~THLEditor() = default;

void THLEditor::BuildLayout() {
    auto* parts = new QGroupBox(QStringLiteral("Teilobjekte:"), this);
    parts->setObjectName(QStringLiteral("PartsGroup"));
    PartsList = Named(new QListWidget(parts), "PartsList");
    AddHLO = NewToolButton("AddHLO", "+", "Fügt ein neues Teilobjekt hinzu", parts);
    RemoveHLO = NewToolButton("RemoveHLO", "-", "Löscht das gewählte Teilobjekt", parts);
    LineList = Named(new QListWidget(parts), "LineList");
    AddHL =
        NewToolButton("AddHL", "+", "Fügt eine neue Höhenlinie in das aktuell gewählte Objekt ein", parts);
    SpeedButton4 = NewToolButton("SpeedButton4", "-", "Löscht die gewählte Höhenlinie", parts);
    ZPosSpin = NewCoordinate("ZPosSpin", parts);
    SetHeight = NewButton("SetHeight", "Höhe Setzen", parts);
    auto* partsLayout = new QGridLayout(parts);
    partsLayout->addWidget(PartsList, 0, 0, 2, 1);
    partsLayout->addWidget(AddHLO, 0, 1);
    partsLayout->addWidget(RemoveHLO, 1, 1);
    partsLayout->addWidget(NewLabel("LineListLabel", "Polygone im Teilobjekt*:", parts), 2, 0);
    partsLayout->addWidget(LineList, 3, 0, 2, 1);
    partsLayout->addWidget(AddHL, 3, 1);
    partsLayout->addWidget(SpeedButton4, 4, 1);
    partsLayout->addWidget(ZPosSpin, 5, 0);
    partsLayout->addWidget(SetHeight, 5, 1);

    auto* position = new QGroupBox(QStringLiteral("Position (in mm)"), this);
    position->setObjectName(QStringLiteral("PositionGroup"));
    XPos = NewCoordinate("XPos", position);
    YPos = NewCoordinate("YPos", position);
    ZPos = NewCoordinate("ZPos", position);
    // ShowPointValues replaces this text with the translated caption and the selected point's
    // number.
    PointNrLabel = NewLabel("PointNrLabel", "Aktueller Punkt : ", position);
    PolyAddPt = NewToolButton("PolyAddPt", "+",
                              "Fügt einen Punkt (im Uhrzeigersinn neben dem gewählten Punkt ein)", position);
    PolyDelPt = NewButton("PolyDelPt", "Punkt entfernen", position);
    auto* positionLayout = new QGridLayout(position);
    positionLayout->addWidget(NewLabel("XLabel", "X", position), 0, 0);
    positionLayout->addWidget(XPos, 0, 1);
    positionLayout->addWidget(NewLabel("YLabel", "Y", position), 1, 0);
    positionLayout->addWidget(YPos, 1, 1);
    positionLayout->addWidget(NewLabel("ZLabel", "Z", position), 2, 0);
    positionLayout->addWidget(ZPos, 2, 1);
    positionLayout->addWidget(PointNrLabel, 3, 0, 1, 2);
    positionLayout->addWidget(PolyAddPt, 4, 0);
    positionLayout->addWidget(PolyDelPt, 4, 1);

    auto* look = new QGroupBox(QStringLiteral("Seiten"), this);
    look->setObjectName(QStringLiteral("SidesGroup"));
    FilledTop = Named(new QCheckBox(QStringLiteral("Gedeckt (Oben)"), look), "FilledTop");
    FilledBottom = Named(new QCheckBox(QStringLiteral("Gedeckt (Unten)"), look), "FilledBottom");
    Transparent = Named(new QCheckBox(QStringLiteral("Transparent"), look), "Transparent");
    SingleSides = Named(new QRadioButton(QStringLiteral("Einzelne Seiten"), look), "SingleSides");
    FromAbove = Named(new QRadioButton(QStringLiteral("Nur von Oben"), look), "FromAbove");
    rSpin = NewCorner("rSpin", look);
    oSpin = NewCorner("oSpin", look);
    lSpin = NewCorner("lSpin", look);
    FrontBtn = NewButton("FrontBtn", "Vorne", look);
    RightBtn = NewButton("RightBtn", "Rechts", look);
    BackBtn = NewButton("BackBtn", "Hinten", look);
    LeftBtn = NewButton("LeftBtn", "Links", look);
    TopBtn = NewButton("TopBtn", "Oben", look);
    TopOnlyBtn = NewButton("TopOnlyBtn", "Oben", look);
    RoofColorBtn = NewButton("RoofColorBtn", "Farbe", look);
    auto* lookLayout = new QGridLayout(look);
    lookLayout->addWidget(FilledTop, 0, 0, 1, 2);
    lookLayout->addWidget(FilledBottom, 0, 2, 1, 2);
    lookLayout->addWidget(Transparent, 1, 0, 1, 2);
    lookLayout->addWidget(RoofColorBtn, 1, 2, 1, 2);
    // The side diagram: the corners' point numbers and the sides' pictures.
    lookLayout->addWidget(lSpin, 2, 0);
    lookLayout->addWidget(BackBtn, 2, 1);
    lookLayout->addWidget(oSpin, 2, 2);
    lookLayout->addWidget(LeftBtn, 3, 0);
    lookLayout->addWidget(TopBtn, 3, 1);
    lookLayout->addWidget(RightBtn, 3, 2);
    // The fixed "0" sits at the front-left corner of the diagram, matching the green tick
    // paintEvent always draws at point 0.
    lookLayout->addWidget(NewLabel("ZeroLabel", "0", look), 4, 0);
    lookLayout->addWidget(FrontBtn, 4, 1);
    lookLayout->addWidget(rSpin, 4, 2);
    lookLayout->addWidget(SingleSides, 5, 0, 1, 2);
    lookLayout->addWidget(FromAbove, 6, 0, 1, 2);
    lookLayout->addWidget(TopOnlyBtn, 6, 2);

    auto* raster = new QGroupBox(QStringLiteral("Raster"), this);
    raster->setObjectName(QStringLiteral("RasterGroup"));
    RasterCBX = Named(new QCheckBox(QStringLiteral("Raster"), raster), "RasterCBX");
    ShowRasterCBX = Named(new QCheckBox(QStringLiteral("Anzeigen"), raster), "ShowRasterCBX");
    XRasterSpin = Named(new QSpinBox(raster), "XRasterSpin");
    ZRasterSpin = Named(new QSpinBox(raster), "ZRasterSpin");
    for (QSpinBox* spin : {XRasterSpin, ZRasterSpin}) {
        // A minimum of 1 keeps the raster step positive, so the loops in paintEvent always
        // advance.
        spin->setRange(1, 10000);
        spin->setValue(10);
    }
    XeqZCBX = Named(new QCheckBox(QStringLiteral("X = Z"), raster), "XeqZCBX");
    auto* rasterLayout = new QGridLayout(raster);
    rasterLayout->addWidget(RasterCBX, 0, 0);
    rasterLayout->addWidget(ShowRasterCBX, 0, 1);
    rasterLayout->addWidget(NewLabel("XRasterLabel", "X", raster), 1, 0);
    rasterLayout->addWidget(XRasterSpin, 1, 1);
    rasterLayout->addWidget(NewLabel("ZRasterLabel", "Z", raster), 2, 0);
    rasterLayout->addWidget(ZRasterSpin, 2, 1);
    rasterLayout->addWidget(XeqZCBX, 3, 0, 1, 2);

    // The view gets the whole dialog because it reads the raster controls, PureLines and the state
    // directly.
    HeightLines = new THeightLinesBox(*this, this);
    XPosScroll = Named(new QScrollBar(Qt::Horizontal, this), "XPosScroll");
    ZPosScroll = Named(new QScrollBar(Qt::Vertical, this), "ZPosScroll");
    for (QScrollBar* bar : {XPosScroll, ZPosScroll}) {
        // Both bars run from 0 to 1000 and start in the middle; their values go together to
        // state.Scroll.
        bar->setRange(0, 1000);
        bar->setValue(500);
    }
    Zoom2dInBtn = Named(new TTimerSpeedButton(this), "Zoom2dInBtn");
    Zoom2dInBtn->setText(QStringLiteral("+"));
    Zoom2dInBtn->setToolTip(QStringLiteral("Vergrössern"));
    Zoom2dOutBtn = Named(new TTimerSpeedButton(this), "Zoom2dOutBtn");
    Zoom2dOutBtn->setText(QStringLiteral("-"));
    Zoom2dOutBtn->setToolTip(QStringLiteral("Verkleinern"));
    for (TTimerSpeedButton* button : {Zoom2dInBtn, Zoom2dOutBtn}) {
        button->SetTimeBtnState(TTimerSpeedButton::tbAllowTimer);
    }

    Preview = new T3dPreviewPanel(this);
    ShowPreviewBtn = NewButton("ShowPreviewBtn", "Einblenden", this);
    AutoRedrawCBX = Named(new QCheckBox(QStringLiteral("Beim Ändern auffrischen"), this), "AutoRedrawCBX");
    // Auto redraw starts on, so edits show in a visible preview at once.
    AutoRedrawCBX->setChecked(true);
    SaveBtn = NewButton("SaveBtn", "Speichern ...", this);
    LoadBtn = NewButton("LoadBtn", "Laden ...", this);
    PureLines = Named(new QCheckBox(QStringLiteral("PureLines"), this), "PureLines");
    ExportJava = NewButton("ExportJava", "Export", this);
    OKBtn = Named(new QPushButton(QStringLiteral("OK"), this), "OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = NewButton("CancelBtn", "Abbrechen", this);

    auto* left = new QVBoxLayout;
    left->addWidget(parts);
    left->addWidget(position);
    auto* view = new QGridLayout;
    view->addWidget(HeightLines, 0, 0);
    view->addWidget(ZPosScroll, 0, 1);
    view->addWidget(XPosScroll, 1, 0);
    auto* zoom = new QHBoxLayout;
    zoom->addWidget(Zoom2dOutBtn);
    zoom->addWidget(Zoom2dInBtn);
    zoom->addStretch();
    zoom->addWidget(LoadBtn);
    zoom->addWidget(SaveBtn);
    zoom->addWidget(PureLines);
    zoom->addWidget(ExportJava);
    view->addLayout(zoom, 2, 0);
    auto* right = new QVBoxLayout;
    right->addWidget(look);
    right->addWidget(raster);
    right->addWidget(Preview, 1);
    auto* previewBar = new QHBoxLayout;
    previewBar->addWidget(ShowPreviewBtn);
    previewBar->addWidget(AutoRedrawCBX);
    right->addLayout(previewBar);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    right->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(view, 1);
    layout->addLayout(right);
    resize(1180, 720);
}

void THLEditor::ConnectControls() {
    connect(AddHLO, &QToolButton::clicked, this, [this] {
        // Refilling the parts list selects the first part again and refreshes everything shown for
        // it.
        state.AddHLO();
        FillPartsList();
    });
    connect(RemoveHLO, &QToolButton::clicked, this, [this] {
        state.RemoveHLO();
        FillPartsList();
    });
    // FillPartsList blocks this signal while it rebuilds the list and calls PartsListClick itself.
    connect(PartsList, &QListWidget::currentRowChanged, this, [this] { PartsListClick(); });
    connect(LineList, &QListWidget::currentRowChanged, this, [this](int row) {
        // Picking an outline shows its first point's height in ZPosSpin; the view is repainted
        // even when PickOutline fails, so the highlight follows.
        if (state.PickOutline(row) && state.ActiveHL() != nullptr && !state.ActiveHL()->points.empty()) {
            ZPosSpin->SetValue(state.ActiveHL()->points.front().pos.y);
        }
        HeightLines->update();
    });
    connect(AddHL, &QToolButton::clicked, this, [this] {
        state.AddHL();
        FillLineList();
        Changed();
    });
    connect(SpeedButton4, &QToolButton::clicked, this, [this] {
        state.DeleteHL();
        FillLineList();
        Changed();
    });
    connect(SetHeight, &QPushButton::clicked, this, [this] {
        // The height typed into ZPosSpin is handed to state.SetHeight.
        state.SetHeight(ZPosSpin->Value());
        Changed();
    });
    connect(PolyAddPt, &QToolButton::clicked, this, [this] {
        state.AddPoint();
        Changed();
    });
    connect(PolyDelPt, &QPushButton::clicked, this, [this] {
        // The point fields are shown again because deleting moves the selection to another point
        // or none.
        state.DeletePoint();
        ShowPointValues();
        Changed();
    });
    for (TFloatSpinEdit* spin : {XPos, YPos, ZPos}) {
        connect(spin, &TFloatSpinEdit::valueChanged, this, &THLEditor::PositionChanged);
    }
    for (QSpinBox* spin : {rSpin, oSpin, lSpin}) {
        connect(spin, &QSpinBox::valueChanged, this, &THLEditor::CornersChanged);
    }
    for (QAbstractButton* box : std::initializer_list<QAbstractButton*>{FilledTop, FilledBottom, Transparent,
                                                                        SingleSides, FromAbove}) {
        connect(box, &QAbstractButton::clicked, this, &THLEditor::FlagsChanged);
    }
    // The side buttons choose a side picture; TopBtn and TopOnlyBtn pass Front with top set, and
    // TopOnlyBtn also clears sideTextures in PictureClick.
    connect(FrontBtn, &QPushButton::clicked, this, [this] { PictureClick(THLSide::Front, false, false); });
    connect(RightBtn, &QPushButton::clicked, this, [this] { PictureClick(THLSide::Right, false, false); });
    connect(BackBtn, &QPushButton::clicked, this, [this] { PictureClick(THLSide::Back, false, false); });
    connect(LeftBtn, &QPushButton::clicked, this, [this] { PictureClick(THLSide::Left, false, false); });
    connect(TopBtn, &QPushButton::clicked, this, [this] { PictureClick(THLSide::Front, true, false); });
    connect(TopOnlyBtn, &QPushButton::clicked, this, [this] { PictureClick(THLSide::Front, true, true); });
    connect(RoofColorBtn, &QPushButton::clicked, this, &THLEditor::RoofColorClick);
    // These keep X and Z equal while "X = Z" is checked; checking the box copies X into Z.
    connect(XRasterSpin, &QSpinBox::valueChanged, this, [this] { RasterChanged(true); });
    connect(ZRasterSpin, &QSpinBox::valueChanged, this, [this] { RasterChanged(false); });
    connect(XeqZCBX, &QCheckBox::clicked, this, [this] { RasterChanged(true); });
    // qOverload picks the argument-less update() among QWidget's overloads.
    connect(ShowRasterCBX, &QCheckBox::clicked, HeightLines, qOverload<>(&QWidget::update));
    connect(Zoom2dInBtn, &QToolButton::clicked, this, [this] {
        state.ZoomIn();
        HeightLines->update();
    });
    connect(Zoom2dOutBtn, &QToolButton::clicked, this, [this] {
        state.ZoomOut();
        HeightLines->update();
    });
    for (QScrollBar* bar : {XPosScroll, ZPosScroll}) {
        connect(bar, &QScrollBar::valueChanged, this, [this] {
            // Both bar values are passed together, so moving either bar re-sends the other one's
            // position too.
            state.Scroll(XPosScroll->value(), ZPosScroll->value());
            HeightLines->update();
        });
    }
    // This builds the preview directly, even while it is hidden and RefreshPreview would skip it.
    connect(ShowPreviewBtn, &QPushButton::clicked, this, &THLEditor::BuildObject);
    connect(AutoRedrawCBX, &QCheckBox::clicked, this, [this] {
        if (AutoRedrawCBX->isChecked()) {
            RefreshPreview();
        }
    });
    connect(SaveBtn, &QPushButton::clicked, this, &THLEditor::SaveClick);
    connect(LoadBtn, &QPushButton::clicked, this, &THLEditor::LoadClick);
    connect(ExportJava, &QPushButton::clicked, this, &THLEditor::ExportClick);
    connect(OKBtn, &QPushButton::clicked, this, [this] {
        // The element is built only on OK; Cancel leaves it empty.
        element = WrappedHLObject(state.objects);
        accept();
    });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

std::unique_ptr<TElement> THLEditor::TakeElement() {
    // A rejected dialog gives nullptr; after an accepted one the element is moved out, so a second
    // call also gives nullptr.
    return result() == QDialog::Accepted ? std::move(element) : nullptr;
}

void THLEditor::FillPartsList() {
    // Signals are blocked so that clearing and refilling do not call PartsListClick for rows that
    // are about to vanish.
    PartsList->blockSignals(true);
    PartsList->clear();
    for (std::size_t i = 0; i < state.objects.size(); ++i) {
        PartsList->addItem(QString::number(i));
    }
    PartsList->blockSignals(false);
    if (!state.objects.empty()) {
        // setCurrentRow may already call PartsListClick through the signal; the explicit call
        // covers the case where row 0 was current and no signal is sent.
        PartsList->setCurrentRow(0);
        PartsListClick();
    } else {
        // With no parts the line list is emptied and the preview and view redrawn.
        FillLineList();
        RefreshPreview();
        HeightLines->update();
    }
}

void THLEditor::FillLineList() {
    LineList->blockSignals(true);
    LineList->clear();
    // Without an active part the line list stays empty; the current row is set while signals are
    // still blocked, so PickOutline is not called.
    if (const THLObject* part = state.ActiveObj()) {
        for (std::size_t i = 0; i < part->hls.size(); ++i) {
            LineList->addItem(QString::number(i));
        }
        LineList->setCurrentRow(state.activeHL);
    }
    LineList->blockSignals(false);
}

void THLEditor::PartsListClick() {
    // When PickPart rejects the row, nothing shown is changed.
    if (!state.PickPart(PartsList->currentRow())) {
        return;
    }
    ShowPartValues();
    FillLineList();
    RefreshPreview();
    HeightLines->update();
}

void THLEditor::ShowPartValues() {
    const THLObject* part = state.ActiveObj();
    if (part == nullptr) {
        return;
    }
    // PartsSetupLocked makes FlagsChanged ignore the check boxes while they are written here.
    PartsSetupLocked = true;
    FilledTop->setChecked(part->fillTop);
    FilledBottom->setChecked(part->fillBottom);
    Transparent->setChecked(part->transTex);
    SingleSides->setChecked(part->sideTextures);
    FromAbove->setChecked(!part->sideTextures);
    RoofColorBtn->setStyleSheet(
        QStringLiteral("background-color: #%1").arg(part->color & 0xFFFFFF, 6, 16, QLatin1Char('0')));
    // setValue sends valueChanged, so lockPointNr stops CornersChanged from writing these values
    // back.
    lockPointNr = true;
    rSpin->setValue(part->r);
    oSpin->setValue(part->o);
    lSpin->setValue(part->l);
    lockPointNr = false;
    PartsSetupLocked = false;
}

void THLEditor::ShowPointValues() {
    // The label is set before the range check, so it also shows a selpoint of -1.
    PointNrLabel->setText(ToQt(TranslateDef("[CurrentPoint]", "Aktueller Punkt : ")) +
                          QString::number(state.selpoint));
    const THL* outline = state.ActiveHL();
    if (outline == nullptr || state.selpoint < 0 ||
        state.selpoint >= static_cast<int>(outline->points.size())) {
        return;
    }
    const TVector3d& p = outline->points[static_cast<std::size_t>(state.selpoint)].pos;
    // SetValue sends valueChanged; the lock keeps PositionChanged from moving the point to the
    // values just read from it.
    lockPosition = true;
    XPos->SetValue(p.x);
    YPos->SetValue(p.y);
    ZPos->SetValue(p.z);
    lockPosition = false;
}

void THLEditor::PositionChanged() {
    // With no point selected, typed coordinates are ignored.
    if (lockPosition || state.selpoint < 0) {
        return;
    }
    state.SetPointPosition({XPos->Value(), YPos->Value(), ZPos->Value()});
    Changed();
}

void THLEditor::CornersChanged() {
    if (lockPointNr) {
        return;
    }
    // SetCorners may correct the numbers, so the spins are rewritten from the part under
    // lockPointNr to keep this method from being re-entered.
    state.SetCorners(rSpin->value(), oSpin->value(), lSpin->value());
    lockPointNr = true;
    if (const THLObject* part = state.ActiveObj()) {
        rSpin->setValue(part->r);
        oSpin->setValue(part->o);
        lSpin->setValue(part->l);
    } else {
        // Without a part the spins are only forced into rising order: r = -1, o = 3, l = 2 becomes
        // r = 0, o = 3, l = 3.
        rSpin->setValue(std::max(rSpin->value(), 0));
        oSpin->setValue(std::max(oSpin->value(), rSpin->value()));
        lSpin->setValue(std::max(lSpin->value(), oSpin->value()));
    }
    lockPointNr = false;
    Changed();
}

void THLEditor::FlagsChanged() {
    // The flags change no outline, so only the preview is rebuilt, not the view.
    THLObject* part = state.ActiveObj();
    if (PartsSetupLocked || part == nullptr) {
        return;
    }
    part->fillTop = FilledTop->isChecked();
    part->fillBottom = FilledBottom->isChecked();
    part->transTex = Transparent->isChecked();
    part->sideTextures = SingleSides->isChecked();
    RefreshPreview();
}

void THLEditor::PictureClick(THLSide side, bool top, bool topOnly) {
    if (state.ActiveObj() == nullptr) {
        return;
    }
    // An empty result means no picture was chosen; the preview is refreshed either way.
    if (const std::optional<std::string> chosen = ChoosePicture(this)) {
        state.AssignPicture(side, top, *chosen);
        // Choosing through TopOnlyBtn switches the part to "Nur von Oben", every other button to
        // single sides; ShowPartValues moves the radio buttons to match.
        state.ActiveObj()->sideTextures = !topOnly;
        ShowPartValues();
    }
    RefreshPreview();
}

void THLEditor::RoofColorClick() {
    THLObject* part = state.ActiveObj();
    // The dialog starts from the part's colour, or from 0 when no part is active.
    const std::uint32_t current = part != nullptr ? static_cast<std::uint32_t>(part->color) & 0xFFFFFFu : 0;
    const std::optional<std::uint32_t> chosen =
        ChooseColorWithUserColors(this, current, TranslateDef("[ColorTitle]", "Farbe wählen"));
    // A cancelled dialog, or having no part, changes nothing.
    if (chosen && part != nullptr) {
        part->color = static_cast<int>(*chosen);
        ShowPartValues();
        RefreshPreview();
    }
}

void THLEditor::RasterChanged(bool fromX) {
    // Coupling works only with "X = Z" checked; lockRaster stops the other spin's valueChanged
    // from coming back here, so setting X to 25 sets Z to 25 exactly once.
    if (lockRaster || !XeqZCBX->isChecked()) {
        return;
    }
    lockRaster = true;
    if (fromX) {
        ZRasterSpin->setValue(XRasterSpin->value());
    } else {
        XRasterSpin->setValue(ZRasterSpin->value());
    }
    lockRaster = false;
    HeightLines->update();
}

void THLEditor::Changed() {
    // Every outline or point edit goes through here: the view is repainted, then the preview
    // rebuilt if visible.
    HeightLines->update();
    RefreshPreview();
}

void THLEditor::RefreshPreview() {
    // A hidden preview is not rebuilt; ShowPreviewBtn builds it on demand.
    if (Preview->isVisible()) {
        BuildObject();
    }
}

void THLEditor::BuildObject() {
    // The group is built anew from the objects on each call and dropped when this method returns.
    const std::unique_ptr<TElement> group = BuildHLObject(state.objects);
    Preview->Helper().SetElement(PreviewOf(group.get()), true, false);
}

bool THLEditor::SaveTo(const QString& fileName) {
    std::string reason;
    // Save fills reason on failure; the warning names the file and that reason, and false tells
    // the caller nothing was written.
    if (!state.Save(fileName.toStdString(), reason)) {
        ShowWarning(TranslateDef("[HLObjectNotSaved]", "Das Objekt konnte nicht gespeichert werden:") + " " +
                    fileName.toStdString() + ": " + reason);
        return false;
    }
    return true;
}

bool THLEditor::LoadFrom(const QString& fileName) {
    std::string reason;
    if (!state.Load(fileName.toStdString(), reason)) {
        ShowWarning(TranslateDef("[HLObjectNotLoaded]", "Das Objekt konnte nicht geladen werden:") + " " +
                    fileName.toStdString() + ": " + reason);
        return false;
    }
    // After a load the lists are rebuilt from the new objects and the preview camera starts over.
    FillPartsList();
    Preview->ResetCamera();
    return true;
}

void THLEditor::SaveClick() {
    const QString file = QFileDialog::getSaveFileName(
        this, ToQt(TranslateDef("[SaveHLObjectCaption]", "Objekt speichern")), ObjectsFolder(),
        ToQt(TranslateDef("[HLObjectFilter]", "Objekte (*.hlo)")));
    // An empty name means the dialog was cancelled.
    if (!file.isEmpty()) {
        SaveTo(file);
    }
}

void THLEditor::LoadClick() {
    const QString file = QFileDialog::getOpenFileName(
        this, ToQt(TranslateDef("[LoadHLObjectCaption]", "Objekt laden")), ObjectsFolder(),
        ToQt(TranslateDef("[HLObjectFilter]", "Objekte (*.hlo)")));
    if (!file.isEmpty()) {
        LoadFrom(file);
    }
}

void THLEditor::ExportClick() {
    // Export offers no filter; the text from ExportWallCoordinates is written as it is.
    const QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Export"), ObjectsFolder());
    if (file.isEmpty()) {
        return;
    }
    QFile out(file);
    // A warning appears when the file cannot be opened or write reports an error; QFile closes the
    // file when out goes out of scope.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        out.write(QByteArray::fromStdString(ExportWallCoordinates(state.objects))) < 0) {
        ShowWarning(TranslateDef("[HLObjectNotSaved]", "Das Objekt konnte nicht gespeichert werden:") + " " +
                    file.toStdString());
    }
}
