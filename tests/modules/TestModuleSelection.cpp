/*
 * Tests the module selection model against a four-module catalogue: the filter lists, filtering by
 * manufacturer and gauge, check marks taken from the list of chosen modules, quick choice by typed
 * text, page visibility and export file names. The fixture refills the global catalogue and the
 * preferred list before each test, and each selection is built after that so it reads this
 * catalogue. Positions in an item list depend on the current filter, so tests find them with
 * IndexOf before calling SetChecked or DoubleClickItem. Names and Checked read a list in its
 * displayed order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UModuleSelection.h"
#include "UModules.h"

namespace {

using TNames = std::vector<std::string>;

// A small catalogue: three manufacturers, two of them beginning with "B", and
// three gauges; two of the modules are preferred.
class ModuleSelectionTest : public ::testing::Test {
  protected:
    // Clearing first means the catalogue holds exactly these four entries, whatever an earlier
    // test left behind.
    void SetUp() override {
        ClearModuleLibrary();
        AddModule("Alpha HO", "Alpha", "1:87 HO");
        AddModule("Alpha N", "Alpha", "1:160 N");
        AddModule("Beta HO", "Beta", "1:87 HO");
        AddModule("Bravo TT", "Bravo", "1:120 TT");
        // The preferred order is deliberately not alphabetical; the first test expects the
        // Preferred list in this given order.
        PreferredModules = {"Bravo TT", "Beta HO"};
    }
    // PreferredModules is not reset here, but SetUp assigns it again before the next test.
    void TearDown() override { ClearModuleLibrary(); }

    static void AddModule(const std::string& name, const std::string& manufacturer,
                          const std::string& gauge) {
        // No file is written for the path; these tests use only name, manufacturer and gauge.
        ModuleCatalogue.Add(name, new TModuleInfo(name, "/nowhere/" + name + ".arf", manufacturer, gauge));
    }

    // Keeps the list's own order, so comparing with a TNames checks both the contents and the
    // sorting.
    static TNames Names(const TModuleSelection& selection, TModuleCheckList list) {
        TNames names;
        for (const TModuleCheckItem& item : selection.Items(list)) {
            names.push_back(item.name);
        }
        return names;
    }

    // The result follows list order, not the order of choosing: choosing "beta ho" before "Alpha
    // N" still yields Alpha N first.
    static TNames Checked(const TModuleSelection& selection, TModuleCheckList list) {
        TNames names;
        for (const TModuleCheckItem& item : selection.Items(list)) {
            if (item.checked) {
                names.push_back(item.name);
            }
        }
        return names;
    }

    // ADD_FAILURE records a non-fatal failure, so the test goes on and the -1 shows up in a later
    // expectation.
    static int IndexOf(const TModuleSelection& selection, TModuleCheckList list, const std::string& name) {
        const auto& items = selection.Items(list);
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (items[i].name == name) {
                return static_cast<int>(i);
            }
        }
        ADD_FAILURE() << name << " is not listed";
        return -1;
    }
};

// Each filter list puts "*" first and then the distinct catalogue values sorted as text, so the
// gauges come out 1:120 TT, 1:160 N, 1:87 HO because '2' < '6' < '8'. Index -1 means no entry is
// selected yet.
TEST_F(ModuleSelectionTest, FiltersOfferAnyFirstThenTheCataloguesValuesWithNothingSelected) {
    const TModuleSelection selection;
    EXPECT_EQ(selection.ManufacturerItems(), (TNames{"*", "Alpha", "Beta", "Bravo"}));
    EXPECT_EQ(selection.GaugeItems(), (TNames{"*", "1:120 TT", "1:160 N", "1:87 HO"}));
    EXPECT_EQ(selection.ManufacturerIndex(), -1);
    EXPECT_EQ(selection.GaugeIndex(), -1);
    EXPECT_EQ(Names(selection, TModuleCheckList::Preferred), (TNames{"Bravo TT", "Beta HO"}));
}

// Index 0 is "*", which lets every module through, just like -1.
struct TFilterCase {
    int manufacturer;  // index into "*", Alpha, Beta, Bravo; -1 none
    int gauge;         // index into "*", 1:120 TT, 1:160 N, 1:87 HO; -1 none
    TNames listed;
};

class ModuleSelectionFilterTest : public ModuleSelectionTest,
                                  public ::testing::WithParamInterface<TFilterCase> {};

TEST_P(ModuleSelectionFilterTest, RefreshListsTheEntriesThatPassBothFiltersInNameOrder) {
    const TFilterCase& c = GetParam();
    TModuleSelection selection;
    selection.SelectManufacturer(c.manufacturer);
    selection.SelectGauge(c.gauge);
    EXPECT_EQ(Names(selection, TModuleCheckList::All), c.listed);
}

// Case {1, 3} is Alpha with 1:87 HO, leaving only Alpha HO. Case {3, 3} is Bravo with HO, which is
// empty because Bravo only makes TT. Index 7 is past the four entries and filters nothing, so all
// four modules stay listed.
INSTANTIATE_TEST_SUITE_P(
    Filters, ModuleSelectionFilterTest,
    ::testing::Values(TFilterCase{-1, -1, {"Alpha HO", "Alpha N", "Beta HO", "Bravo TT"}},
                      TFilterCase{0, 0, {"Alpha HO", "Alpha N", "Beta HO", "Bravo TT"}},
                      TFilterCase{1, -1, {"Alpha HO", "Alpha N"}}, TFilterCase{1, 3, {"Alpha HO"}},
                      TFilterCase{0, 3, {"Alpha HO", "Beta HO"}}, TFilterCase{3, 3, {}},
                      TFilterCase{7, -1, {"Alpha HO", "Alpha N", "Beta HO", "Bravo TT"}}));

// "beta ho" checks "Beta HO" because names are matched without regard to case. "Gone" is in no
// list but still counts as chosen. On the Preferred list only Beta HO is checked, since Alpha N is
// not preferred.
TEST_F(ModuleSelectionTest, RefreshChecksTheChosenModulesInBothListsWithoutRegardToCase) {
    TModuleSelection selection;
    selection.SetActiveModules({"beta ho", "Alpha N", "Gone"});
    EXPECT_EQ(Checked(selection, TModuleCheckList::All), (TNames{"Alpha N", "Beta HO"}));
    EXPECT_EQ(Checked(selection, TModuleCheckList::Preferred), (TNames{"Beta HO"}));
    // A module the filter hides, or one the catalogue lacks, stays chosen.
    selection.SelectManufacturer(1);
    EXPECT_EQ(Checked(selection, TModuleCheckList::All), (TNames{"Alpha N"}));
    // The chosen list keeps the spelling and order it was given, including entries the filter
    // hides.
    EXPECT_EQ(selection.ActivatedList(), (TNames{"beta ho", "Alpha N", "Gone"}));
}

// The duplicate "Beta HO" is accepted. Checking appends at the end, and unchecking Beta HO removes
// only its first occurrence, so the later one remains.
TEST_F(ModuleSelectionTest, CheckingAppendsInTheOrderChosenAndUncheckingRemovesTheFirstEntry) {
    TModuleSelection selection;
    selection.SetActiveModules({"Beta HO", "Alpha N", "Beta HO"});
    selection.SetChecked(TModuleCheckList::All, IndexOf(selection, TModuleCheckList::All, "Bravo TT"), true);
    selection.SetChecked(TModuleCheckList::All, IndexOf(selection, TModuleCheckList::All, "Alpha HO"), true);
    EXPECT_EQ(selection.ActivatedList(), (TNames{"Beta HO", "Alpha N", "Beta HO", "Bravo TT", "Alpha HO"}));

    selection.SetChecked(TModuleCheckList::All, IndexOf(selection, TModuleCheckList::All, "Beta HO"), false);
    EXPECT_EQ(selection.ActivatedList(), (TNames{"Alpha N", "Beta HO", "Bravo TT", "Alpha HO"}));

    // Setting the state an item already has is no second choice.
    selection.SetChecked(TModuleCheckList::All, IndexOf(selection, TModuleCheckList::All, "Alpha N"), true);
    // Index 99 is past the list and leaves the chosen list as it was.
    selection.SetChecked(TModuleCheckList::All, 99, true);
    EXPECT_EQ(selection.ActivatedList(), (TNames{"Alpha N", "Beta HO", "Bravo TT", "Alpha HO"}));
}

// The Preferred page's list shows the check set on page All. Unchecking it there empties the
// chosen list, and going back to page All shows the All list without the mark.
TEST_F(ModuleSelectionTest, UncheckingOnThePreferredPageUnchecksOnPageAllAfterThePageChange) {
    TModuleSelection selection;
    selection.Activate(false);
    selection.ChangePage(TModuleSelectPage::All);
    selection.SetChecked(TModuleCheckList::All, IndexOf(selection, TModuleCheckList::All, "Beta HO"), true);
    EXPECT_EQ(selection.ActivatedList(), (TNames{"Beta HO"}));

    selection.ChangePage(TModuleSelectPage::Preferred);
    ASSERT_EQ(Checked(selection, TModuleCheckList::Preferred), (TNames{"Beta HO"}));
    selection.SetChecked(TModuleCheckList::Preferred,
                         IndexOf(selection, TModuleCheckList::Preferred, "Beta HO"), false);
    EXPECT_TRUE(selection.ActivatedList().empty());

    selection.ChangePage(TModuleSelectPage::All);
    EXPECT_TRUE(Checked(selection, TModuleCheckList::All).empty());
}

// The index of Bravo TT is reused for the second double click; it stays valid because the filter
// does not change in between.
TEST_F(ModuleSelectionTest, DoubleClickTogglesAnItemAndRemovesAChosenEntry) {
    TModuleSelection selection;
    const int bravo = IndexOf(selection, TModuleCheckList::All, "Bravo TT");
    selection.DoubleClickItem(TModuleCheckList::All, bravo);
    selection.DoubleClickItem(TModuleCheckList::Preferred,
                              IndexOf(selection, TModuleCheckList::Preferred, "Beta HO"));
    EXPECT_EQ(selection.ActivatedList(), (TNames{"Bravo TT", "Beta HO"}));
    selection.DoubleClickItem(TModuleCheckList::All, bravo);
    EXPECT_EQ(selection.ActivatedList(), (TNames{"Beta HO"}));

    // In the list of chosen modules a double click removes the entry and the
    // refresh takes its check mark away.
    selection.SetActiveModules({"Alpha HO", "Beta HO"});
    // Index 1 refers to the chosen list, here "Beta HO", not to a catalogue list. Removing it also
    // clears its check in the Preferred list.
    selection.DoubleClickActivated(1);
    EXPECT_EQ(selection.ActivatedList(), (TNames{"Alpha HO"}));
    EXPECT_EQ(Checked(selection, TModuleCheckList::All), (TNames{"Alpha HO"}));
    EXPECT_TRUE(Checked(selection, TModuleCheckList::Preferred).empty());
    // Position 5 is past the end of the one-entry chosen list, so nothing is removed.
    selection.DoubleClickActivated(5);
    EXPECT_EQ(selection.ActivatedList(), (TNames{"Alpha HO"}));
}

struct TQuickCase {
    const char* typed;
    int expectedIndex;  // -1: nothing selected, the list unchanged
};

class ModuleSelectionQuickChoiceTest : public ModuleSelectionTest,
                                       public ::testing::WithParamInterface<TQuickCase> {};

// The index counts "*" as entry 0. "b" fails because Beta and Bravo both begin with it. "be" picks
// Beta (2) and "BR" picks Bravo (3), ignoring case. "" matches every entry and fails, and
// "Alphabet" is longer than any name and matches none. When the choice fails, all four modules
// stay listed.
TEST_P(ModuleSelectionQuickChoiceTest, SelectsOnlyWhenExactlyOneManufacturerBeginsWithTheText) {
    const TQuickCase& c = GetParam();
    TModuleSelection selection;
    EXPECT_EQ(selection.QuickChooseManufacturer(c.typed), c.expectedIndex >= 0);
    EXPECT_EQ(selection.ManufacturerIndex(), c.expectedIndex);
    if (c.expectedIndex < 0) {
        EXPECT_EQ(Names(selection, TModuleCheckList::All).size(), 4u);
    }
}

INSTANTIATE_TEST_SUITE_P(Typed, ModuleSelectionQuickChoiceTest,
                         ::testing::Values(TQuickCase{"b", -1}, TQuickCase{"be", 2}, TQuickCase{"BR", 3},
                                           TQuickCase{"alpha", 1}, TQuickCase{"*", 0}, TQuickCase{"", -1},
                                           TQuickCase{"Alphabet", -1}, TQuickCase{"x", -1}));

// A successful choice refreshes the All list at once. The failed "b" keeps the earlier index 2.
TEST_F(ModuleSelectionTest, QuickChoiceRefreshesTheListAndAFailedOneKeepsTheSelection) {
    TModuleSelection selection;
    ASSERT_TRUE(selection.QuickChooseManufacturer("be"));
    EXPECT_EQ(Names(selection, TModuleCheckList::All), (TNames{"Beta HO"}));
    EXPECT_FALSE(selection.QuickChooseManufacturer("b"));
    EXPECT_EQ(selection.ManufacturerIndex(), 2);

    // Gauges: "1:1" begins two labels, "1:8" only one.
    EXPECT_FALSE(selection.QuickChooseGauge("1:1"));
    // "1:8" begins only "1:87 HO", entry 3. Together with Beta this lists Beta HO, and switching
    // the manufacturer to Alpha then lists Alpha HO.
    ASSERT_TRUE(selection.QuickChooseGauge("1:8"));
    EXPECT_EQ(selection.GaugeIndex(), 3);
    EXPECT_EQ(Names(selection, TModuleCheckList::All), (TNames{"Beta HO"}));
    ASSERT_TRUE(selection.QuickChooseManufacturer("al"));
    EXPECT_EQ(Names(selection, TModuleCheckList::All), (TNames{"Alpha HO"}));
}

// With preferred modules present and the page not hidden, Activate(false) opens the Preferred page
// and hides the export page. The second block hides the Preferred page and calls Activate(true),
// which opens page All with the export page shown. With no preferred modules, the page is hidden
// and page All lists all four modules.
TEST_F(ModuleSelectionTest, PreferredPageOpensFirstOnlyWhenPreferredModulesExist) {
    {
        TModuleSelection selection;
        selection.Activate(false);
        EXPECT_EQ(selection.ActivePage(), TModuleSelectPage::Preferred);
        EXPECT_TRUE(selection.PreferredPageVisible());
        EXPECT_FALSE(selection.ExportPageVisible());
    }
    {
        // The options dialog edits the preferred modules: the page never shows.
        TModuleSelection selection;
        selection.HidePreferredPage();
        selection.Activate(true);
        EXPECT_EQ(selection.ActivePage(), TModuleSelectPage::All);
        EXPECT_FALSE(selection.PreferredPageVisible());
        EXPECT_TRUE(selection.ExportPageVisible());
    }
    PreferredModules.clear();
    TModuleSelection selection;
    selection.Activate(false);
    EXPECT_EQ(selection.ActivePage(), TModuleSelectPage::All);
    EXPECT_FALSE(selection.PreferredPageVisible());
    EXPECT_EQ(Names(selection, TModuleCheckList::All).size(), 4u);
}

// The default name ends in .htm. Turning HTML off gives .txt, and turning it on again gives .html,
// not the earlier .htm.
TEST_F(ModuleSelectionTest, ExportFormatSetsTheFileNamesExtension) {
    TModuleSelection selection;
    EXPECT_EQ(selection.ExportFileName(), "c:\\ModuleBrowser\\ModulListe.htm");
    EXPECT_TRUE(selection.ExportAsHtml());
    selection.SetExportAsHtml(false);
    EXPECT_EQ(selection.ExportFileName(), "c:\\ModuleBrowser\\ModulListe.txt");
    selection.SetExportAsHtml(true);
    EXPECT_EQ(selection.ExportFileName(), "c:\\ModuleBrowser\\ModulListe.html");

    // Only a dot in the last path component counts, with either separator, so "a.b" or "x.y" in a
    // folder name is kept. In "list.tar.htm" only ".htm" is replaced, and an empty name becomes
    // just the extension.
    EXPECT_EQ(TModuleSelection::ReplaceExtension("/home/a.b/list", ".txt"), "/home/a.b/list.txt");
    EXPECT_EQ(TModuleSelection::ReplaceExtension("c:\\x.y\\list", ".txt"), "c:\\x.y\\list.txt");
    EXPECT_EQ(TModuleSelection::ReplaceExtension("list.tar.htm", ".txt"), "list.tar.txt");
    EXPECT_EQ(TModuleSelection::ReplaceExtension("", ".txt"), ".txt");
}

}  // namespace
