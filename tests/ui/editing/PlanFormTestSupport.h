#pragma once

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include "UModules.h"
#include "URegisterElements.h"
#include "USettings.h"

// The plan window tests work on the installation the build tree holds: the
// shipped catalogues in bin/Modules and the sample plans in bin/Pläne.

// Starts the module library on the build tree's catalogues and ends it.
class TShippedCatalogues {
  public:
    TShippedCatalogues() {
        SetProgramFolderOverride(LOXEL_BIN_DIR);
        InitModuleLibrary();
        RegisterElementClasses();
        LoadModuleCatalogue();
    }
    ~TShippedCatalogues() {
        ClearModuleLibrary();
        SetProgramFolderOverride("");
    }
    TShippedCatalogues(const TShippedCatalogues&) = delete;
    TShippedCatalogues& operator=(const TShippedCatalogues&) = delete;
};

inline QString ShippedPlan(const QString& name) {
    return QString::fromUtf8(LOXEL_BIN_DIR) + QStringLiteral("/Pläne/") + name;
}

// A copy of a shipped plan in dir: plans of the installation are never
// saved in place, so the tests edit copies.
inline QString CopyOfShippedPlan(const QTemporaryDir& dir, const QString& name) {
    const QString copy = dir.filePath(name);
    QFile::remove(copy);
    QFile::copy(ShippedPlan(name), copy);
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    return copy;
}

// Pixels of the image that are not the background colour.
inline int CountNonBackgroundPixels(const QImage& image, QRgb background = qRgb(255, 255, 255)) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            count += (line[x] & 0xFFFFFF) != (background & 0xFFFFFF) ? 1 : 0;
        }
    }
    return count;
}

// Answers the next file dialog: with a file name it is chosen, without one
// the dialog is cancelled. Scheduled before the call that opens the dialog.
inline void AnswerNextFileDialog(const QString& fileName) {
    QTimer::singleShot(0, [fileName] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return;
        }
        if (fileName.isEmpty()) {
            dialog->reject();
        } else {
            dialog->selectFile(fileName);
            // QFileDialog hides its accept; the dialog's own one runs through the base.
            static_cast<QDialog*>(dialog)->accept();
        }
    });
}
