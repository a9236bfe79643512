#pragma once

#include <QDialog>
#include <cstdint>
#include <memory>
#include <string>

#include "UBuildingLibrary.h"
#include "UBuildingMaker.h"

class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QToolButton;
class T3dPreviewPanel;
class TElement;
class TFloatSpinEdit;

// "Gebäude Editor": a simple house from a few numbers (body, roof, ridge, hip
// and overhang), turning in a 3D preview, and a library of named parameter
// sets. After "OK" the caller builds the house with TakeBuilding.
class TBuildingEditor : public QDialog {
    Q_OBJECT

  public:
    explicit TBuildingEditor(QWidget* parent = nullptr);
    ~TBuildingEditor() override;

    // The numbers, colours and pictures of the fields.
    TBuildingParameters Parameters() const;
    // A freshly built house from the fields.
    std::unique_ptr<TElement> TakeBuilding() const;
    // The house shown in the preview.
    const TElement* Shown() const { return cb.get(); }
    // The library file (tests point it elsewhere before the dialog reads it).
    static std::string LibraryFile();

    void Rebuild();
    void ChooseLibraryEntry(const QString& name);
    void SaveEntry();
    void DeleteEntry();
    void AssignPicture(const std::string& pictureName);

    TFloatSpinEdit* LengthSpin = nullptr;
    TFloatSpinEdit* WidthSpin = nullptr;
    TFloatSpinEdit* HeightSpin = nullptr;
    TFloatSpinEdit* Roofheight = nullptr;
    TFloatSpinEdit* RoofLength = nullptr;
    TFloatSpinEdit* XXXHeight = nullptr;
    TFloatSpinEdit* VordachAbGiebelSpin = nullptr;
    TFloatSpinEdit* VordachSeiteSpin = nullptr;
    QPushButton* BodyColor = nullptr;
    QPushButton* RoofColor = nullptr;
    QComboBox* LibraryList = nullptr;
    QToolButton* SaveBtn = nullptr;
    QToolButton* DeleteBtn = nullptr;
    QGroupBox* PicturePanel = nullptr;
    QRadioButton* FrontRB = nullptr;
    QRadioButton* LeftRB = nullptr;
    QRadioButton* BackRB = nullptr;
    QRadioButton* RightRB = nullptr;
    QPushButton* PictureBtn = nullptr;
    T3dPreviewPanel* Preview = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

  private:
    void BuildLayout();
    void ConnectFields();
    void LoadSettings();
    void StoreSettings();
    void FieldChanged();
    void OverhangHeightChanged();
    void ChooseColor(bool body);
    void ShowColors();
    void SetFields(const TBuildingParameters& p);
    void UpdateLibraryButtons();
    void FillLibraryList();

    std::unique_ptr<TElement> cb;
    TBuildingLibrary buildings;
    bool locked = true;
    bool LockVordachSpin = true;
    // The overhang width is being set from the overhang height typed.
    bool followingOverhangHeight = false;
    std::uint32_t bodyColor = kDefaultBodyColor;
    std::uint32_t roofColor = kDefaultRoofColor;
    std::string bf, bb, bl, br;
};
