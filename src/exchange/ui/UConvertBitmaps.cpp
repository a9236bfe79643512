/*
 * Hands out texture pictures for elements. A modal dialog lists the pictures of the user's picture
 * folder and of the program's own folder, and it previews the one picked. It can also convert a
 * new picture file into the user's folder, after asking for the file and then for a name. The
 * picked entry's file name ends up in PictureName, which ChoosePicture returns once the dialog is
 * accepted. ReadPictureFile turns any picture Qt can read into a plain 24-bit RGB bitmap for the
 * non-BMP conversion path.
 */
#include "UConvertBitmaps.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>

#include "UBitmapReader.h"
#include "ULoxelLog.h"
#include "UMessageBoxes.h"
#include "USettings.h"
#include "UTextures.h"
#include "UTransAssi.h"
#include "UTransAssiWindow.h"

namespace {

// Edge length of the square preview, used both for the label's fixed size and for the pixmap drawn
// into it.
constexpr int kPreviewSide = 256;

QString ToQt(const std::string& text) {
    return QString::fromStdString(text);
}

// The texture as it is seen: its raster lies in memory as RGB555 rows, top
// first.
QPixmap PixmapOf(const TImage& image) {
    // The canvas is always 256 by 256 and the image is drawn unscaled at its top-left corner, so a
    // larger texture shows only its top-left part and a smaller one sits on white.
    QPixmap canvas(kPreviewSide, kPreviewSide);
    canvas.fill(Qt::white);
    if (image.width > 0 && image.height > 0 && image.Bits() != nullptr) {
        // The QImage only views the texture's buffer with its own row stride (scanWidth) and does
        // not copy it, so it is drawn at once while the texture is still alive.
        const QImage view(image.Bits(), image.width, image.height, image.scanWidth, QImage::Format_RGB555);
        QPainter painter(&canvas);
        painter.drawImage(0, 0, view);
    }
    return canvas;
}

}  // namespace

bool ReadPictureFile(const QString& fileName, TRGBBitmap& bitmap) {
    QImageReader reader(fileName);
    // The reader refuses pictures beyond this before decoding them.
    reader.setAllocationLimit(256);
    const QImage read = reader.read();
    // A picture that decodes but is wider or taller than kMaxBitmapSide is refused like an
    // unreadable one, with the same log line.
    if (read.isNull() || read.width() > kMaxBitmapSide || read.height() > kMaxBitmapSide) {
        AppLog.Add("Picture invalid (" + reader.errorString().toStdString() +
                   ") : " + fileName.toStdString());
        return false;
    }
    // Converting to RGB32 gives every row as 32-bit QRgb values, whatever the source format was,
    // so the loop below can read them uniformly.
    const QImage rgb = read.convertToFormat(QImage::Format_RGB32);
    bitmap.width = rgb.width();
    bitmap.height = rgb.height();
    bitmap.pixels.resize(static_cast<std::size_t>(bitmap.width) * static_cast<std::size_t>(bitmap.height));
    for (int y = 0; y < bitmap.height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < bitmap.width; ++x) {
            // Pixels are stored row by row, top row first, at index y * width + x; the mask drops
            // the alpha byte of QRgb (0xAARRGGBB) and keeps red, green and blue.
            bitmap.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(bitmap.width) +
                          static_cast<std::size_t>(x)] = line[x] & 0xFFFFFFu;
        }
    }
    return true;
}

TConvertBitmapDLG::TConvertBitmapDLG(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ConvertBitmapDLG"));
    setWindowTitle(QStringLiteral("Bitmap zuweisen"));
    PictureList = new QListWidget(this);
    PictureList->setObjectName(QStringLiteral("PictureList"));
    PictureBox = new QLabel(this);
    PictureBox->setObjectName(QStringLiteral("PictureBox"));
    PictureBox->setFixedSize(kPreviewSide, kPreviewSide);
    // An empty 0 by 0 image yields the plain white square until a picture is picked.
    PictureBox->setPixmap(PixmapOf(TImage(TFormat::BGR555, 0, 0)));
    ConvertBtn = new QPushButton(QStringLiteral("Neues Bild konvertieren ..."), this);
    ConvertBtn->setObjectName(QStringLiteral("ConvertBtn"));
    ConvertBtn->setAutoDefault(false);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Abbrechen"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setAutoDefault(false);

    auto* right = new QVBoxLayout;
    right->addWidget(PictureBox);
    right->addWidget(ConvertBtn);
    right->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    right->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(PictureList, 1);
    layout->addLayout(right);

    // The user's picture folder is created if missing; a failure is swallowed through ec, and the
    // list is then filled from whatever exists.
    path = GetDataFolder(dfPictures, false);
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    FillPictureList();

    // Picking is tied to the shown text, not the row, so PickPicture finds the entry by matching
    // that text.
    connect(PictureList, &QListWidget::currentTextChanged, this, &TConvertBitmapDLG::PickPicture);
    connect(ConvertBtn, &QPushButton::clicked, this, &TConvertBitmapDLG::NewPictureClick);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // Runs last, once every child widget exists and carries its object name.
    TranslateWidget(this);
}

void TConvertBitmapDLG::FillPictureList() {
    // Signals are blocked so clearing and refilling the list do not fire currentTextChanged and
    // re-pick a picture mid-fill.
    PictureList->blockSignals(true);
    PictureList->clear();
    pictures = ListPictures(path, GetDataFolder(dfPictures, true));
    for (const TPictureEntry& entry : pictures) {
        PictureList->addItem(ToQt(entry.shown));
    }
    // After every refill no row is current; picture and PictureName keep whatever was picked
    // before.
    PictureList->setCurrentRow(-1);
    PictureList->blockSignals(false);
}

void TConvertBitmapDLG::PickPicture(const QString& shown) {
    const std::string wanted = shown.toStdString();
    for (const TPictureEntry& entry : pictures) {
        if (entry.shown == wanted) {
            // Only the file name is kept, without folder, for both the texture lookup and the
            // dialog's result.
            PictureName = std::filesystem::path(entry.file).filename().string();
            picture = LoadTexture(PictureName);
            ShowPicture();
            return;
        }
    }
}

void TConvertBitmapDLG::ShowPicture() {
    if (picture != nullptr) {
        PictureBox->setPixmap(PixmapOf(*picture));
    } else {
        PictureBox->setPixmap(PixmapOf(TImage(TFormat::BGR555, 0, 0)));
    }
}

void TConvertBitmapDLG::NewPictureClick() {
    const QString file = QFileDialog::getOpenFileName(
        this, ToQt(TranslateDef("[ChoosePictureCaption]", "Bild wählen")), QString(),
        ToQt(TranslateDef("[PictureFilter]", "Bilder (*.bmp *.png *.jpg *.jpeg);;Bitmaps (*.bmp)")));
    // An empty name means the file dialog was cancelled.
    if (file.isEmpty()) {
        return;
    }
    bool ok = false;
    const QString answer =
        QInputDialog::getText(this, ToQt(TranslateDef("[EnterR16NameCaption]", "Bild Namen bestätigen")),
                              ToQt(TranslateDef("[EnterR16NamePrompt]", "Geben Sie den neuen Namen an:")),
                              QLineEdit::Normal, ToQt(ProposedTextureName(file.toStdString())), &ok);
    // Cancelling the name prompt stops here; an empty but confirmed name is passed on and rejected
    // by ConvertPictureAs.
    if (!ok) {
        return;
    }
    ConvertPictureAs(file, answer);
}

bool TConvertBitmapDLG::ConvertPictureAs(const QString& pictureFile, const QString& answer) {
    const std::string name = TextureFileNameOf(answer.trimmed().toStdString());
    // An empty result is taken as an invalid name and reported.
    if (name.empty()) {
        ShowWarning(TranslateDef("[R16NameInvalid]", "Bitte geben Sie einen Namen ohne Ordner an."));
        return false;
    }
    // path already ends with its separator, so plain concatenation gives the full file name.
    const std::string target = path + name;
    std::error_code ec;
    // If the existence check itself fails, ec is set and the file counts as missing, so no
    // overwrite question is asked.
    if (std::filesystem::exists(target, ec) &&
        !ConfirmYesNo(name + " : " +
                      TranslateDef("[r16exists]",
                                   "Dieser Name existiert bereits. Überschreiben ? (überschriebene "
                                   "Bilder werden erst nach einem Neustart von LOXEL verfügbar !)"))) {
        return false;
    }
    const std::string source = pictureFile.toStdString();
    bool converted = false;
    // Files with a .bmp suffix, in any letter case, go through the bitmap converter; other formats
    // are first decoded by ReadPictureFile and converted only if that succeeded.
    if (QFileInfo(pictureFile).suffix().compare(QStringLiteral("bmp"), Qt::CaseInsensitive) == 0) {
        converted = ConvertBitmapToTexture(source, target);
    } else {
        TRGBBitmap bitmap;
        converted = ReadPictureFile(pictureFile, bitmap) && ConvertPictureToTexture(bitmap, target, source);
    }
    if (!converted) {
        ShowWarning(TranslateDef("[PictureNotConverted]", "Das Bild konnte nicht umgewandelt werden:") + " " +
                    source);
        return false;
    }
    // The list is refilled so a newly written picture shows up at once; this also clears the
    // current row.
    FillPictureList();
    return true;
}

std::optional<std::string> ChoosePicture(QWidget* parent) {
    TConvertBitmapDLG dialog(parent);
    // A dialog accepted without any pick still yields nothing, the same as Cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.PictureName.empty()) {
        return std::nullopt;
    }
    return dialog.PictureName;
}
