#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "UVectors.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class TFloatSpinEdit;

// One line of the reference point list: its text and the point's colour
// (0x00RRGGBB).
struct TPositionRefLine {
    std::string text;
    int color = 0;
};

// The floating position window: what lies under the mouse, the position of
// the element being edited with fields to move it, and the distances from
// the mouse to the plan's reference points. The active plan window writes
// the texts and installs reposition and deltaMove; closing only hides it.
class TPositionInfoDlg : public QWidget {
    Q_OBJECT

  public:
    explicit TPositionInfoDlg(QWidget* parent = nullptr);
    ~TPositionInfoDlg() override;

    void SetMousePosText(const std::string& text);
    void SetElementTexts(const std::string& nameLine, const std::string& infoLine);
    void SetReferenceLines(const std::vector<TPositionRefLine>& lines);
    bool ReferenceLinesShown() const;
    // Writes the edited element's position into the three position fields
    // (locked meanwhile, so the writing is not taken for the user's input).
    void SetPosition(const TVector3d& p);
    TVector3d Position() const;
    TVector3d Delta() const;
    void SetPositionEnabled(bool enabled);
    // Enables the two "Anwenden" buttons as far as their callbacks are installed.
    void RefreshApplyButtons();

    QCheckBox* PosInfoCheck = nullptr;
    QCheckBox* PropCheck = nullptr;
    QCheckBox* RefPointCheck = nullptr;
    QWidget* PropPanel = nullptr;
    TFloatSpinEdit* XPosSpin = nullptr;
    TFloatSpinEdit* ZPosSpin = nullptr;
    TFloatSpinEdit* YPosSpin = nullptr;
    QPushButton* ApplyAbsolute = nullptr;
    TFloatSpinEdit* dxSpin = nullptr;
    TFloatSpinEdit* dzSpin = nullptr;
    TFloatSpinEdit* dySpin = nullptr;
    QPushButton* ApplyDeltaBtn = nullptr;
    QWidget* RefPointPanel = nullptr;
    QListWidget* ListBox1 = nullptr;
    QWidget* PosInfoPanel = nullptr;
    QLabel* ElementNameLbl = nullptr;
    QLabel* ElementInfoLbl = nullptr;
    QLabel* MousePosLbl = nullptr;

    // Installed by the main window to release its toggle button.
    std::function<void()> PopButtonUp;
    // Installed by the active plan window: set the selection's position to
    // the three position fields, or move it by the three delta fields.
    std::function<void(const TVector3d& position)> reposition;
    std::function<void(const TVector3d& delta)> deltaMove;
    bool locked = false;

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    QWidget* BuildCheckRow();
    QWidget* BuildPropPanel();
    QWidget* BuildRefPointPanel();
    QWidget* BuildPosInfoPanel();
    void ShowPanels();
    void ApplyAbsoluteClick();
    void ApplyDeltaClick();
};
