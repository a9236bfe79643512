/*
 * Runs two commands: exporting the module list as web pages and printing catalogues in page-mode
 * previews. Both find a catalogue by name through FindCatalogue, which wraps GetModule and gives
 * null when a catalogue cannot be found.
 */
#include "UCatalogueTools.h"

#include <QApplication>
#include <QWidget>

#include "PrintPreview.h"
#include "UCataloguePrint.h"
#include "UMessageBoxes.h"
#include "UModuleListExporter.h"
#include "UModules.h"
#include "USettings.h"
#include "UTransAssi.h"

namespace {

TElement* FindCatalogue(const std::string& name) {
    TElement* root = nullptr;
    return GetModule(name, root) ? root : nullptr;
}

}  // namespace

void ExportModuleListWithMessages(QWidget*, const std::string& fileNameField) {
    // An empty folder means the field gave no usable folder; the user is warned and nothing is
    // written.
    const std::string folder = ModuleListFolder(fileNameField, GetDataFolder(dfRoot, false));
    if (folder.empty()) {
        ShowWarning(
            TranslateDef("[ModuleListNoFolder]",
                         "Bitte einen Dateinamen mit Ordner angeben, z. B. /home/ich/Web/ModulListe.htm"));
        return;
    }
    std::vector<TModuleListEntry> entries;
    // The entries follow ModuleCatalogue's order, and FindCatalogue is handed to the exporter to
    // look up each catalogue's contents.
    for (int i = 0; i < ModuleCatalogue.Count(); ++i) {
        const TModuleInfo& info = *ModuleCatalogue.Objects(i);
        entries.push_back({info.name, info.manufacturer, info.gauge, info.filename});
    }
    TModuleListExporter exporter = TModuleListExporter::FromProgramFolder(GetProgramFolder());
    std::string error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool written = exporter.Export(folder, entries, FindCatalogue, error);
    // The wait cursor is restored before either message box appears.
    QApplication::restoreOverrideCursor();
    if (written) {
        ShowInformation(TranslateDef("[ModuleListWritten]", "Die Modulliste wurde geschrieben nach ") +
                        folder);
    } else {
        ShowWarning(TranslateDef("[Export failed]", "Export fehlgeschlagen") + ": " + error);
    }
}

void PrintCataloguesWithPreview(QWidget* parent, const std::vector<std::string>& catalogues) {
    if (catalogues.empty()) {
        ShowInformation(
            TranslateDef("[NoCatalogueToPrint]", "Es ist kein Modul aktiviert, das gedruckt werden könnte."));
        return;
    }
    const TInventoryPrintSettings settings = ReadInventoryPrintSettings();
    for (const std::string& name : catalogues) {
        const TElement* catalogue = FindCatalogue(name);
        // Names that GetModule cannot resolve are skipped without a message.
        if (catalogue == nullptr) {
            continue;
        }
        const TCataloguePrint print(catalogue, settings);
        TPrintLayout layout;
        // The callbacks capture print by reference. That is sound only because the modal exec
        // below returns before print leaves scope at the end of this iteration.
        layout.SetPageMode(
            [&print](double, double) { return print.PageCount(); },
            [&print](TCanvas& canvas, double w, int page, double h) { print.PrintPage(canvas, w, page, h); });
        layout.Info = {"Modulkatalog", "Tarvik Software"};
        // No plan drawer is passed; the page-mode callbacks do all the drawing.
        TPreviewForm preview(layout, nullptr, parent);
        preview.Title = TCataloguePrint::JobTitle(name);
        preview.exec();
    }
}
