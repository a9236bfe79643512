#pragma once

#include <string>
#include <string_view>
#include <vector>

// What the module selection dialog knows and does, without a widget: the
// manufacturer and gauge filters, the two check lists (every catalogue entry
// that passes the filters, and the preferred modules) and the list of chosen
// module names, which is the dialog's result. The dialog shows this state and
// forwards the user's actions here.
//
// Names are compared without regard to case, as the catalogue compares them:
// a plan that names "roco geoline" has the catalogue's "Roco geoLine" checked.

// The two check lists of the dialog.
enum class TModuleCheckList {
    All,        // page "Alle": the filtered catalogue
    Preferred,  // page "Bevorzugte": the preferred modules
};

// The pages of the dialog.
enum class TModuleSelectPage {
    All,
    Preferred,
    ExportText,  // "Modulliste", only with the developer switch
};

struct TModuleCheckItem {
    std::string name;
    bool checked = false;
};

class TModuleSelection {
  public:
    // The default target of the module list export on page "Modulliste".
    static constexpr const char* kDefaultExportFileName = "c:\\ModuleBrowser\\ModulListe.htm";

    // Takes the manufacturers, gauges and preferred modules of the module
    // library as they are now. Nothing is selected in either filter, so the
    // whole catalogue is listed, and nothing is chosen yet.
    TModuleSelection();

    // ---- Pages ----

    // The dialog is about to show: decides which pages are visible and which
    // one is active, then refreshes. The preferred page opens first when
    // there are preferred modules; without any it is hidden.
    void Activate(bool developerSwitch);
    // For a caller that edits the preferred modules themselves: the preferred
    // page must never show.
    void HidePreferredPage();
    void ChangePage(TModuleSelectPage page);
    TModuleSelectPage ActivePage() const { return activePage; }
    bool PreferredPageVisible() const { return preferredPageVisible; }
    bool ExportPageVisible() const { return exportPageVisible; }

    // ---- Filters ----

    // "*" followed by the catalogue's manufacturers, or gauges.
    const std::vector<std::string>& ManufacturerItems() const { return manufacturerItems; }
    const std::vector<std::string>& GaugeItems() const { return gaugeItems; }
    // Index of the selected item; -1 when none is selected.
    int ManufacturerIndex() const { return manufacturerIndex; }
    int GaugeIndex() const { return gaugeIndex; }
    // Selects an item (-1: none) and refreshes. Out-of-range indexes select
    // nothing.
    void SelectManufacturer(int index);
    void SelectGauge(int index);
    // Quick choice after a key in the filter's edit field: when exactly one
    // item begins with the typed text (without regard to case), it is
    // selected and the lists refreshed. Returns whether that happened.
    bool QuickChooseManufacturer(std::string_view typed);
    bool QuickChooseGauge(std::string_view typed);

    // ---- Check lists and the chosen modules ----

    // Replaces the chosen modules and refreshes.
    void SetActiveModules(const std::vector<std::string>& names);
    const std::vector<std::string>& ActivatedList() const { return activated; }

    // Rebuilds the catalogue list from the filters and sets every check mark
    // of both lists from the chosen modules.
    void RefreshLists();

    const std::vector<TModuleCheckItem>& Items(TModuleCheckList list) const;
    // Checking appends the item's name to the chosen modules; unchecking
    // removes the first entry of that name. Setting the state an item
    // already has, or an index out of range, changes nothing.
    void SetChecked(TModuleCheckList list, int index, bool checked);
    // Toggles the item, then acts as SetChecked.
    void DoubleClickItem(TModuleCheckList list, int index);
    // Removes that entry of the chosen modules and refreshes.
    void DoubleClickActivated(int index);

    // ---- Module list export page ----

    const std::string& ExportFileName() const { return exportFileName; }
    void SetExportFileName(const std::string& fileName) { exportFileName = fileName; }
    bool ExportAsHtml() const { return exportAsHtml; }
    // The file name's extension follows the format: ".html" or ".txt".
    void SetExportAsHtml(bool html);

    // Index of the only item that begins with typed (without regard to case),
    // or -1 when none or several do.
    static int UniquePrefixMatch(const std::vector<std::string>& items, std::string_view typed);
    // fileName with its extension replaced by (or, without one, extended by)
    // extension, which includes the dot. Both path separators are honoured,
    // since the default names a Windows folder.
    static std::string ReplaceExtension(const std::string& fileName, std::string_view extension);

  private:
    std::vector<TModuleCheckItem>& MutableItems(TModuleCheckList list);
    static int SelectableIndex(const std::vector<std::string>& items, int index);

    std::vector<std::string> manufacturerItems;
    std::vector<std::string> gaugeItems;
    int manufacturerIndex = -1;
    int gaugeIndex = -1;

    std::vector<TModuleCheckItem> allItems;
    std::vector<TModuleCheckItem> preferredItems;
    std::vector<std::string> activated;

    TModuleSelectPage activePage = TModuleSelectPage::All;
    bool preferredPageVisible = true;
    bool exportPageVisible = false;

    std::string exportFileName = kDefaultExportFileName;
    bool exportAsHtml = true;
};
