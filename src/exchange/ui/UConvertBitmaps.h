#pragma once

#include <QDialog>
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "UPictureList.h"

class QLabel;
class QListWidget;
class QPushButton;
class TImage;

// "Bitmap zuweisen": lists the texture pictures of the user's picture folder
// and, in brackets, the program's own, shows the one picked and converts new
// ones from bitmaps (and PNG or JPEG pictures). After "OK" PictureName holds
// the file name of the picture picked last, empty when none was.
//
// Other dialogs call ChoosePicture instead of building it themselves.
class TConvertBitmapDLG : public QDialog {
    Q_OBJECT

  public:
    explicit TConvertBitmapDLG(QWidget* parent = nullptr);

    void FillPictureList();
    // Picks the entry shown under that text (as a click does).
    void PickPicture(const QString& shown);
    // "Neues Bild konvertieren ...": asks for the picture file, then for its
    // name, then converts.
    void NewPictureClick();
    // Converts the picture file into the user's picture folder under the name
    // answered (".r16" added when missing), asking before it replaces a
    // picture of that name. False, with a message, when nothing was written.
    bool ConvertPictureAs(const QString& pictureFile, const QString& answer);

    std::string path;  // the user's picture folder, with its separator
    std::vector<TPictureEntry> pictures;
    const TImage* picture = nullptr;  // from the texture cache
    std::string PictureName;

    QListWidget* PictureList = nullptr;
    QLabel* PictureBox = nullptr;
    QPushButton* ConvertBtn = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

  private:
    void ShowPicture();
};

// Shows the picture assignment dialog; the picture name chosen (file name
// only), or nothing when the user cancelled or picked none.
std::optional<std::string> ChoosePicture(QWidget* parent);

// Reads a picture file of any format the windows understand into bitmap;
// false when it cannot be read.
bool ReadPictureFile(const QString& fileName, struct TRGBBitmap& bitmap);
