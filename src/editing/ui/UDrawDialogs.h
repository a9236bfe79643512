#pragma once

#include <QDialog>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class TFloatSpinEdit;

// The small dialogs of the drawing tools. Each keeps its values and its
// place in the settings and refuses values outside its fields' ranges.

// "N - Eck Einfügen": radius, arc and number of corners of a regular polygon.
class TNEckDlg : public QDialog {
    Q_OBJECT

  public:
    explicit TNEckDlg(QWidget* parent = nullptr);
    void done(int result) override;

    double Radius() const;
    double Arc() const;
    int Corners() const;

    TFloatSpinEdit* RadiusSpin = nullptr;
    TFloatSpinEdit* ArcSpin = nullptr;
    TFloatSpinEdit* NofVertexSpin = nullptr;
};

// "Verfügbaren Platz eingeben": the room or table size for the standard table.
class TDefineRangeDlg : public QDialog {
    Q_OBJECT

  public:
    explicit TDefineRangeDlg(QWidget* parent = nullptr);
    void done(int result) override;

    double X() const;
    double Z() const;

    TFloatSpinEdit* XSpin = nullptr;
    TFloatSpinEdit* ZSpin = nullptr;
};

// A flex piece the new segment dialogs offer.
struct TFlexChoice {
    std::string moduleName;
    std::string pieceName;
};

// "Bogen eingeben", "Gerade eingeben" and "Bezier Segment einfügen": the
// size of a new segment and whether it is laid as flex track of a chosen
// flex piece.
class TNewSegmentDlg : public QDialog {
    Q_OBJECT

  public:
    enum class TKind { Arc, Straight, Bezier };

    // flexPieces: the bendable pieces of the active catalogues; showFlex
    // false hides the flex option (the arc dialog in the simple views).
    TNewSegmentDlg(TKind kind, const std::vector<TFlexChoice>& flexPieces, bool showFlex,
                   QWidget* parent = nullptr);
    void done(int result) override;

    double Radius() const;
    double ArcDegrees() const;
    double Length() const;
    // The chosen flex piece, or none (flex option off, disabled or no pieces).
    const TFlexChoice* Flex() const;

    TFloatSpinEdit* RadiusSpin = nullptr;
    TFloatSpinEdit* ArcSpin = nullptr;
    TFloatSpinEdit* LengthSpin = nullptr;
    QCheckBox* FlexCBX = nullptr;
    QComboBox* FlexTypeCombo = nullptr;

  private:
    void ArcChanged();
    void ArcLengthTyped();

    TKind kind;
    std::string prefix;
    std::vector<TFlexChoice> pieces;
    bool updatingLength = false;
};
