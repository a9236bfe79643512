#pragma once

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "URepository.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QListWidget;
class QPushButton;
class T3dPreviewPanel;
class TElement;
class TFloatSpinEdit;

// "Objektablage": lists the repositories of the user's and the installation's
// object folders, shows the chosen object turning in a 3D preview and, on
// "OK", hands a copy of it (scaled from its scale to the plan's when
// "Beim Einfügen skalieren" is checked) to the caller through TakeElement.
class TRepository : public QDialog {
    Q_OBJECT

  public:
    explicit TRepository(QWidget* parent = nullptr);
    ~TRepository() override;

    // Selects the plan's scale label among the target scales, when listed.
    void SetTargetScale(const std::string& label);
    // After "OK": the container to place, or none when no object was chosen.
    std::unique_ptr<TElement> TakeElement();

    void LoadRepository(const std::string& path);
    void ChooseObject(const std::string& name);
    void CalculateFactor();

    QComboBox* ObjectBasesList = nullptr;
    QListWidget* ObjectsList = nullptr;
    QCheckBox* ScaleAtInsertCBX = nullptr;
    QGroupBox* ScaleGroup = nullptr;
    QComboBox* FromScale = nullptr;
    QComboBox* ToScale = nullptr;
    QPushButton* CalcBTN = nullptr;
    TFloatSpinEdit* Factor = nullptr;
    T3dPreviewPanel* Preview = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    static constexpr const char* kAutorotationKey = "ObjectRepository.Autorotation";
    static constexpr const char* kTopKey = "ObjectRepository.Top";
    static constexpr const char* kLeftKey = "ObjectRepository.Left";
    static constexpr const char* kScaleKey = "ObjectRepository.Scale";
    static constexpr const char* kRepositoryKey = "ObjectRepository.Repository";

  public slots:
    void done(int result) override;

  private:
    void UpdateCalcButton();
    void StoreSettings();

    std::vector<TRepositoryEntry> repoList;
    TRepositoryFile base;
    const TElement* element = nullptr;  // the chosen "RepObject" inside base
    std::unique_ptr<TElement> result;
};
