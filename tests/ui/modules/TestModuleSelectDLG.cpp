// The module selection dialog on the shipped catalogues of the build tree,
// driven with clicks and keys, and a plan window choosing its modules through
// it.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "UElements.h"
#include "UModuleSelectDLG.h"
#include "UPlanEditForm.h"
#include "UPlanEditor.h"
#include "UQuickPickStrip.h"
#include "UTransAssi.h"
#include "editing/PlanFormTestSupport.h"

namespace {

using TNames = std::vector<std::string>;

// These names must match shipped catalogue entries exactly, since ItemNamed matches with
// Qt::MatchExactly.
const QString kRoco = QStringLiteral("Roco geoLine");
const QString kKato = QStringLiteral("Kato Unitrack (N)");
const QString kPiko = QStringLiteral("Piko A track");

// Runs act on the module selection dialog once it is open modally. act must
// close the dialog.
void WhenModuleDialogOpens(std::function<void(TSelectModuleDLG*)> act) {
    // The dialog is opened modally, so the code that opens it blocks; this timer fires from the
    // dialog's own event loop every 10 ms until the dialog is there. The timer has no parent; if
    // no dialog of this type ever opens, it keeps running.
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        // activeModalWidget yields the topmost modal window; qobject_cast gives null for any other
        // type, so other modal windows are waited past.
        if (auto* dialog = qobject_cast<TSelectModuleDLG*>(QApplication::activeModalWidget())) {
            // Stopped before act runs, so the events act sends cannot fire the timer again and
            // call act a second time; deleteLater removes it once control is back in the event
            // loop.
            poll->stop();
            poll->deleteLater();
            act(dialog);
        }
    });
    poll->start();
}

// Null when no item has the name; of several items with that name the first one is taken.
QListWidgetItem* ItemNamed(QListWidget* list, const QString& name) {
    const QList<QListWidgetItem*> found = list->findItems(name, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}

// A double click on the item's text, well away from its check box.
void DoubleClickItem(QListWidget* list, const QString& name) {
    QListWidgetItem* item = ItemNamed(list, name);
    QVERIFY2(item != nullptr, qPrintable(name));
    // Scrolled first so the item's rectangle lies inside the viewport; a click on a hidden row
    // would go to another position.
    list->scrollToItem(item);
    // The sequence a user's double click produces: the view only takes the
    // double click for the item its first press went to.
    const QPoint centre = list->visualItemRect(item).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, centre);
}

// Makes the item current with a click and toggles its check box with the
// space bar, as a keyboard user does.
void ToggleWithSpace(QListWidget* list, const QString& name) {
    QListWidgetItem* item = ItemNamed(list, name);
    QVERIFY2(item != nullptr, qPrintable(name));
    list->scrollToItem(item);
    // The click makes the item current; the space bar then toggles the check box of the current
    // item.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    QTest::keyClick(list, Qt::Key_Space);
}

QStringList Texts(const QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) {
        texts << list->item(i)->text();
    }
    return texts;
}

QStringList CheckedTexts(const QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->checkState() == Qt::Checked) {
            texts << list->item(i)->text();
        }
    }
    return texts;
}

// Types over the filter's text; the keys go where the keyboard focus is, as
// a user's keys do.
void TypeInto(QComboBox* box, const QString& text) {
    // The text is selected first so the typed keys replace the former filter text: typing "pe"
    // after "p" leaves "pe", not "ppe".
    box->setFocus();
    box->lineEdit()->selectAll();
    QWidget* focus = QApplication::focusWidget();
    // An editable combo box may hand its focus to its line edit, so either one may take the keys.
    QVERIFY(focus == box || focus == box->lineEdit());
    QTest::keyClicks(focus, text);
}

// The module names the plan's quick pick strip offers pieces of.
std::set<std::string> ModulesOfQuickPick(const TPlanEditor& logic) {
    // A set, so a module with many pieces counts once; pieces without a parent module are left
    // out.
    std::set<std::string> modules;
    for (const TElement* piece : logic.QuickPickElements()) {
        if (piece->parent != nullptr) {
            modules.insert(piece->parent->GetAttributeValue("name"));
        }
    }
    return modules;
}

}  // namespace

class TestModuleSelectDLG : public QObject {
    Q_OBJECT

  private:
    // Created once for the whole test case; the tests compare list sizes against
    // ModuleCatalogue.Count().
    std::unique_ptr<TShippedCatalogues> catalogues;
    std::unique_ptr<TLocalRegistry> registry;
    TLocalRegistry* previousRegistry = nullptr;

  private slots:
    void initTestCase() { catalogues = std::make_unique<TShippedCatalogues>(); }
    void cleanupTestCase() { catalogues.reset(); }

    // Every test starts without stored placement and without preferred
    // modules (a test sets them where it needs them).
    void init() {
        // LocalRegistry is global; each test gets an empty registry, so a placement stored by one
        // test cannot move the next test's dialog.
        previousRegistry = LocalRegistry;
        registry = std::make_unique<TLocalRegistry>();
        LocalRegistry = registry.get();
        PreferredModules.clear();
        SetDevSwitch(false);
    }
    void cleanup() {
        // The old pointer is put back before the test's registry is destroyed, so the global never
        // points at a freed registry.
        LocalRegistry = previousRegistry;
        registry.reset();
        PreferredModules.clear();
        SetDevSwitch(false);
    }

    // Checks the start state on a catalogue with no preferred modules, then checks two modules,
    // one with the mouse and one with the keyboard.
    void CheckingTwoCataloguesAndOkReturnsThemInTheOrderChosen() {
        bool startedOnAllWithoutPreferred = false;
        QStringList shownAfterChecking;
        // Runs while ChooseModulesWithDialog below is blocked in the dialog; results are copied
        // out here because the dialog is gone once the call returns.
        WhenModuleDialogOpens([&](TSelectModuleDLG* dialog) {
            // Tab 1 is the preferred page and tab 2 the module list page; both must be hidden and
            // the list must hold every catalogue.
            startedOnAllWithoutPreferred = dialog->PageControl->currentWidget() == dialog->AllTab &&
                                           !dialog->PageControl->isTabVisible(1) &&
                                           !dialog->PageControl->isTabVisible(2) &&
                                           dialog->CheckListBox1->count() == ModuleCatalogue.Count();
            DoubleClickItem(dialog->CheckListBox1, kRoco);
            ToggleWithSpace(dialog->CheckListBox1, kKato);
            shownAfterChecking = Texts(dialog->ActivatedList);
            QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
        });
        // The poll is set up before this call because the call blocks until the dialog closes.
        const auto chosen = ChooseModulesWithDialog(nullptr, {});
        QVERIFY(startedOnAllWithoutPreferred);
        QCOMPARE(shownAfterChecking, QStringList({kRoco, kKato}));
        QVERIFY(chosen.has_value());
        // The result follows the order of checking, Roco then Kato, and not the list order.
        QCOMPARE(*chosen, TNames({kRoco.toStdString(), kKato.toStdString()}));
    }

    // The names given to the dialog are shown checked; cancelling must discard the extra check on
    // Piko.
    void CancelReturnsNothingAndTheGivenNamesAreShownChecked() {
        QStringList checked;
        QStringList activated;
        WhenModuleDialogOpens([&](TSelectModuleDLG* dialog) {
            checked = CheckedTexts(dialog->CheckListBox1);
            activated = Texts(dialog->ActivatedList);
            DoubleClickItem(dialog->CheckListBox1, kPiko);
            QTest::mouseClick(dialog->CancelBtn, Qt::LeftButton);
        });
        const auto chosen = ChooseModulesWithDialog(nullptr, {kRoco.toStdString(), kKato.toStdString()});
        QVERIFY(!chosen.has_value());
        // The check list is sorted by name, so Kato comes before Roco; the overview keeps the
        // given order.
        QCOMPARE(checked, QStringList({kKato, kRoco}));  // in the list's (name) order
        QCOMPARE(activated, QStringList({kRoco, kKato}));
    }

    // Shown without exec, so the test drives the dialog directly and closes it itself.
    void FiltersNarrowTheListAndTypingChoosesOnlyAnUnambiguousEntry() {
        TSelectModuleDLG dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // Neither filter has a current item at first, so the combo boxes show their placeholder
        // text; item 0, "*", stands for no filter.
        QCOMPARE(dialog.Manufacturer->currentText(), QStringLiteral("Hersteller"));
        QCOMPARE(dialog.Gauge->currentText(), QStringLiteral("Massstab"));
        QCOMPARE(dialog.Manufacturer->currentIndex(), -1);
        QCOMPARE(dialog.Manufacturer->itemText(0), QStringLiteral("*"));
        const int all = dialog.CheckListBox1->count();
        QCOMPARE(all, ModuleCatalogue.Count());

        // "P" begins Peco and Piko: nothing happens.
        TypeInto(dialog.Manufacturer, QStringLiteral("p"));
        QCOMPARE(dialog.Manufacturer->currentIndex(), -1);
        QCOMPARE(dialog.CheckListBox1->count(), all);
        TypeInto(dialog.Manufacturer, QStringLiteral("pe"));
        QCOMPARE(dialog.Manufacturer->currentText(), QStringLiteral("Peco"));
        QCOMPARE(Texts(dialog.CheckListBox1),
                 QStringList({QStringLiteral("Peco Setrack (HO/OO, code 100)"),
                              QStringLiteral("Peco Setrack (N, code 80)"),
                              QStringLiteral("Peco Streamline (HO/OO, code 100)")}));

        TypeInto(dialog.Gauge, QStringLiteral("1:1"));  // 1:120 TT and 1:160 N
        QCOMPARE(dialog.Gauge->currentIndex(), -1);
        TypeInto(dialog.Gauge, QStringLiteral("1:8"));
        QCOMPARE(dialog.Gauge->currentText(), QStringLiteral("1:87 HO"));
        QCOMPARE(Texts(dialog.CheckListBox1),
                 QStringList({QStringLiteral("Peco Setrack (HO/OO, code 100)"),
                              QStringLiteral("Peco Streamline (HO/OO, code 100)")}));

        // Choosing "*" from the list lifts the manufacturer filter.
        dialog.Manufacturer->setCurrentIndex(0);
        QCOMPARE(dialog.CheckListBox1->count(), 9);  // the HO catalogues
        dialog.reject();
    }

    // With preferred modules set, the dialog opens on the preferred page, and its checks must
    // agree with the full list after a page change.
    void PreferredPageOpensFirstAndBothPagesAgreeAfterAPageChange() {
        PreferredModules = {kPiko.toStdString(), kRoco.toStdString()};
        TSelectModuleDLG dialog;
        dialog.SetActiveModules({kRoco.toStdString()});
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.PageControl->currentWidget(), dialog.PrefTab);
        QCOMPARE(Texts(dialog.PrefModulesCLB), QStringList({kPiko, kRoco}));
        QCOMPARE(CheckedTexts(dialog.PrefModulesCLB), QStringList({kRoco}));

        // Double clicking the checked Roco unchecks it, so the overview empties and the full list,
        // reached by clicking its tab, shows no check either.
        DoubleClickItem(dialog.PrefModulesCLB, kRoco);
        QVERIFY(Texts(dialog.ActivatedList).isEmpty());
        QTabBar* tabs = dialog.PageControl->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
        QCOMPARE(dialog.PageControl->currentWidget(), dialog.AllTab);
        QVERIFY(CheckedTexts(dialog.CheckListBox1).isEmpty());

        // The options dialog edits the preferred modules itself.
        TSelectModuleDLG options;
        // Hidden before the dialog is shown, so it opens on the page of all catalogues.
        options.HidePreferredPage();
        options.show();
        QVERIFY(QTest::qWaitForWindowExposed(&options));
        QVERIFY(!options.PageControl->isTabVisible(1));
        QCOMPARE(options.PageControl->currentWidget(), options.AllTab);
        dialog.reject();
        options.reject();
    }

    // Removing an entry from the overview must also uncheck it in the full list and drop it from
    // ActivatedNames.
    void DoubleClickInTheOverviewRemovesTheEntry() {
        TSelectModuleDLG dialog;
        dialog.SetActiveModules({kRoco.toStdString(), kPiko.toStdString()});
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        DoubleClickItem(dialog.ActivatedList, kRoco);
        QCOMPARE(Texts(dialog.ActivatedList), QStringList({kPiko}));
        QCOMPARE(CheckedTexts(dialog.CheckListBox1), QStringList({kPiko}));
        QCOMPARE(dialog.ActivatedNames(), TNames({kPiko.toStdString()}));
        dialog.reject();
    }

    void ModuleListPageShowsOnlyInDeveloperModeWithItsExportSwitchedOff() {
        {
            TSelectModuleDLG dialog;
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            QVERIFY(!dialog.PageControl->isTabVisible(2));
            dialog.reject();
        }
        SetDevSwitch(true);
        TSelectModuleDLG dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(dialog.PageControl->isTabVisible(2));
        // Nothing has been chosen for the export yet, so the start button is disabled.
        QVERIFY(!dialog.GoBtn->isEnabled());
        dialog.PageControl->setCurrentWidget(dialog.ExportTextTab);
        QCOMPARE(dialog.FileNameEdit->text(), QStringLiteral("c:\\ModuleBrowser\\ModulListe.htm"));
        QVERIFY(dialog.HTMLCBX->isChecked());
        // The click goes near the left edge, on the check box's indicator. Unchecking gives the
        // ".txt" name; checking again gives ".html", not the first ".htm".
        QTest::mouseClick(dialog.HTMLCBX, Qt::LeftButton, {}, QPoint(5, dialog.HTMLCBX->height() / 2));
        QCOMPARE(dialog.FileNameEdit->text(), QStringLiteral("c:\\ModuleBrowser\\ModulListe.txt"));
        QTest::mouseClick(dialog.HTMLCBX, Qt::LeftButton, {}, QPoint(5, dialog.HTMLCBX->height() / 2));
        QCOMPARE(dialog.FileNameEdit->text(), QStringLiteral("c:\\ModuleBrowser\\ModulListe.html"));
        dialog.reject();
    }

    void PlaceAndSizeAreStoredOnClosingAndRestored() {
        {
            TSelectModuleDLG dialog;
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            dialog.move(40, 30);
            dialog.resize(510, 430);
            // Escape closes the dialog; closing is when place and size are stored.
            QTest::keyClick(&dialog, Qt::Key_Escape);
            QVERIFY(!dialog.isVisible());
        }
        // The default of -1 tells a missing key apart from a stored value.
        QCOMPARE(LocalRegistry->GetIntValueDef("ModuleSelectDLG.Left", -1), 40);
        QCOMPARE(LocalRegistry->GetIntValueDef("ModuleSelectDLG.Top", -1), 30);
        QCOMPARE(LocalRegistry->GetIntValueDef("ModuleSelectDLG.Width", -1), 510);
        QCOMPARE(LocalRegistry->GetIntValueDef("ModuleSelectDLG.Height", -1), 430);

        TSelectModuleDLG again;
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QCOMPARE(again.pos(), QPoint(40, 30));
        QCOMPARE(again.size(), QSize(510, 430));
        again.reject();

        // A place no screen shows any more is not taken.
        LocalRegistry->SetIntValue("ModuleSelectDLG.Left", -90000);
        TSelectModuleDLG lost;
        lost.show();
        QVERIFY(QTest::qWaitForWindowExposed(&lost));
        QVERIFY(lost.pos().x() > -1000);
        lost.reject();
    }

    // A plan window that calls the real dialog through its chooseModules hook and builds its quick
    // pick strip from the catalogues chosen there.
    void PlanWindowTakesTheChosenCataloguesIntoItsQuickPickStrip() {
        TPlanEditShared shared;
        // The form does not open the dialog itself; it asks this hook, passing the plan's active
        // module names.
        shared.chooseModules = [](const TNames& active) { return ChooseModulesWithDialog(nullptr, active); };
        TPlanEditForm form(shared);
        form.resize(900, 700);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.Logic().QuickPickElements().empty());

        WhenModuleDialogOpens([](TSelectModuleDLG* dialog) {
            DoubleClickItem(dialog->CheckListBox1, kKato);
            DoubleClickItem(dialog->CheckListBox1, kRoco);
            QTest::mouseClick(dialog->OKBtn, Qt::LeftButton);
        });
        // Blocks in the modal dialog until the poll set up above has clicked OK.
        form.ModuleSelection();
        // The plan takes the modules in the order they were checked: Kato first, then Roco.
        QCOMPARE(form.Logic().ActiveModuleNames(), TNames({kKato.toStdString(), kRoco.toStdString()}));
        QCOMPARE(ModulesOfQuickPick(form.Logic()),
                 std::set<std::string>({kKato.toStdString(), kRoco.toStdString()}));
        // Found by object name; it must be shown and hold at least one visible cell once modules
        // are active.
        auto* strip = form.findChild<TQuickPickStrip*>(QStringLiteral("QuickPickStrip"));
        QVERIFY(strip != nullptr && strip->isVisible());
        QVERIFY(strip->VisibleCells() > 0);

        // The next selection starts from the plan's modules; cancelling keeps them.
        QStringList offered;
        // The overview is read before Kato is removed, so it shows what the plan passed in; Cancel
        // then throws the removal away and the quick pick strip keeps both modules.
        WhenModuleDialogOpens([&offered](TSelectModuleDLG* dialog) {
            offered = Texts(dialog->ActivatedList);
            DoubleClickItem(dialog->ActivatedList, kKato);
            QTest::mouseClick(dialog->CancelBtn, Qt::LeftButton);
        });
        form.ModuleSelection();
        QCOMPARE(offered, QStringList({kKato, kRoco}));
        QCOMPARE(ModulesOfQuickPick(form.Logic()),
                 std::set<std::string>({kKato.toStdString(), kRoco.toStdString()}));
    }
};

QTEST_MAIN(TestModuleSelectDLG)
#include "TestModuleSelectDLG.moc"
