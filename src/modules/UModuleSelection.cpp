/*
 * Holds the module selection dialog's state as plain data: the filter lists with their selected
 * indexes, the two check lists and the ordered list of chosen names. Most actions change the
 * filters or the chosen names and then call RefreshLists. It rebuilds the catalogue list from the
 * filters and sets every check mark from the chosen names. SetChecked instead edits one mark and
 * the chosen names in place, so the chosen names stay the real result and the marks follow from
 * them.
 */
#include "UModuleSelection.h"

#include <algorithm>

#include "UModules.h"
#include "USortedStringList.h"

namespace {

// Placed first in each filter list; RefreshLists treats index 0 like -1 and filters nothing.
constexpr const char* kAnyItem = "*";

std::vector<std::string> AnyFollowedBy(const std::vector<std::string>& values) {
    std::vector<std::string> items{kAnyItem};
    items.insert(items.end(), values.begin(), values.end());
    return items;
}

std::vector<TModuleCheckItem> UncheckedItems(const std::vector<std::string>& names) {
    std::vector<TModuleCheckItem> items;
    items.reserve(names.size());
    for (const std::string& name : names) {
        items.push_back({name, false});
    }
    return items;
}

// The first item of that name. Each chosen name checks one item only: the
// catalogue list holds every name once, and a preferred list with a name
// twice would otherwise need two unchecks for one name.
TModuleCheckItem* FindItem(std::vector<TModuleCheckItem>& items, const std::string& name) {
    const auto it = std::find_if(items.begin(), items.end(), [&](const TModuleCheckItem& item) {
        return SameTextNoCase(item.name, name);
    });
    return it == items.end() ? nullptr : &*it;
}

}  // namespace

// The filter lists and preferred items are copied once, here; RefreshLists then lists the whole
// catalogue, since both indexes start at -1.
TModuleSelection::TModuleSelection()
    : manufacturerItems(AnyFollowedBy(GetManufacturers())),
      gaugeItems(AnyFollowedBy(GetGauges())),
      preferredItems(UncheckedItems(PreferredModules)) {
    RefreshLists();
}

// ------------------------------------------------------------------ pages

void TModuleSelection::Activate(bool developerSwitch) {
    exportPageVisible = developerSwitch;
    // The preferred page opens only when there are preferred modules and it has not been hidden;
    // otherwise the catalogue page opens and the preferred page is hidden, and nothing in this
    // class shows it again.
    if (!preferredItems.empty() && preferredPageVisible) {
        activePage = TModuleSelectPage::Preferred;
    } else {
        activePage = TModuleSelectPage::All;
        preferredPageVisible = false;
    }
    RefreshLists();
}

// Only the page state changes; the lists are not refreshed.
void TModuleSelection::HidePreferredPage() {
    preferredPageVisible = false;
    if (activePage == TModuleSelectPage::Preferred) {
        activePage = TModuleSelectPage::All;
    }
}

void TModuleSelection::ChangePage(TModuleSelectPage page) {
    activePage = page;
    RefreshLists();
}

// ------------------------------------------------------------------ filters

int TModuleSelection::SelectableIndex(const std::vector<std::string>& items, int index) {
    // Anything out of range, -1 included, becomes -1.
    return index >= 0 && index < static_cast<int>(items.size()) ? index : -1;
}

void TModuleSelection::SelectManufacturer(int index) {
    manufacturerIndex = SelectableIndex(manufacturerItems, index);
    RefreshLists();
}

void TModuleSelection::SelectGauge(int index) {
    gaugeIndex = SelectableIndex(gaugeItems, index);
    RefreshLists();
}

bool TModuleSelection::QuickChooseManufacturer(std::string_view typed) {
    const int match = UniquePrefixMatch(manufacturerItems, typed);
    if (match < 0) {
        return false;
    }
    SelectManufacturer(match);
    return true;
}

bool TModuleSelection::QuickChooseGauge(std::string_view typed) {
    const int match = UniquePrefixMatch(gaugeItems, typed);
    if (match < 0) {
        return false;
    }
    SelectGauge(match);
    return true;
}

int TModuleSelection::UniquePrefixMatch(const std::vector<std::string>& items, std::string_view typed) {
    // Case folding keeps the byte length of the letters it folds, so a
    // prefix of the folded item is the folded prefix of the item.
    const std::string prefix = FoldTextCase(typed);
    // Scans every item so that a second match can be seen: with "*", "Roco", "Rivarossi", typed
    // "r" matches two and gives -1, while "ro" gives 1. An empty typed text matches every item, so
    // it succeeds only for a list of one.
    int found = -1;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (FoldTextCase(items[i]).starts_with(prefix)) {
            if (found >= 0) {
                return -1;
            }
            found = static_cast<int>(i);
        }
    }
    return found;
}

// ------------------------------------------------------------------ check lists

void TModuleSelection::SetActiveModules(const std::vector<std::string>& names) {
    activated = names;
    RefreshLists();
}

void TModuleSelection::RefreshLists() {
    // Starts each time from a fresh copy of the whole catalogue, so filters never pile up across
    // calls.
    TModuleInfoList infos = GetModuleInfos();
    // The first item, "*", stands for every manufacturer or gauge.
    if (manufacturerIndex > 0) {
        FilterByManufacturer(manufacturerItems[static_cast<std::size_t>(manufacturerIndex)], infos);
    }
    if (gaugeIndex > 0) {
        FilterByGauge(gaugeItems[static_cast<std::size_t>(gaugeIndex)], infos);
    }
    // The catalogue list is rebuilt unchecked and the preferred marks are cleared, so the marks
    // depend only on activated.
    allItems.clear();
    for (int i = 0; i < infos.Count(); ++i) {
        allItems.push_back({infos.Strings(i), false});
    }
    for (TModuleCheckItem& item : preferredItems) {
        item.checked = false;
    }
    // A name chosen twice checks the same first item twice; a name missing from a list checks
    // nothing there.
    for (const std::string& name : activated) {
        if (TModuleCheckItem* item = FindItem(allItems, name)) {
            item->checked = true;
        }
        if (TModuleCheckItem* item = FindItem(preferredItems, name)) {
            item->checked = true;
        }
    }
}

const std::vector<TModuleCheckItem>& TModuleSelection::Items(TModuleCheckList list) const {
    return list == TModuleCheckList::All ? allItems : preferredItems;
}

std::vector<TModuleCheckItem>& TModuleSelection::MutableItems(TModuleCheckList list) {
    return list == TModuleCheckList::All ? allItems : preferredItems;
}

// No refresh follows, so an item of the same name in the other list keeps its old mark until
// RefreshLists runs.
void TModuleSelection::SetChecked(TModuleCheckList list, int index, bool checked) {
    std::vector<TModuleCheckItem>& items = MutableItems(list);
    if (index < 0 || index >= static_cast<int>(items.size())) {
        return;
    }
    TModuleCheckItem& item = items[static_cast<std::size_t>(index)];
    if (item.checked == checked) {
        return;
    }
    item.checked = checked;
    if (checked) {
        activated.push_back(item.name);
        return;
    }
    // Only the first match without regard to case is removed, one entry for the one item FindItem
    // would check.
    const auto first = std::find_if(activated.begin(), activated.end(),
                                    [&](const std::string& name) { return SameTextNoCase(name, item.name); });
    if (first != activated.end()) {
        activated.erase(first);
    }
}

void TModuleSelection::DoubleClickItem(TModuleCheckList list, int index) {
    const std::vector<TModuleCheckItem>& items = Items(list);
    if (index < 0 || index >= static_cast<int>(items.size())) {
        return;
    }
    // The range is checked here as well, because the toggle reads the item before SetChecked
    // checks the index.
    SetChecked(list, index, !items[static_cast<std::size_t>(index)].checked);
}

void TModuleSelection::DoubleClickActivated(int index) {
    if (index < 0 || index >= static_cast<int>(activated.size())) {
        return;
    }
    // Removing by position takes out one of several equal names; the refresh recomputes the marks,
    // so a name still chosen further on stays checked.
    activated.erase(activated.begin() + index);
    RefreshLists();
}

// ------------------------------------------------------------------ export page

void TModuleSelection::SetExportAsHtml(bool html) {
    exportAsHtml = html;
    // The default "c:\ModuleBrowser\ModulListe.htm" becomes "c:\ModuleBrowser\ModulListe.txt", and
    // switching back gives ".html", not ".htm".
    exportFileName = ReplaceExtension(exportFileName, html ? ".html" : ".txt");
}

std::string TModuleSelection::ReplaceExtension(const std::string& fileName, std::string_view extension) {
    const std::size_t separator = fileName.find_last_of("/\\");
    const std::size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
    const std::size_t dot = fileName.find_last_of('.');
    // Only a dot after the first character of the last path part counts: "a.b\file" and ".profile"
    // have no extension and get one appended, giving ".profile.txt".
    const bool hasExtension = dot != std::string::npos && dot > nameStart;
    return (hasExtension ? fileName.substr(0, dot) : fileName) + std::string(extension);
}
