// The object repository windows on the shipped repositories of the build
// tree: choosing an object shows it and preselects its scale, "OK" hands a
// (scaled) copy to the caller, and the add dialog stores a plan element in
// a repository of the user's without losing what the file held.

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>
#include <filesystem>
#include <memory>

#include "AppTestSupport.h"
#include "U3dPreview.h"
#include "UAddObjectToRepDlg.h"
#include "UElements.h"
#include "UModules.h"
#include "URegisterElements.h"
#include "URepository.h"
#include "URepositoryDlg.h"
#include "USettings.h"
#include "floatspin.h"

namespace fs = std::filesystem;

class TestRepositoryDlg : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        env = std::make_unique<TAppTestEnvironment>();
        QVERIFY(LoadSettings());
        InitModuleLibrary();
        RegisterElementClasses();
        LoadModuleCatalogue();
    }
    void cleanup() {
        ClearModuleLibrary();
        SaveSettings();
        env.reset();
    }

    // The target scale is set to N before the dialog is shown. Choosing a repository fills the
    // object list, but the calculate button stays disabled until an object is chosen. Choosing the
    // first object selects its own scale, 1:87 HO, as the source and fills the preview's bounding
    // box.
    void choosingAnObjectShowsItAndPreselectsItsScale() {
        TRepository dialog;
        dialog.Preview->SetAutoRotation(false);
        dialog.SetTargetScale("1:160 N");
        dialog.show();
        const int h0 = dialog.ObjectBasesList->findText(QStringLiteral("[Bahnanlagen H0.arf]"));
        QVERIFY(h0 >= 0);
        dialog.ObjectBasesList->setCurrentIndex(h0);
        QVERIFY(dialog.ObjectsList->count() >= 10);
        QVERIFY(!dialog.CalcBTN->isEnabled());
        dialog.ObjectsList->setCurrentRow(0);
        QCOMPARE(dialog.FromScale->currentText(), QStringLiteral("1:87 HO"));
        QVERIFY(!dialog.Preview->Helper().Box().empty);
        QVERIFY(dialog.CalcBTN->isEnabled());
        QTest::mouseClick(dialog.CalcBTN, Qt::LeftButton);
        // Calculating divides source by target: 87 / 160 = 0.54375, checked to within 1e-3.
        QVERIFY(std::abs(dialog.Factor->Value() - 87.0 / 160) < 1e-3);

        QTest::mouseClick(dialog.OKBtn, Qt::LeftButton);
        // TakeElement passes ownership to the caller. The container holds one element, and the box
        // is that element's first sub-element.
        std::unique_ptr<TElement> container = dialog.TakeElement();
        QVERIFY(container != nullptr);
        QCOMPARE(container->GetNofSubElements(), 1);
        // The station's main building is 300 mm long in H0, about 163 mm in N.
        const TElement* firstBox = container->GetSubElement(0)->GetSubElement(0);
        // 300 * 87 / 160 = 163.125, compared to within 0.1. An absent "a" attribute parses as the
        // default 0 and fails the check.
        QVERIFY(std::abs(StrToFloatDefault(firstBox->GetAttributeValue("a"), 0) - 300 * 87.0 / 160) < 0.1);
        // The choices are remembered for the next time.
        QCOMPARE(LocalRegistry->GetStringValueDef(TRepository::kRepositoryKey, ""),
                 std::string("[Bahnanlagen H0.arf]"));
    }

    // The first dialog lives in its own scope so that it is destroyed, and its choices stored,
    // before the second one is built. Pressing OK with no object chosen hands back nothing.
    void withoutScalingOrObjectNothingIsChanged() {
        {
            TRepository dialog;
            dialog.show();
            dialog.ObjectBasesList->setCurrentText(QStringLiteral("[Bahnanlagen H0.arf]"));
            QTest::mouseClick(dialog.OKBtn, Qt::LeftButton);
            QVERIFY(dialog.TakeElement() == nullptr);
        }
        TRepository dialog;
        dialog.show();
        // The repository chosen last is loaded again.
        QCOMPARE(dialog.ObjectBasesList->currentText(), QStringLiteral("[Bahnanlagen H0.arf]"));
        // With scaling at insert switched off, the scale group is hidden and the factor of 3 set
        // below has no effect. The box keeps its stored length of "300".
        dialog.ScaleAtInsertCBX->setChecked(false);
        QVERIFY(!dialog.ScaleGroup->isVisible());
        dialog.Factor->SetValue(3);
        dialog.ObjectsList->setCurrentRow(0);
        QTest::mouseClick(dialog.OKBtn, Qt::LeftButton);
        std::unique_ptr<TElement> container = dialog.TakeElement();
        QVERIFY(container != nullptr);
        QCOMPARE(container->GetSubElement(0)->GetSubElement(0)->GetAttributeValue("a"), std::string("300"));
        // The default passed is true, so the check passes only if false was actually stored under
        // the key.
        QVERIFY(!LocalRegistry->GetBooleanValueDef(TRepository::kScaleKey, true));
    }

    // The shipped H0 repository, taken from GetDataFolder(dfObjects, true), is saved unchanged as
    // Meine.arf in the folder from GetDataFolder(dfObjects, false). Its exact bytes are then taken
    // as the reference.
    void addingKeepsTheObjectsAlreadyStored() {
        const std::string folder = GetDataFolder(dfObjects, false);
        TRepositoryFile shipped = LoadRepository(GetDataFolder(dfObjects, true) + "Bahnanlagen H0.arf");
        QVERIFY(!shipped.damaged);
        shipped.fileName = folder + "Meine.arf";
        std::string reason;
        QVERIFY(SaveRepository(shipped, reason));
        const std::string before = ReadFileBytes(folder + "Meine.arf");

        std::unique_ptr<TElement> box(CreateElementWith("Box", {{"name", "5"}, {"a", "40"}}));
        TAddObjectToRepDlg dialog;
        dialog.element = box.get();
        dialog.show();
        // OK stays disabled until a repository and a name that is not yet used are both chosen.
        QVERIFY(!dialog.OKBtn->isEnabled());
        dialog.RepositoryList->setCurrentText(QStringLiteral("Meine.arf"));
        dialog.NameEdit->setText(QStringLiteral("Stellwerk"));
        QVERIFY(!dialog.OKBtn->isEnabled());  // the name is taken
        dialog.NameEdit->setText(QStringLiteral("Kiste"));
        dialog.FromScale->setCurrentText(QStringLiteral("1:87 HO"));
        QVERIFY(dialog.OKBtn->isEnabled());
        QTest::mouseClick(dialog.OKBtn, Qt::LeftButton);

        const std::string after = ReadFileBytes(folder + "Meine.arf");
        // The file ends in the closing root tag and a carriage return. Everything before that tag
        // must be byte-identical after adding, which means the new object was written in just
        // before the closing tag.
        const std::string tail = "</ObjectRepository>\r";
        QCOMPARE(after.substr(0, before.size() - tail.size()), before.substr(0, before.size() - tail.size()));
        // The chosen source scale "1:87 HO" is stored as scale="87".
        QVERIFY(after.find("<RepObject name=\"Kiste\" scale=\"87\">") != std::string::npos);
        // The previous content is kept byte for byte as the .bak file beside the repository.
        QCOMPARE(ReadFileBytes(folder + "Meine.arf.bak"), before);
    }

    // The file breaks off inside an element, so it cannot be parsed. OK stays disabled for it.
    void damagedRepositoryIsNeverWritten() {
        const std::string file = GetDataFolder(dfObjects, false) + "Kaputt.arf";
        const std::string damaged = "<ObjectRepository>\r\t<RepObject name=\"A\" scale=\"87\">\r\t\t<Box";
        WriteFileBytes(file, damaged);
        std::unique_ptr<TElement> box(CreateElementWith("Box", {{"name", "5"}}));
        TAddObjectToRepDlg dialog;
        dialog.element = box.get();
        dialog.RepositoryList->setCurrentText(QStringLiteral("Kaputt.arf"));
        dialog.NameEdit->setText(QStringLiteral("Neu"));
        QVERIFY(!dialog.OKBtn->isEnabled());
        // accept() is called directly, bypassing the disabled button, to check that the file is
        // still left exactly as it was.
        dialog.accept();
        QCOMPARE(ReadFileBytes(file), damaged);
    }

    // askName is replaced, so the name comes from the lambda instead of an input dialog. A name
    // without an extension gets ".arf" appended. "Brücken.ARF" keeps its uppercase extension and
    // gets no second one.
    void newRepositoryGetsItsExtension() {
        TAddObjectToRepDlg dialog;
        const std::string folder = GetDataFolder(dfObjects, false);
        for (const char* typed : {"Häuser", "Brücken.ARF"}) {
            dialog.askName = [typed] { return std::string(typed); };
            QTest::mouseClick(dialog.NewRepositoryBtn, Qt::LeftButton);
        }
        QVERIFY(fs::exists(folder + "Häuser.arf"));
        QVERIFY(fs::exists(folder + "Brücken.ARF"));
        // A new repository holds only an empty root element followed by a carriage return.
        QCOMPARE(ReadFileBytes(folder + "Häuser.arf"), std::string("<ObjectRepository/>\r"));
        // The repository list is refilled, so the new file can be chosen at once.
        QVERIFY(dialog.RepositoryList->findText(QStringLiteral("Häuser.arf")) >= 0);
    }

  private:
    // The environment is created in init and reset in cleanup, so no test sees another's settings.
    std::unique_ptr<TAppTestEnvironment> env;
};

QTEST_MAIN(TestRepositoryDlg)
#include "TestRepositoryDlg.moc"
