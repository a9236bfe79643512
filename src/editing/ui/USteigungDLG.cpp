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

#include "UDialogParts.h"
#include "UTransAssiWindow.h"
#include "floatspin.h"

namespace {

constexpr double kHeightLimit = 100000;
constexpr double kHeightStep = 5;
constexpr int kViewMargin = 24;
constexpr int kMarkerRadius = 5;

TChainPreviewHook& PreviewHook() {
    static TChainPreviewHook hook;
    return hook;
}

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
    const int labelEvery = std::max(1, static_cast<int>(joints.size()) / 24);
    for (std::size_t k = 0; k < joints.size(); ++k) {
        if (static_cast<int>(k) % labelEvery == 0 || k + 1 == joints.size()) {
            painter.drawText(toScreen(joints[k]) + QPointF(4, -4), QString::number(joints[k].y, 'f', 1));
        }
    }
    const auto marker = [&](const TVector3d& p, const QColor& c) {
        painter.setBrush(c);
        painter.setPen(c);
        painter.drawEllipse(toScreen(p), kMarkerRadius, kMarkerRadius);
    };
    marker(joints.front(), Qt::red);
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
    PosNrSpin->setRange(0, chain->Count());
    PointHeightSpin = HeightField(this, "PointHeightSpin", kHeightLimit);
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

    auto* left = new QVBoxLayout;
    left->addWidget(RampCBX);
    left->addLayout(rampFields);
    left->addWidget(SinglePointCBX);
    left->addLayout(pointFields);
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(ChainView, 1);
    if (PreviewHook().create) {
        Preview = PreviewHook().create(this);
        if (Preview != nullptr) {
            right->addWidget(Preview, 1);
        }
    }
    auto* body = new QHBoxLayout;
    body->addLayout(left);
    body->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addWidget(OkCancelButtons(this));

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
    connect(PosNrSpin, &QSpinBox::valueChanged, this, &TSteigungDLG::JointChosen);
    connect(PointHeightSpin, &TFloatSpinEdit::valueChanged, this, &TSteigungDLG::JointHeightEntered);
    connect(RampCBX, &QRadioButton::toggled, this, &TSteigungDLG::ModeChanged);

    FillFields();
    ModeChanged();
    resize(760, 420);
    TranslateWidget(this);
}

TSteigungDLG::~TSteigungDLG() = default;

void TSteigungDLG::FillFields() {
    fields.Fill(*chain);
    ShowFields();
    JointChosen(PosNrSpin->value());
}

void TSteigungDLG::ShowFields() {
    filling = true;
    OldHeightA->SetValue(fields.heightA);
    OldHeightB->SetValue(fields.heightB);
    OldHeightDiff->SetValue(fields.difference);
    OldHeight1000->SetValue(fields.perMille);
    filling = false;
}

void TSteigungDLG::Apply() {
    chain->ApplyRamp(fields.heightA, fields.heightB);
    ChainChanged();
}

void TSteigungDLG::JointChosen(int k) {
    filling = true;
    // The height of a joint above end A can change by at most the length of
    // the piece that ends there.
    PointHeightSpin->SetRange(k > 0 ? chain->MinJointHeight(k) : -kHeightLimit,
                              k > 0 ? chain->MaxJointHeight(k) : kHeightLimit);
    PointHeightSpin->SetValue(chain->JointHeight(k));
    filling = false;
    ChainView->SetChain(chain.get(), k);
    if (Preview != nullptr && PreviewHook().show) {
        std::vector<const TElement*> pieces;
        for (int i = 0; i < chain->Count(); ++i) {
            pieces.push_back(chain->Piece(i));
        }
        PreviewHook().show(Preview, pieces, chain->Joint(0).pos, chain->Joint(k).pos);
    }
}

void TSteigungDLG::JointHeightEntered(double h) {
    if (filling || !SinglePointCBX->isChecked()) {
        return;
    }
    chain->SetJointHeight(PosNrSpin->value(), h);
    ChainChanged();
}

void TSteigungDLG::ChainChanged() {
    fields.Fill(*chain);
    ShowFields();
    JointChosen(PosNrSpin->value());
}

void TSteigungDLG::ModeChanged() {
    const bool ramp = RampCBX->isChecked();
    for (QWidget* w :
         std::initializer_list<QWidget*>{OldHeightA, OldHeightB, OldHeightDiff, OldHeight1000, AnwendenBtn}) {
        w->setEnabled(ramp);
    }
    PosNrSpin->setEnabled(!ramp);
    PointHeightSpin->setEnabled(!ramp);
}
