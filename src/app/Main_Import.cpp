// The main window's import commands: outlines into the active plan and older
// module files into catalogues.
#include <QDir>
#include <QFileDialog>

#include "Main.h"
#include "UFileFilter.h"
#include "ULoxelLog.h"
#include "UMessageBoxes.h"
#include "UModules.h"
#include "UPlanEditForm.h"
#include "UQTP123mdlImporter.h"
#include "UQtLanguage.h"
#include "USettings.h"
#include "UTransAssi.h"
#include "UXtpImport.h"

namespace {

const char* const kOutlineFilter = "DXF-Filter|*.dxf|3DS-Filter|*.3ds";
const char* const kModuleFilter = "LOXEL 2/3 Modules|*.mdl";
const char* const kTrackLibraryFilter = "Gleisbibliotheken|*.xtp";
// Each filter is a pipe-separated list of description and pattern pairs; ChooseFiles turns it into
// a Qt filter through FileDialogFilter, and callers pass it through TranslateDef first so a
// translation can replace it.
const char* const kConvertibleFilter = "Alle konvertierbaren Dateien|*.mdl;*.xtp";

// Runs a modal file dialog that opens in the root data folder and returns the chosen paths, or an
// empty list when the dialog is not accepted, which every caller treats as "do nothing".
QStringList ChooseFiles(QWidget* parent, const std::string& titleKey, const char* titleDefault,
                        const std::string& pipeFilter, QFileDialog::FileMode mode) {
    const QString title = QString::fromStdString(TranslateDef(titleKey, titleDefault));
    const QString folder = QString::fromStdString(GetDataFolder(dfRoot, false));
    // The folder is created first so the dialog can open there on a fresh install; the result of
    // mkpath is not checked.
    QDir().mkpath(folder);
    QFileDialog dialog(parent, title, folder, QString::fromStdString(FileDialogFilter(pipeFilter)));
    dialog.setObjectName(QStringLiteral("ImportDialog"));
    dialog.setFileMode(mode);
    PrepareFileDialog(dialog, title);
    if (dialog.exec() != QDialog::Accepted) {
        return {};
    }
    return dialog.selectedFiles();
}

}  // namespace

// Without an active plan this returns at once, before any dialog is shown.
void THauptfenster::ImportContour() {
    TPlanEditForm* form = ActivePlan();
    if (form == nullptr) {
        return;
    }
    const QStringList files =
        ChooseFiles(this, "[ImportContourTitle]", "Umrisse importieren",
                    TranslateDef("[OutlineFilter]", kOutlineFilter), QFileDialog::ExistingFile);
    if (files.isEmpty()) {
        return;
    }
    // Only the first path is used; ExistingFile mode lets the user pick just one file anyway.
    form->ImportContour(files.first());
    GiveKeysToPlan(form);
}

// Sorts the selection by extension, converts each .xtp file on its own and all other files in one
// batch, then gathers every written catalogue path for the rescan and the summary.
void THauptfenster::ConvertModules() {
    // Older module files and the track libraries of the free layout CAD
    // program both become catalogues; one dialog offers both kinds.
    const std::string filter = TranslateDef("[ConvertibleFilter]", kConvertibleFilter) + "|" +
                               TranslateDef("[ConvertModulesFilter]", kModuleFilter) + "|" +
                               TranslateDef("[TrackLibraryFilter]", kTrackLibraryFilter);
    const QStringList files =
        ChooseFiles(this, "[ConvertModulesTitle]", "Module konvertieren", filter, QFileDialog::ExistingFiles);
    if (files.isEmpty()) {
        return;
    }
    std::vector<std::string> moduleFiles;
    std::vector<std::string> written;
    for (const QString& file : files) {
        // The match ignores case, so ".XTP" takes this path too; every other file, whatever its
        // extension, goes into the module batch.
        if (file.endsWith(QStringLiteral(".xtp"), Qt::CaseInsensitive)) {
            ConvertTrackLibrary(file.toStdString(), written);
        } else {
            moduleFiles.push_back(file.toStdString());
        }
    }
    if (!moduleFiles.empty()) {
        const std::vector<std::string> converted = ConvertModuleFiles(moduleFiles);
        written.insert(written.end(), converted.begin(), converted.end());
    }
    // When nothing was written there is no rescan and no summary; any failures have already been
    // reported to the user.
    if (written.empty()) {
        return;
    }
    // The new catalogues are offered at once, not only after a restart.
    ScanModuleFolder(GetDataFolder(dfModules, false));
    // A newline before each path puts the heading and every file on lines of their own.
    std::string list;
    for (const std::string& file : written) {
        list += "\n" + file;
    }
    ShowInformation(TranslateDef("[ModulesConverted]", "Konvertierte Module:") + list);
}

// Appends the paths of the catalogues it writes to the written list. An unreadable file is logged,
// a warning is shown, and nothing is appended.
void THauptfenster::ConvertTrackLibrary(const std::string& file, std::vector<std::string>& written) {
    const TXtpImportResult result = ImportXtpFile(file, GetDataFolder(dfModules, false));
    if (!result.read) {
        AppLog.Add("Track library not converted: " + result.error);
        ShowWarning(TranslateDef("[ModuleNotConverted]", "Das Modul konnte nicht konvertiert werden:") +
                    "\n" + result.error);
        return;
    }
    // Pieces the library describes too loosely are left out; the log names
    // each with its line, the summary says how many were converted.
    for (const std::string& line : result.messages) {
        AppLog.Add(file + ": " + line);
    }
    AppLog.Add(file + ": " + std::to_string(result.written.size()) + " catalogues, " +
                   std::to_string(result.piecesRead) + " pieces and " + std::to_string(result.routes) +
                   " routes converted; skipped: " + result.skipped,
               TLogKind::Note);
    for (const TXtpCatalogueWritten& catalogue : result.written) {
        written.push_back(catalogue.file);
    }
    // The failed flag can be set even when some catalogues were written; those are already in the
    // written list, so they are still rescanned and listed.
    if (result.failed) {
        ShowWarning(TranslateDef("[ModuleNotConverted]", "Das Modul konnte nicht konvertiert werden:") +
                    "\n" + file + "\n" + TranslateDef("[SeeLog]", "Einzelheiten stehen im Protokoll."));
    } else if (result.written.empty()) {
        ShowInformation(TranslateDef("[NoTrackInLibrary]", "Die Datei enthält keine Gleisstücke:") + "\n" +
                        file);
    }
}
