// The plan window's "Inventar" page on the shipped oval: typing owned counts
// and prices into the grid and reading the totals, and the load, save and
// export commands of its buttons.

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "TestFiles.h"
#include "UInventoryPage.h"
#include "UPlanEditForm.h"
#include "UPlanEditor.h"
#include "UQtMessageBoxes.h"
#include "UTransAssi.h"
#include "editing/PlanFormTestSupport.h"

namespace {

const QString kOval = QStringLiteral("Einsteiger-Oval.arf");
// Index of the inventory page in the form's PageControl tabs.
constexpr int kInventoryTab = 2;
// The oval's pieces, sorted: 55200 (12), 55201 (5), 55211 (12), 55219 (4),
// 55220 (3), 55221 (1).
constexpr int kOvalPieceKinds = 6;

}  // namespace

class TestInventoryPage : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<TShippedCatalogues> catalogues;
    TQtMessageBoxHandler messageBoxes;
    QTemporaryDir dir;

    // The form is owned here, and the other members point into it. They stay null when loading or
    // finding the page fails, so each test checks them before use.
    struct TOpenPlan {
        std::unique_ptr<TPlanEditForm> form;
        QTableWidget* grid = nullptr;
        QLabel* value = nullptr;
        QLabel* missing = nullptr;
        TInventoryPage* page = nullptr;
    };

    // The oval in a plan window, showing the inventory page.
    TOpenPlan OpenOvalInventory() {
        // Each early return leaves the widget pointers null.
        TOpenPlan plan;
        plan.form = std::make_unique<TPlanEditForm>(TPlanEditShared{});
        plan.form->resize(1100, 700);
        plan.form->show();
        if (!QTest::qWaitForWindowExposed(plan.form.get()) ||
            !plan.form->Load(CopyOfShippedPlan(dir, kOval))) {
            return plan;
        }
        auto* pages = plan.form->findChild<QTabWidget*>(QStringLiteral("PageControl"));
        // A missing PageControl or a disabled inventory tab stops the lookup.
        if (pages == nullptr || !pages->isTabEnabled(kInventoryTab)) {
            return plan;
        }
        pages->setCurrentIndex(kInventoryTab);
        plan.grid = plan.form->findChild<QTableWidget*>(QStringLiteral("InventoryGrid"));
        plan.value = plan.form->findChild<QLabel*>(QStringLiteral("ValueLBL"));
        plan.missing = plan.form->findChild<QLabel*>(QStringLiteral("MissValueLBL"));
        plan.page = plan.form->findChild<TInventoryPage*>(QStringLiteral("InventoryPage"));
        return plan;
    }

    // Types text into a cell's editor as a user does and confirms with Enter.
    static void TypeInto(QTableWidget* grid, int row, int column, const QString& text) {
        grid->setCurrentCell(row, column);
        // F2 opens the cell's editor.
        QTest::keyClick(grid, Qt::Key_F2);
        // Editors of earlier cells linger hidden until deleted; the open one
        // is the visible one.
        QLineEdit* editor = nullptr;
        for (QLineEdit* candidate : grid->findChildren<QLineEdit*>()) {
            if (candidate->isVisible())
                editor = candidate;
        }
        QVERIFY(editor != nullptr);
        // The old cell text is selected so that the typed text replaces it.
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        // The view commits the typed text in a queued call.
        QCoreApplication::processEvents();
        // Deferred deletion is run so that editors closed here are removed before the next call
        // searches for the visible one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static QString Cell(QTableWidget* grid, int row, int column) {
        // A missing item reads as an empty string.
        return grid->item(row, column) != nullptr ? grid->item(row, column)->text() : QString();
    }

    static bool IsRed(QLabel* label) {
        // Red is taken from the label palette's WindowText colour.
        return label->palette().color(QPalette::WindowText) == QColor(Qt::red);
    }

  private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        catalogues = std::make_unique<TShippedCatalogues>();
        SetMessageBoxHandler(&messageBoxes);
    }
    void cleanupTestCase() {
        SetMessageBoxHandler(nullptr);
        catalogues.reset();
    }
    // The scripted message box answers and the default locale are reset after every test, because
    // one test switches the locale to German.
    void cleanup() {
        TQtMessageBoxHandler::ClearScript();
        QLocale::setDefault(QLocale::c());
    }

    void ListsThePlansPiecesWithZeroTotals() {
        TOpenPlan plan = OpenOvalInventory();
        QVERIFY(plan.grid != nullptr && plan.value != nullptr && plan.missing != nullptr);
        QCOMPARE(plan.grid->rowCount(), kOvalPieceKinds);
        QCOMPARE(Cell(plan.grid, 0, 0), QStringLiteral("Piko A track"));
        QCOMPARE(Cell(plan.grid, 0, 1), QStringLiteral("55200"));
        // Row 0 is 55200: 12 needed in column 4, and owned 0 minus 12 needed gives -12 in column
        // 5.
        QCOMPARE(Cell(plan.grid, 0, 4), QStringLiteral("12"));
        QCOMPARE(Cell(plan.grid, 0, 5), QStringLiteral("-12"));
        QCOMPARE(plan.grid->horizontalHeaderItem(3)->text(), QStringLiteral("Vorhanden"));
        QCOMPARE(plan.value->text(), QStringLiteral("0.00"));
        QCOMPARE(plan.missing->text(), QStringLiteral("0.00"));
        QVERIFY(!IsRed(plan.missing));
        // Only the owned count and the price can be chosen and typed.
        QVERIFY(plan.grid->item(0, 3)->flags() & Qt::ItemIsEditable);
        QVERIFY(!(plan.grid->item(0, 4)->flags() & Qt::ItemIsEditable));
        // The current column starts at 3, the owned count.
        QCOMPARE(plan.grid->currentColumn(), 3);
    }

    void TypedCountsAndPricesGiveTheTotals() {
        // A German keyboard's decimal comma is taken in prices.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        TOpenPlan plan = OpenOvalInventory();
        QVERIFY(plan.grid != nullptr);
        TypeInto(plan.grid, 0, 3, QStringLiteral("10"));
        TypeInto(plan.grid, 0, 6, QStringLiteral("1,5"));
        // Owning 10 of 12 gives -2. At 1.50 each, the value is 10 × 1.50 = 15.00, and the missing
        // value in column 7 and the label is 2 × 1.50 = 3.00. Prices are shown with a point even
        // under the German locale.
        QCOMPARE(Cell(plan.grid, 0, 5), QStringLiteral("-2"));
        QCOMPARE(Cell(plan.grid, 0, 6), QStringLiteral("1.50"));
        QCOMPARE(Cell(plan.grid, 0, 7), QStringLiteral("3.00"));
        QCOMPARE(plan.value->text(), QStringLiteral("15.00"));
        QCOMPARE(plan.missing->text(), QStringLiteral("3.00"));
        QVERIFY(IsRed(plan.missing));
        // Three prices that binary floating point does not hold exactly:
        // 5 x 0.1 + 4 x 0.2 + 3 x 0.7 missing is 3.40.
        TypeInto(plan.grid, 1, 6, QStringLiteral("0.1"));
        TypeInto(plan.grid, 3, 6, QStringLiteral("0,2"));
        TypeInto(plan.grid, 4, 6, QStringLiteral("0.7"));
        // 3.00 + 5 × 0.1 + 4 × 0.2 + 3 × 0.7 = 3.00 + 0.50 + 0.80 + 2.10 = 6.40.
        QCOMPARE(plan.missing->text(), QStringLiteral("6.40"));
        // A price that does not read leaves the price as it was.
        TypeInto(plan.grid, 0, 6, QStringLiteral("zwei"));
        QCOMPARE(Cell(plan.grid, 0, 6), QStringLiteral("1.50"));
        // Owning all makes the missing value black again.
        TypeInto(plan.grid, 0, 3, QStringLiteral("12"));
        TypeInto(plan.grid, 1, 3, QStringLiteral("5"));
        TypeInto(plan.grid, 3, 3, QStringLiteral("4"));
        TypeInto(plan.grid, 4, 3, QStringLiteral("3"));
        QCOMPARE(plan.missing->text(), QStringLiteral("0.00"));
        QVERIFY(!IsRed(plan.missing));
        // 12 × 1.50 + 5 × 0.1 + 4 × 0.2 + 3 × 0.7 = 18.00 + 3.40 = 21.40. Rows 2 and 5 have no
        // price, so their shortfall adds nothing.
        QCOMPARE(plan.value->text(), QStringLiteral("21.40"));
    }

    void SavedInventoryLoadsIntoAnotherWindow() {
        TOpenPlan first = OpenOvalInventory();
        QVERIFY(first.page != nullptr);
        // Row 2 is 55211, with 12 needed: owning 7 at 2.25 gives a value of 15.75 and a missing
        // value of 5 × 2.25 = 11.25.
        TypeInto(first.grid, 2, 3, QStringLiteral("7"));
        TypeInto(first.grid, 2, 6, QStringLiteral("2.25"));
        const QString file = dir.filePath(QStringLiteral("mine.inv"));
        first.page->askSaveFileName = [&file](const QString&, const QString&, const QString& filter,
                                              const QString& suffix) {
            // The file name is returned only for the inventory filter with suffix "inv"; any other
            // request gets an empty name.
            return filter.contains(QStringLiteral("*.inv")) && suffix == QStringLiteral("inv") ? file
                                                                                               : QString();
        };
        QTest::mouseClick(first.form->findChild<QToolButton*>(QStringLiteral("SaveInvBTN")), Qt::LeftButton);
        // The file holds a header line followed by module, article number, count and price, each
        // ending in CRLF. Only row 2, the one typed into, appears.
        QCOMPARE(QString::fromStdString(ReadFileBytes(file.toStdString())),
                 QStringLiteral("LOXEL for Windows 3.xx Inventory File\r\nPiko A track\r\n55211\r\n7\r\n"
                                " 2.25000000000000E+0000\r\n"));

        TOpenPlan second = OpenOvalInventory();
        QVERIFY(second.page != nullptr);
        second.page->askOpenFileName = [&file](const QString&, const QString&, const QString&,
                                               const QString&) { return file; };
        QTest::mouseClick(second.form->findChild<QToolButton*>(QStringLiteral("OpenInvBTN")), Qt::LeftButton);
        QCOMPARE(Cell(second.grid, 2, 3), QStringLiteral("7"));
        QCOMPARE(Cell(second.grid, 2, 6), QStringLiteral("2.25"));
        QCOMPARE(second.value->text(), QStringLiteral("15.75"));
        QCOMPARE(second.missing->text(), QStringLiteral("11.25"));
    }

    void AFileThatIsNoInventoryIsRefusedAndTheListStays() {
        TOpenPlan plan = OpenOvalInventory();
        QVERIFY(plan.page != nullptr);
        TypeInto(plan.grid, 0, 3, QStringLiteral("3"));
        const QString file = dir.filePath(QStringLiteral("plan.inv"));
        WriteFileBytes(file.toStdString(), "<Plan>\r</Plan>\r");
        plan.page->askOpenFileName = [&file](const QString&, const QString&, const QString&, const QString&) {
            return file;
        };
        // One Ok is queued to answer the error box; TakeAnsweredRequests then returns the boxes
        // that were shown.
        TQtMessageBoxHandler::QueueAnswer(TMessageBoxAnswer::Ok);
        QTest::mouseClick(plan.form->findChild<QToolButton*>(QStringLiteral("OpenInvBTN")), Qt::LeftButton);
        const auto shown = TQtMessageBoxHandler::TakeAnsweredRequests();
        QCOMPARE(shown.size(), std::size_t{1});
        QCOMPARE(QString::fromStdString(shown[0].text), QStringLiteral("Ungültige Inventardatei"));
        // The owned count typed before the failed load is still there.
        QCOMPARE(Cell(plan.grid, 0, 3), QStringLiteral("3"));
    }

    void ExportWritesTheListWithOrWithoutPrices() {
        TOpenPlan plan = OpenOvalInventory();
        QVERIFY(plan.page != nullptr);
        // Row 5 is 55221, with 1 needed: owning 1 gives a difference of 0.
        TypeInto(plan.grid, 5, 3, QStringLiteral("1"));
        const QString file = dir.filePath(QStringLiteral("list.txt"));
        plan.page->askSaveFileName = [&file](const QString&, const QString&, const QString&,
                                             const QString& suffix) {
            return suffix == QStringLiteral("txt") ? file : QString();
        };
        plan.form->findChild<QCheckBox*>(QStringLiteral("ExpPriceCBX"))->setChecked(false);
        QTest::mouseClick(plan.form->findChild<QToolButton*>(QStringLiteral("ExportBTN")), Qt::LeftButton);
        const std::string text = ReadFileBytes(file.toStdString());
        // rfind with position 0 checks that the text starts with the column header. The piece
        // lines follow after a blank line.
        QVERIFY(text.rfind("Modul\tElement\tVorhanden\tBen\xF6tigt\tDifferenz\tArtikelnummer", 0) == 0);
        QVERIFY(text.find("\r\n\r\nPiko A track\t55200\t0\t12\t-12\t55200\t") != std::string::npos);
        QVERIFY(text.find("Piko A track\t55221\t1\t1\t0\t55221\t") != std::string::npos);
    }

    // The page's code texts have their text in every language file.
    void EveryCodeTextHasItsTranslation_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("English") << QStringLiteral("English.Linfo");
        QTest::newRow("French") << QStringLiteral("Français.Linfo");
    }
    void EveryCodeTextHasItsTranslation() {
        QFETCH(QString, file);
        TTranslator language;
        // The language files are read from LOXEL_BIN_DIR.
        language.LoadLanguage(QString::fromUtf8(LOXEL_BIN_DIR).toStdString() + "/" + file.toStdString());
        QStringList missing;
        std::vector<std::string> keys = {"[InventoryUnknownPiece]",
                                         "[LoadInventoryTitle]",
                                         "[SaveInventoryTitle]",
                                         "[ExportInventoryTitle]",
                                         "[InventarFilter]",
                                         "[TextFileFilter]",
                                         "[Illegal Inventory File]",
                                         "[Inventory Unreadable]",
                                         "[Inventory Not Saved]",
                                         "[Export failed]",
                                         "[Inventory]",
                                         "[InventoryFor]"};
        // One caption key per grid column: [PECol0] up to [PECol{kColumns-1}].
        for (int column = 0; column < TInventoryGrid::kColumns; ++column) {
            keys.push_back("[PECol" + std::to_string(column) + "]");
        }
        for (const std::string& key : keys) {
            // With an empty default, TranslateDef returns empty for a key the file lacks.
            if (language.TranslateDef(key, "").empty())
                missing << QString::fromStdString(key);
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char(' '))));
        // The filters keep the patterns the dialogs need.
        QVERIFY(QString::fromStdString(language.TranslateDef("[InventarFilter]", ""))
                    .endsWith(QStringLiteral("|*.inv")));
        QVERIFY(QString::fromStdString(language.TranslateDef("[TextFileFilter]", ""))
                    .endsWith(QStringLiteral("|*.txt")));
    }

    // "Drucken..." opens the preview in page mode on the plan's list: the
    // caption names the plan, there is no scale, and the six pieces of the
    // oval fit one page.
    void PrintShowsTheListInThePreview() {
        TOpenPlan plan = OpenOvalInventory();
        QVERIFY(plan.page != nullptr);
        QString caption;
        QString pages;
        bool scaleShown = true;
        // The preview is modal and blocks inside the click below. This zero-delay timer fires
        // inside its event loop, reads the caption, the page suffix and the scale field, and
        // closes it. If another modal widget is active, the timer leaves the values as they are,
        // and the checks below then fail.
        QTimer::singleShot(0, [&] {
            QWidget* preview = QApplication::activeModalWidget();
            if (preview == nullptr || preview->objectName() != QStringLiteral("PreviewForm")) {
                return;
            }
            caption = preview->windowTitle();
            pages = preview->findChild<QSpinBox*>(QStringLiteral("PageSpin"))->suffix();
            scaleShown = preview->findChild<QLineEdit*>(QStringLiteral("ScaleEdit"))->isVisible();
            preview->close();
        });
        QTest::mouseClick(plan.form->findChild<QToolButton*>(QStringLiteral("PrintBTN")), Qt::LeftButton);
        QCOMPARE(caption, QStringLiteral("LOXEL - %1 (Inventar)").arg(kOval));
        QCOMPARE(pages, QStringLiteral(" / 1"));
        QVERIFY(!scaleShown);
    }

    void ShowAllListsTheActiveCataloguesPieces() {
        TOpenPlan plan = OpenOvalInventory();
        QVERIFY(plan.grid != nullptr);
        const int active = static_cast<int>(plan.form->Logic().activeModules.size());
        plan.form->findChild<QCheckBox*>(QStringLiteral("INVShowAllCBX"))->setChecked(true);
        // With Show all ticked, the grid must gain rows beyond the oval's six whenever catalogues
        // are active; with none active, the count is not checked. Unticking brings it back to six.
        QVERIFY(active == 0 || plan.grid->rowCount() > kOvalPieceKinds);
        plan.form->findChild<QCheckBox*>(QStringLiteral("INVShowAllCBX"))->setChecked(false);
        QCOMPARE(plan.grid->rowCount(), kOvalPieceKinds);
    }
};

QTEST_MAIN(TestInventoryPage)
#include "TestInventoryPage.moc"
