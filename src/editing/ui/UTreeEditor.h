#pragma once

#include <QDialog>
#include <cstdint>
#include <memory>
#include <string>

#include "UTreeMaker.h"

class QPushButton;
class QSpinBox;
class T3dPreviewPanel;
class TElement;
class TFloatSpinEdit;

// The tree editor: a billboard tree (a fir without a picture) from its
// height, width, number of planes, colour and picture, turning in a 3D
// preview. After "OK" the caller takes the tree shown with TakeTree.
class TTreeEditorDlg : public QDialog {
    Q_OBJECT

  public:
    explicit TTreeEditorDlg(QWidget* parent = nullptr);
    ~TTreeEditorDlg() override;

    TTreeParameters Parameters() const;
    // The tree shown; the dialog lets go of it.
    std::unique_ptr<TElement> TakeTree();
    const TElement* Shown() const { return ct.get(); }

    void UpdateTree();
    void AssignPicture(const std::string& pictureName);

    TFloatSpinEdit* Height = nullptr;
    TFloatSpinEdit* Radius = nullptr;
    QSpinBox* segments = nullptr;
    QPushButton* TreeColor = nullptr;
    QPushButton* PictureBtn = nullptr;
    T3dPreviewPanel* Preview = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

  private:
    void ChooseColor();

    std::string bitmap;
    std::uint32_t color = kDefaultTreeColor;
    std::unique_ptr<TElement> ct;
};
