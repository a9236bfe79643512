// The main window's import commands: outlines into the active plan and older
// module files into catalogues.
#include <QDir>
#include <QFileDialog>

#include "Main.h"
#include "UFileFilter.h"
#include "UMessageBoxes.h"
#include "UModules.h"
#include "UPlanEditForm.h"
#include "UQTP123mdlImporter.h"
#include "UQtLanguage.h"
#include "USettings.h"
#include "UTransAssi.h"

namespace {

const char* const kOutlineFilter = "DXF-Filter|*.dxf|3DS-Filter|*.3ds";
const char* const kModuleFilter = "LOXEL 2/3 Modules|*.mdl";

QStringList ChooseFiles(QWidget* parent, const std::string& titleKey, const char* titleDefault,
                        const std::string& filterKey, const char* filterDefault, QFileDialog::FileMode mode) {
    const QString title = QString::fromStdString(TranslateDef(titleKey, titleDefault));
    const QString folder = QString::fromStdString(GetDataFolder(dfRoot, false));
    QDir().mkpath(folder);
    QFileDialog dialog(parent, title, folder,
                       QString::fromStdString(FileDialogFilter(TranslateDef(filterKey, filterDefault))));
    dialog.setObjectName(QStringLiteral("ImportDialog"));
    dialog.setFileMode(mode);
    PrepareFileDialog(dialog, title);
    if (dialog.exec() != QDialog::Accepted) {
        return {};
    }
    return dialog.selectedFiles();
}

}  // namespace

void THauptfenster::ImportContour() {
    TPlanEditForm* form = ActivePlan();
    if (form == nullptr) {
        return;
    }
    const QStringList files = ChooseFiles(this, "[ImportContourTitle]", "Umrisse importieren",
                                          "[OutlineFilter]", kOutlineFilter, QFileDialog::ExistingFile);
    if (files.isEmpty()) {
        return;
    }
    form->ImportContour(files.first());
    GiveKeysToPlan(form);
}

void THauptfenster::ConvertModules() {
    const QStringList files =
        ChooseFiles(this, "[ConvertModulesTitle]", "Module konvertieren", "[ConvertModulesFilter]",
                    kModuleFilter, QFileDialog::ExistingFiles);
    if (files.isEmpty()) {
        return;
    }
    std::vector<std::string> names;
    for (const QString& file : files) {
        names.push_back(file.toStdString());
    }
    const std::vector<std::string> written = ConvertModuleFiles(names);
    if (written.empty()) {
        return;
    }
    // The new catalogues are offered at once, not only after a restart.
    ScanModuleFolder(GetDataFolder(dfModules, false));
    std::string list;
    for (const std::string& file : written) {
        list += "\n" + file;
    }
    ShowInformation(TranslateDef("[ModulesConverted]", "Konvertierte Module:") + list);
}
