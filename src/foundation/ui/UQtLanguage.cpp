/*
 * Keeps Qt's own texts in the chosen language through one process-wide QTranslator.
 * ChosenLanguageCode reads the code from the language file, and InstallQtTranslations swaps the
 * installed catalogue for qtbase_<code> from Qt's translations folder. PrepareFileDialog makes a
 * file dialog Qt's own, so that catalogue also labels it.
 */
#include "UQtLanguage.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

#include "ULoxelLog.h"
#include "UTransAssi.h"

namespace {

// The catalogue installed now; replaced on every change of language.
std::unique_ptr<QTranslator>& InstalledCatalogue() {
    static std::unique_ptr<QTranslator> catalogue;
    return catalogue;
}

}  // namespace

std::string ChosenLanguageCode() {
    return TranslateDef("[LanguageCode]", "de");
}

bool InstallQtTranslations(const std::string& languageCode) {
    std::unique_ptr<QTranslator>& installed = InstalledCatalogue();
    // The old catalogue is removed before the new one loads, so a failed load leaves Qt's texts
    // English, not in the previous language.
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    if (languageCode.empty() || languageCode == "en") {
        return true;
    }
    auto catalogue = std::make_unique<QTranslator>();
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!catalogue->load(QStringLiteral("qtbase_") + QString::fromStdString(languageCode), folder)) {
        AppLog.Add("Qt's texts stay English: no catalogue qtbase_" + languageCode + " in " +
                   folder.toStdString());
        return false;
    }
    // Qt uses the translator while it is installed; the static holder keeps it alive until the
    // next call removes it.
    QCoreApplication::installTranslator(catalogue.get());
    installed = std::move(catalogue);
    return true;
}

void PrepareFileDialog(QFileDialog& dialog, const QString& title) {
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setWindowTitle(title);
}
