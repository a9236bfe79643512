/*
 * Puts heights onto a chain of joined pieces held in its own TGradientChain, in three ways: an
 * even ramp between ends A and B, a height at one chosen joint, or a helix appended at end B. Four
 * linked ramp fields (height A, height B, difference, per mille) go through TGradientFields, which
 * works out the others from the one edited. The filling flag keeps the dialog's own SetValue calls
 * from feeding back into the field handlers. Each change the dialog makes to the chain ends in
 * ChainChanged, which refreshes the fields, the top view and the 3D preview. The 3D preview is
 * either a T3dPreviewPanel with two marker elements or a widget supplied through
 * SetChainPreviewHook.
 */
#include "USteigungDLG.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <map>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include "U3dPreview.h"
#include "UBasicElements.h"
#include "UDialogParts.h"
#include "UModules.h"
#include "UPercentDLG.h"
#include "UPreviewElements.h"
#include "UTransAssi.h"
#include "UTransAssiWindow.h"
#include "floatspin.h"

namespace {

// Bound of the height fields in both directions. The difference field gets twice this, since B
// minus A can run from -limit to +limit.
constexpr double kHeightLimit = 100000;
constexpr double kHeightStep = 5;
// Pixels kept free on every side of the top view before the chain is scaled to fit.
constexpr int kViewMargin = 24;
constexpr int kMarkerRadius = 5;
// Upper limit of the windings field. The lower limit is half a step (0.25), so zero windings
// cannot be entered.
constexpr double kTurnsLimit = 100;
constexpr double kTurnsStep = 0.5;
// The progress window shows only for ramps that take longer than this.
constexpr int kProgressToleranceMs = 300;

// Makes a ReferencePoint element drawn as a sphere in the given hex colour and hands ownership to
// the caller. The attributes are closed with EndUpdate here; PlaceMarker later wraps each move in
// BeginUpdate/EndUpdate.
std::unique_ptr<TElement> NewMarker(const char* colour) {
    std::unique_ptr<TElement> marker(CreateElement("ReferencePoint"));
    marker->SetAttribute("sphere", "true");
    marker->SetAttribute("color", colour);
    marker->EndUpdate();
    return marker;
}

void PlaceMarker(TElement* marker, const TVector3d& pos) {
    marker->BeginUpdate();
    marker->SetAttribute("pos", Vector3dToStr(pos));
    marker->EndUpdate();
}

// Combo label of a curve piece: its name, the radius rounded to one decimal, and the angle turned
// from radians into degrees with one decimal. For example, an angle of π/8 gives round(π/8·1800/π)
// = 225, and 225 / 10 = 22.5°.
QString CurveLabel(const TElement* piece) {
    const THelixCurve c = CurveOfPiece(piece, true);
    return QString::fromStdString(piece->name + "  (R " + FloatToStrG(std::round(c.radius * 10) / 10) + ", " +
                                  FloatToStrG(std::round(c.angle * 1800 / M_PI) / 10) + "°)");
}

// A function-local static exists from its first use. SetChainPreviewHook replaces it, which
// affects dialogs built afterwards.
TChainPreviewHook& PreviewHook() {
    static TChainPreviewHook hook;
    return hook;
}

// Spin field with two decimals that steps by kHeightStep over ±limit. Callers narrow the range
// afterwards where negative values make no sense (windings, deck, clearance).
TFloatSpinEdit* HeightField(QWidget* parent, const char* name, double limit) {
    auto* spin = new TFloatSpinEdit(parent);
    spin->setObjectName(QString::fromLatin1(name));
    spin->SetRange(-limit, limit);
    spin->SetDigits(2);
    spin->SetIncrement(kHeightStep);
    return spin;
}

QRadioButton* NamedRadio(QWidget* parent, const char* name, const QString& text) {
    auto* radio = new QRadioButton(text, parent);
    radio->setObjectName(QString::fromLatin1(name));
    return radio;
}

}  // namespace

void SetChainPreviewHook(TChainPreviewHook hook) {
    PreviewHook() = std::move(hook);
}

// ------------------------------------------------------------------ view

TChainView::TChainView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ChainView"));
    setMinimumSize(320, 220);
}

// Only the pointer is kept, so the chain must stay alive as long as the view can paint it.
void TChainView::SetChain(const TGradientChain* aChain, int aChosenJoint) {
    chain = aChain;
    chosenJoint = aChosenJoint;
    update();
}

void TChainView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (chain == nullptr || chain->Count() == 0) {
        return;
    }
    // A chain of n pieces has n+1 joints: 0 is end A and n is end B.
    std::vector<TVector3d> joints;
    for (int k = 0; k <= chain->Count(); ++k) {
        joints.push_back(chain->Joint(k).pos);
    }
    double minX = joints[0].x, maxX = joints[0].x, minZ = joints[0].z, maxZ = joints[0].z;
    for (const TVector3d& p : joints) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minZ = std::min(minZ, p.z);
        maxZ = std::max(maxZ, p.z);
    }
    // The larger of the x and z spans sets one scale for both axes, so the shape keeps its
    // proportions. The floor of 1.0 avoids dividing by zero when all joints lie on one plan point.
    // For example, a 200 × 100 chain in a 320 × 220 view gives min(272, 172) / 200 = 0.86 pixels
    // per unit.
    const double span = std::max({maxX - minX, maxZ - minZ, 1.0});
    const double scale = std::min(width() - 2.0 * kViewMargin, height() - 2.0 * kViewMargin) / span;
    const double cx = (minX + maxX) / 2;
    const double cz = (minZ + maxZ) / 2;
    // Plan z runs up the screen, as in the plan view.
    const auto toScreen = [&](const TVector3d& p) {
        return QPointF(width() / 2.0 + (p.x - cx) * scale, height() / 2.0 - (p.z - cz) * scale);
    };
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::darkGray, 2));
    for (std::size_t k = 1; k < joints.size(); ++k) {
        painter.drawLine(toScreen(joints[k - 1]), toScreen(joints[k]));
    }
    painter.setPen(Qt::black);
    // Labels roughly every n-th joint to keep about 24 labels. With 100 joints, 100 / 24 = 4, so
    // every 4th joint is labelled, and the last one is always labelled.
    const int labelEvery = std::max(1, static_cast<int>(joints.size()) / 24);
    // Joints over each other (the turns of a helix) share one label.
    std::map<std::pair<long long, long long>, QString> labels;
    std::map<std::pair<long long, long long>, QPointF> places;
    for (std::size_t k = 0; k < joints.size(); ++k) {
        if (static_cast<int>(k) % labelEvery == 0 || k + 1 == joints.size()) {
            // Joints are grouped by plan position rounded to whole units, so joints of different
            // turns at the same spot share one key.
            const std::pair<long long, long long> key{std::llround(joints[k].x), std::llround(joints[k].z)};
            const QString height = QString::number(joints[k].y, 'f', 1);
            QString& label = labels[key];
            // A height already in the label is not repeated, so joints at the same place and the
            // same height show one number.
            if (!label.split(QStringLiteral(" / ")).contains(height)) {
                label += (label.isEmpty() ? QString() : QStringLiteral(" / ")) + height;
            }
            // emplace keeps the first screen position seen for a key; later joints at that key
            // only add their heights to the label.
            places.emplace(key, toScreen(joints[k]));
        }
    }
    for (const auto& [key, label] : labels) {
        painter.drawText(places[key] + QPointF(4, -4), label);
    }
    const auto marker = [&](const TVector3d& p, const QColor& c) {
        painter.setBrush(c);
        painter.setPen(c);
        painter.drawEllipse(toScreen(p), kMarkerRadius, kMarkerRadius);
    };
    marker(joints.front(), Qt::red);
    // The chosen joint is clamped to 0..Count(), so an index left over from a longer chain still
    // names an existing joint.
    marker(joints[static_cast<std::size_t>(std::clamp(chosenJoint, 0, chain->Count()))], Qt::blue);
}

// ------------------------------------------------------------------ dialog

TSteigungDLG::TSteigungDLG(const std::vector<TElement*>& orderedPieces, QWidget* parent)
    : QDialog(parent), chain(std::make_unique<TGradientChain>(orderedPieces)) {
    setObjectName(QStringLiteral("SteigungDLG"));
    setWindowTitle(QStringLiteral("Steigung / Wendel erstellen"));

    RampCBX = NamedRadio(this, "RampCBX", QStringLiteral("Fixe Steigung"));
    RampCBX->setChecked(true);
    OldHeightA = HeightField(this, "OldHeightA", kHeightLimit);
    OldHeightB = HeightField(this, "OldHeightB", kHeightLimit);
    OldHeightDiff = HeightField(this, "OldHeightDiff", 2 * kHeightLimit);
    OldHeight1000 = HeightField(this, "OldHeight1000", TGradientFields::kMaxPerMille);
    AnwendenBtn = NamedButton(this, "AnwendenBtn", QStringLiteral("Anwenden"));
    SinglePointCBX =
        NamedRadio(this, "SinglePointCBX", QStringLiteral("Einzelne Anschlusshöhen setzen (Blauer Punkt)"));
    PosNrSpin = new QSpinBox(this);
    PosNrSpin->setObjectName(QStringLiteral("PosNrSpin"));
    // Joint numbers run from 0 (end A) to Count() (end B).
    PosNrSpin->setRange(0, chain->Count());
    PointHeightSpin = HeightField(this, "PointHeightSpin", kHeightLimit);
    HelixCBX = NamedRadio(this, "HelixCBX", QStringLiteral("Wendel anbauen (an Ende B)"));
    CurveCBX = new QComboBox(this);
    CurveCBX->setObjectName(QStringLiteral("CurveCBX"));
    HelixRightCBX = new QCheckBox(QStringLiteral("Rechtsherum"), this);
    HelixRightCBX->setObjectName(QStringLiteral("HelixRightCBX"));
    TurnsSpin = HeightField(this, "TurnsSpin", kTurnsLimit);
    // Overrides HeightField's symmetric range: windings run from half a step up to kTurnsLimit.
    TurnsSpin->SetRange(kTurnsStep / 2, kTurnsLimit);
    TurnsSpin->SetIncrement(kTurnsStep);
    TurnsSpin->SetValue(THelixParameters{}.turns);
    HelixRiseSpin = HeightField(this, "HelixRiseSpin", kHeightLimit);
    DeckSpin = HeightField(this, "DeckSpin", kHeightLimit);
    DeckSpin->SetRange(0, kHeightLimit);
    DeckSpin->SetValue(THelixParameters::kDefaultDeck);
    ClearanceSpin = HeightField(this, "ClearanceSpin", kHeightLimit);
    ClearanceSpin->SetRange(0, kHeightLimit);
    ClearanceSpin->SetValue(THelixParameters::kDefaultClearance);
    // Enough to climb over the clearance the field asks for.
    HelixRiseSpin->SetValue((THelixParameters::kDefaultClearance + THelixParameters::kDefaultDeck) *
                            THelixParameters{}.turns);
    HelixInfo = NamedLabel(this, "HelixInfo", QString());
    HelixInfo->setWordWrap(true);
    // Room for the longest refusal, so the layout does not jump.
    HelixInfo->setMinimumHeight(HelixInfo->fontMetrics().lineSpacing() * 4);
    HelixBtn = NamedButton(this, "HelixBtn", QStringLiteral("Wendel bauen"));
    // Runs before the connections below, so adding the curves does not call ShowHelixFigures yet.
    FillCurves(orderedPieces);
    ChainView = new TChainView(this);

    auto* rampFields = new QFormLayout;
    rampFields->addRow(NamedLabel(this, "HeightALabel", QStringLiteral("Höhe A*")), OldHeightA);
    rampFields->addRow(NamedLabel(this, "HeightBLabel", QStringLiteral("Höhe B")), OldHeightB);
    rampFields->addRow(NamedLabel(this, "DiffLabel", QStringLiteral("Differenz")), OldHeightDiff);
    rampFields->addRow(NamedLabel(this, "PerMilleLabel", QStringLiteral("In 1/1000:")), OldHeight1000);
    rampFields->addRow(AnwendenBtn);
    rampFields->addRow(NamedLabel(this, "RedPointLabel", QStringLiteral("* Roter Punkt")));
    auto* pointFields = new QFormLayout;
    pointFields->addRow(NamedLabel(this, "PosNrLabel", QStringLiteral("Anschlussnummer (ab Ende A)")),
                        PosNrSpin);
    pointFields->addRow(NamedLabel(this, "PointHeightLabel", QStringLiteral("Höhe")), PointHeightSpin);

    auto* helixFields = new QFormLayout;
    helixFields->addRow(NamedLabel(this, "CurveLabel", QStringLiteral("Bogenstück")), CurveCBX);
    helixFields->addRow(HelixRightCBX);
    helixFields->addRow(NamedLabel(this, "TurnsLabel", QStringLiteral("Windungen")), TurnsSpin);
    helixFields->addRow(NamedLabel(this, "HelixRiseLabel", QStringLiteral("Höhenunterschied")),
                        HelixRiseSpin);
    helixFields->addRow(NamedLabel(this, "DeckLabel", QStringLiteral("Trassendicke")), DeckSpin);
    helixFields->addRow(NamedLabel(this, "ClearanceLabel", QStringLiteral("Lichte Höhe mindestens")),
                        ClearanceSpin);
    helixFields->addRow(HelixInfo);
    helixFields->addRow(HelixBtn);

    auto* left = new QVBoxLayout;
    left->addWidget(RampCBX);
    left->addLayout(rampFields);
    left->addWidget(SinglePointCBX);
    left->addLayout(pointFields);
    left->addWidget(HelixCBX);
    left->addLayout(helixFields);
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(ChainView, 1);
    // CreatePreview can return null (a hook whose create yields nothing). The right column then
    // holds only the top view.
    Preview = CreatePreview();
    if (Preview != nullptr) {
        right->addWidget(Preview, 1);
    }
    auto* body = new QHBoxLayout;
    body->addLayout(left);
    body->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addWidget(OkCancelButtons(this));

    // Each ramp field hands its value to TGradientFields, which recomputes the rest. ShowFields
    // then writes all four back. filling makes these handlers ignore that write-back.
    connect(OldHeightA, &TFloatSpinEdit::valueChanged, this, [this](double v) {
        if (!filling) {
            fields.SetHeightA(v);
            ShowFields();
        }
    });
    connect(OldHeightB, &TFloatSpinEdit::valueChanged, this, [this](double v) {
        if (!filling) {
            fields.SetHeightB(v);
            ShowFields();
        }
    });
    connect(OldHeightDiff, &TFloatSpinEdit::valueChanged, this, [this](double v) {
        if (!filling) {
            fields.SetDifference(v);
            ShowFields();
        }
    });
    connect(OldHeight1000, &TFloatSpinEdit::valueChanged, this, [this](double v) {
        if (!filling) {
            fields.SetPerMille(v);
            ShowFields();
        }
    });
    connect(AnwendenBtn, &QPushButton::clicked, this, &TSteigungDLG::Apply);
    // Picking a joint moves the blue marker and sets the height field's limits for that joint.
    connect(PosNrSpin, &QSpinBox::valueChanged, this, &TSteigungDLG::JointChosen);
    connect(PointHeightSpin, &TFloatSpinEdit::valueChanged, this, &TSteigungDLG::JointHeightEntered);
    // Only two of the three radios are connected. They share a parent and are therefore exclusive,
    // so any switch toggles RampCBX or HelixCBX.
    connect(RampCBX, &QRadioButton::toggled, this, &TSteigungDLG::ModeChanged);
    connect(HelixCBX, &QRadioButton::toggled, this, &TSteigungDLG::ModeChanged);
    // Any helix input change recomputes the figures and re-enables or disables HelixBtn.
    for (TFloatSpinEdit* spin : {TurnsSpin, HelixRiseSpin, DeckSpin, ClearanceSpin}) {
        connect(spin, &TFloatSpinEdit::valueChanged, this, &TSteigungDLG::ShowHelixFigures);
    }
    connect(CurveCBX, &QComboBox::currentIndexChanged, this, &TSteigungDLG::ShowHelixFigures);
    connect(HelixRightCBX, &QCheckBox::toggled, this, &TSteigungDLG::ShowHelixFigures);
    connect(HelixBtn, &QPushButton::clicked, this, &TSteigungDLG::BuildHelixAtEnd);

    // Order: first the ramp fields and joint from the chain's current heights, then the group of
    // the checked mode is enabled, then the helix information line is filled.
    FillFields();
    ModeChanged();
    ShowHelixFigures();
    resize(900, 660);
    TranslateWidget(this);
}

TSteigungDLG::~TSteigungDLG() = default;

void TSteigungDLG::FillFields() {
    fields.Fill(*chain);
    ShowFields();
    JointChosen(PosNrSpin->value());
}

// Sets all four ramp fields from fields. Without filling, writing height A would call SetHeightA
// again and re-enter this method.
void TSteigungDLG::ShowFields() {
    filling = true;
    OldHeightA->SetValue(fields.heightA);
    OldHeightB->SetValue(fields.heightB);
    OldHeightDiff->SetValue(fields.difference);
    OldHeight1000->SetValue(fields.perMille);
    filling = false;
}

// Ramps the chain from the fields' height A to height B. The progress window appears only after
// kProgressToleranceMs. ChainChanged then reads back the heights the chain actually got.
void TSteigungDLG::Apply() {
    TPercentDLG progress(this);
    progress.SetCaption(QString::fromStdString(TranslateDef("[RampWorking]", "Steigung erstellen...")));
    progress.Start(kProgressToleranceMs);
    chain->ApplyRamp(fields.heightA, fields.heightB, progress.AsUpcall());
    progress.Stop();
    ChainChanged();
}

void TSteigungDLG::JointChosen(int k) {
    // filling covers both the range change and the value change, so neither is taken by
    // JointHeightEntered as a height the user typed. End A (k = 0) has no piece before it and gets
    // the full ±kHeightLimit.
    filling = true;
    // The height of a joint above end A can change by at most the length of
    // the piece that ends there.
    PointHeightSpin->SetRange(k > 0 ? chain->MinJointHeight(k) : -kHeightLimit,
                              k > 0 ? chain->MaxJointHeight(k) : kHeightLimit);
    // The range is set first, so the new joint's height lies within the limits when it is written.
    PointHeightSpin->SetValue(chain->JointHeight(k));
    filling = false;
    ChainView->SetChain(chain.get(), k);
    ShowPreview(k);
}

// A hook's create takes precedence, and then no markers are made. Markers exist only for the
// built-in panel.
QWidget* TSteigungDLG::CreatePreview() {
    if (PreviewHook().create) {
        return PreviewHook().create(this);
    }
    auto* panel = new T3dPreviewPanel(this);
    panel->setObjectName(QStringLiteral("ChainPreview"));
    panel->setMinimumSize(320, 220);
    markerA = NewMarker("FF0000");
    markerJoint = NewMarker("0000FF");
    return panel;
}

// Collects the chain's pieces in order. A hook's show receives them with the end-A and
// chosen-joint positions. For the built-in panel, the two marker elements are moved to those
// positions and shown together with the pieces.
void TSteigungDLG::ShowPreview(int joint) {
    if (Preview == nullptr) {
        return;
    }
    std::vector<const TElement*> pieces;
    for (int i = 0; i < chain->Count(); ++i) {
        pieces.push_back(chain->Piece(i));
    }
    if (PreviewHook().show) {
        PreviewHook().show(Preview, pieces, chain->Joint(0).pos, chain->Joint(joint).pos);
        return;
    }
    auto* panel = qobject_cast<T3dPreviewPanel*>(Preview);
    // Returns when the preview came from a hook's create but no show is set, since no markers
    // exist then.
    if (panel == nullptr || !markerA) {
        return;
    }
    PlaceMarker(markerA.get(), chain->Joint(0).pos);
    PlaceMarker(markerJoint.get(), chain->Joint(joint).pos);
    std::vector<TElement*> shown;
    for (const TElement* piece : pieces) {
        // The preview only reads the pieces while it builds its scene.
        shown.push_back(const_cast<TElement*>(piece));
    }
    shown.push_back(markerA.get());
    shown.push_back(markerJoint.get());
    panel->ShowElements(PreviewOf(shown));
}

// Lists the helix curve pieces of every module the chain uses, with each module taken once in
// order of first use. Modules GetModule cannot load are skipped. The curve equal to the rail
// definition of the last piece is preselected; if it appears more than once, the last match wins.
void TSteigungDLG::FillCurves(const std::vector<TElement*>& orderedPieces) {
    std::vector<std::string> modules;
    for (const TElement* e : orderedPieces) {
        const std::string m = e->GetAttributeValue("mod");
        if (std::find(modules.begin(), modules.end(), m) == modules.end()) {
            modules.push_back(m);
        }
    }
    const TElement* lastPiece = orderedPieces.empty() ? nullptr : GetRailDefinition(orderedPieces.back());
    for (const std::string& m : modules) {
        TElement* root = nullptr;
        if (!GetModule(m, root)) {
            continue;
        }
        for (const TElement* piece : HelixCurvePieces(root)) {
            curves.push_back(piece);
            CurveCBX->addItem(CurveLabel(piece));
            if (piece == lastPiece) {
                CurveCBX->setCurrentIndex(CurveCBX->count() - 1);
            }
        }
    }
}

THelixParameters TSteigungDLG::HelixParameters() const {
    THelixParameters p;
    const int i = CurveCBX->currentIndex();
    // An index out of range (-1 when the box is empty) leaves the curve null.
    p.curve = i >= 0 && i < static_cast<int>(curves.size()) ? curves[static_cast<std::size_t>(i)] : nullptr;
    // The checkbox asks for right-handed turning; the parameters store left-handed.
    p.left = !HelixRightCBX->isChecked();
    p.turns = TurnsSpin->Value();
    p.rise = HelixRiseSpin->Value();
    p.deck = DeckSpin->Value();
    p.minClearance = ClearanceSpin->Value();
    return p;
}

// Runs whatever mode is checked, so the information line stays current. The build button is
// enabled only in helix mode and only with acceptable figures.
void TSteigungDLG::ShowHelixFigures() {
    const THelixParameters p = HelixParameters();
    const THelixFigures f = HelixFigures(p);
    QString text;
    if (f.code != kHelixOk) {
        text = QString::fromStdString(HelixRefusalText(f, p));
    } else {
        const auto mm = [](double v) { return QString::fromStdString(FloatToStrG(std::round(v * 10) / 10)); };
        text = QString::fromStdString(TranslateDef("[HelixPieces]", "Stücke")) + ": " +
               QString::number(f.pieces) + ", " +
               QString::fromStdString(TranslateDef("[HelixPerTurn]", "je Windung")) + " " +
               mm(f.risePerTurn) + " mm, " +
               QString::fromStdString(TranslateDef("[HelixGrade]", "Steigung")) + " " + mm(f.perMille / 10) +
               " %";
        // The clearance is shown only when turns lie over each other.
        if (f.overlaps) {
            text += ", " + QString::fromStdString(TranslateDef("[HelixClearance]", "lichte Höhe")) + " " +
                    mm(f.clearance) + " mm";
        }
    }
    HelixInfo->setText(text);
    HelixBtn->setEnabled(HelixCBX->isChecked() && f.code == kHelixOk);
}

bool TSteigungDLG::BuildHelixAtEnd() {
    // Refused when a track is already joined to the chain's original end B.
    if (!chain->OriginalEndIsFree()) {
        HelixInfo->setText(QString::fromStdString(
            TranslateDef("[HelixEndTaken]",
                         "An Ende B schließt schon ein Gleis an: dort ist kein Platz für eine Wendel.")));
        return false;
    }
    const THelixParameters p = HelixParameters();
    const THelixFigures f = HelixFigures(p);
    if (f.code != kHelixOk) {
        HelixInfo->setText(QString::fromStdString(HelixRefusalText(f, p)));
        return false;
    }
    // own counts only the pieces before any appended helix. For example, 12 pieces with 8 appended
    // give own = 4, so the helix starts from piece 3, the last original piece, at the chain's own
    // end.
    const int own = chain->Count() - chain->AppendedCount();
    chain->Append(BuildHelix(p, chain->OwnEnd(), chain->Piece(own - 1)), f.curve.entry, f.curve.exit);
    ChainChanged();
    return true;
}

// Ignored while the dialog writes the field itself, or when single-joint mode is off. The height
// goes to the joint PosNrSpin names.
void TSteigungDLG::JointHeightEntered(double h) {
    if (filling || !SinglePointCBX->isChecked()) {
        return;
    }
    chain->SetJointHeight(PosNrSpin->value(), h);
    ChainChanged();
}

// The joint range follows the chain length, which a helix changes. After that, the fields, the top
// view and the preview are refreshed from the chain.
void TSteigungDLG::ChainChanged() {
    filling = true;
    PosNrSpin->setRange(0, chain->Count());
    filling = false;
    fields.Fill(*chain);
    ShowFields();
    JointChosen(PosNrSpin->value());
}

// Enables only the group of the checked radio. It ends with ShowHelixFigures because HelixBtn's
// state depends on the mode too.
void TSteigungDLG::ModeChanged() {
    const bool ramp = RampCBX->isChecked();
    for (QWidget* w :
         std::initializer_list<QWidget*>{OldHeightA, OldHeightB, OldHeightDiff, OldHeight1000, AnwendenBtn}) {
        w->setEnabled(ramp);
    }
    const bool single = SinglePointCBX->isChecked();
    PosNrSpin->setEnabled(single);
    PointHeightSpin->setEnabled(single);
    const bool helix = HelixCBX->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{CurveCBX, HelixRightCBX, TurnsSpin, HelixRiseSpin,
                                                      DeckSpin, ClearanceSpin}) {
        w->setEnabled(helix);
    }
    ShowHelixFigures();
}
