#pragma once

#include <QDialog>
#include <memory>
#include <string>

#include "UDrawTool.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class T3dPreviewPanel;
class TElement;
class TFloatSpinEdit;
class TMastPresets;

// "Mast Editor": the measures of one catenary mast with its turning 3D
// preview, and a library of named masts. The caller reads the values after
// OK; the library is written when the dialog closes after a change.
class TPoleEditDlg : public QDialog {
    Q_OBJECT

  public:
    // presetFile empty: the library of the settings folder.
    explicit TPoleEditDlg(QWidget* parent = nullptr, const std::string& presetFile = {});
    ~TPoleEditDlg() override;

    // Shows the values of a mast element.
    void SetParametersFromPole(const TElement* pole);
    void SetValues(const TPoleDefaults& values);
    TPoleDefaults Values() const;
    // The mast shown in the preview.
    const TElement* CurrentPole() const { return currentPole.get(); }

    TFloatSpinEdit* HeightSpin = nullptr;
    TFloatSpinEdit* BoomSpin = nullptr;
    TFloatSpinEdit* SocketHeightSpin = nullptr;
    TFloatSpinEdit* SocketWidthSpin = nullptr;
    TFloatSpinEdit* pwSpin = nullptr;
    TFloatSpinEdit* bwSpin = nullptr;
    QCheckBox* DoubleCBX = nullptr;
    QCheckBox* FilledCBX = nullptr;
    QGroupBox* BitmapPanel = nullptr;
    QPushButton* SocketBmpBtn = nullptr;
    QPushButton* MastBmpBtn = nullptr;
    QPushButton* BoomBmpBtn = nullptr;
    QComboBox* PresetCombo = nullptr;
    QPushButton* SavePresetBtn = nullptr;
    QPushButton* DeletePresetBtn = nullptr;
    T3dPreviewPanel* Preview = nullptr;

    std::string sbmp;
    std::string hbmp;
    std::string bbmp;

  protected:
    void done(int result) override;

  private:
    void BuildCurrentPole();
    void FillPoleList();
    void PresetChosen(const QString& name);
    void SavePreset();
    void DeletePreset();
    // Lets the user choose a texture picture; empty when cancelled.
    bool ChoosePicture(std::string& pictureName);

    std::unique_ptr<TMastPresets> poles;
    std::unique_ptr<TElement> currentPole;
    bool settingValues = false;
};
