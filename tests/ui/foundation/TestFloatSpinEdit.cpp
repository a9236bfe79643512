/*
 * Tests TFloatSpinEdit inside a small dialog built the way the planner's dialogs use it, driving
 * its inner line edit with real key and mouse events. init sets the default locale to US English,
 * shows and activates the dialog and focuses the editor; cleanup restores the C locale, so rows
 * that switch the locale cannot affect later tests. The tests cover formatting and clamping, what
 * happens on leaving the field, character filtering per locale, stepping by the increment, the
 * read-only and editor-less modes, and the valueChanged and inputRefused signals, counted with
 * QSignalSpy.
 */
#include <QDialog>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

#include "floatspin.h"

// A dialog as the planner's dialogs use the control: the spin box, a second
// field to move the focus to, and a default button.
class TSpinDialog : public QDialog {
  public:
    // All three widgets are owned by the dialog through Qt parenting; ok is the default button, so
    // Return in the editor should reach it.
    TSpinDialog() {
        auto* layout = new QVBoxLayout(this);
        spin = new TFloatSpinEdit(this);
        other = new QLineEdit(this);
        ok = new QPushButton("OK", this);
        ok->setDefault(true);
        layout->addWidget(spin);
        layout->addWidget(other);
        layout->addWidget(ok);
    }
    TFloatSpinEdit* spin;
    QLineEdit* other;
    QPushButton* ok;
};

class TestFloatSpinEdit : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        // Set before the dialog is built, so the control starts under a known locale.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        dialog = std::make_unique<TSpinDialog>();
        spin = dialog->spin;
        edit = spin->Editor();
        dialog->show();
        dialog->activateWindow();
        // The window has to be active for focus changes, and the focus-out when leaving the field,
        // to happen.
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        edit->setFocus();
    }
    void cleanup() {
        dialog.reset();
        QLocale::setDefault(QLocale::c());
    }

    void StartsWithItsDefaults() {
        QCOMPARE(edit->text(), QString("0"));
        QCOMPARE(spin->Value(), 0.0);
        QCOMPARE(spin->Increment(), 1.0);
        QCOMPARE(spin->Precision(), 5);
        QCOMPARE(spin->Digits(), 1);
        QVERIFY(spin->EditorEnabled());
    }

    void LeavingPutsAValueBelowTheRangeBackInTheLocalesNotation_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("shown");
        QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates) << "100.0";
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << "100,0";
    }
    void LeavingPutsAValueBelowTheRangeBackInTheLocalesNotation() {
        QFETCH(QLocale, locale);
        QFETCH(QString, shown);
        QLocale::setDefault(locale);
        // With the range 100 to 10000, typing 50 puts the value below the minimum.
        spin->SetRange(100, 10000);
        edit->selectAll();
        QTest::keyClicks(edit, "50");
        QCOMPARE(edit->text(), QString("50"));
        QCOMPARE(spin->Value(), 50.0);  // typing alone does not clamp

        // Moving focus away counts as leaving: 50 is raised to 100 and written with one decimal,
        // the default Digits, using the locale's separator.
        dialog->other->setFocus();
        QCOMPARE(edit->text(), shown);
        QCOMPARE(spin->Value(), 100.0);
    }

    void LeavingKeepsATextInsideTheRangeAsTyped() {
        spin->SetRange(100, 10000);
        edit->selectAll();
        QTest::keyClicks(edit, "150");
        dialog->other->setFocus();
        // A value already inside the range is not rewritten, so "150" does not become "150.0".
        QCOMPARE(edit->text(), QString("150"));
    }

    void SetValueClampsAndFormats_data() {
        QTest::addColumn<double>("minValue");
        QTest::addColumn<double>("maxValue");
        QTest::addColumn<int>("digits");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("inside") << 0.0 << 100.0 << 1 << 12.34 << "12.3";
        QTest::newRow("above") << 0.0 << 100.0 << 1 << 250.0 << "100.0";
        QTest::newRow("below") << -10.0 << 100.0 << 2 << -50.0 << "-10.00";
        // Equal bounds turn clamping off; the 0 to 0 rows below therefore test formatting alone.
        QTest::newRow("min equals max: no clamping") << 0.0 << 0.0 << 1 << -5.0 << "-5.0";
        // Even in English no thousands separator is inserted.
        QTest::newRow("no group separator") << 0.0 << 100000.0 << 1 << 10000.0 << "10000.0";
        // Five significant digits, then padded to the decimals asked for.
        QTest::newRow("precision before digits") << 0.0 << 0.0 << 3 << 1234.5678 << "1234.600";
        // 2.5 with no decimals shows "3", so a half rounds up here.
        QTest::newRow("no decimals") << 0.0 << 0.0 << 0 << 2.5 << "3";
    }
    void SetValueClampsAndFormats() {
        QFETCH(double, minValue);
        QFETCH(double, maxValue);
        QFETCH(int, digits);
        QFETCH(double, value);
        QFETCH(QString, shown);
        spin->SetRange(minValue, maxValue);
        spin->SetDigits(digits);
        spin->SetValue(value);
        QCOMPARE(edit->text(), shown);
    }

    void TextThatIsNoNumberReadsAsTheMinimum() {
        spin->SetRange(5, 50);
        edit->setText("abc");
        // Text that is not a number and empty text both read as the minimum, 5.
        QCOMPARE(spin->Value(), 5.0);
        edit->setText("");
        QCOMPARE(spin->Value(), 5.0);
    }

    void TypedCharactersAreFiltered_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("beeps");
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        const QLocale german(QLocale::German, QLocale::Germany);
        // Signs are kept wherever they are typed, so the filter judges single characters, not the
        // whole number.
        QTest::newRow("digits and signs") << english << "-12.5+"
                                          << "-12.5+" << 0;
        // The a, the blank and the x are each refused with one inputRefused, leaving "12".
        QTest::newRow("letters and blanks refused") << english << "1a 2x"
                                                    << "12" << 3;
        // In English the comma is refused as a character, so "1,5" becomes "15".
        QTest::newRow("comma is no separator in English") << english << "1,5"
                                                          << "15" << 1;
        QTest::newRow("comma is the German separator") << german << "1,5"
                                                       << "1,5" << 0;
        QTest::newRow("point still accepted in German") << german << "1.5"
                                                        << "1.5" << 0;
    }
    void TypedCharactersAreFiltered() {
        QFETCH(QLocale, locale);
        QFETCH(QString, typed);
        QFETCH(QString, text);
        QFETCH(int, beeps);
        QLocale::setDefault(locale);
        QSignalSpy refused(spin, &TFloatSpinEdit::inputRefused);
        // Cleared so the typed characters start from an empty field.
        edit->clear();
        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->text(), text);
        QCOMPARE(refused.count(), beeps);
    }

    void PointOrLocaleSeparatorBothReadAsDecimals() {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        edit->setText("1,5");
        // Under German both the comma and the point read as the decimal separator.
        QCOMPARE(spin->Value(), 1.5);
        edit->setText("2.5");
        QCOMPARE(spin->Value(), 2.5);
    }

    void ControlKeysEditWhileLettersBeep() {
        QSignalSpy refused(spin, &TFloatSpinEdit::inputRefused);
        edit->setText("123");
        edit->end(false);
        // Backspace is a control key, so it edits the text without inputRefused.
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(edit->text(), QString("12"));
        QCOMPARE(refused.count(), 0);
    }

    void ArrowKeysAndButtonsStepByTheIncrement() {
        spin->SetRange(0, 10);
        spin->SetIncrement(2.5);
        spin->SetValue(5);
        QSignalSpy changed(spin, &TFloatSpinEdit::valueChanged);
        // Steps of 2.5 from 5 give 7.5 and 10; the third Up stays at 10, then Down, the down
        // button and the up button give 7.5, 5 and 7.5, five changes in all.
        QTest::keyClick(edit, Qt::Key_Up);
        QCOMPARE(spin->Value(), 7.5);
        QTest::keyClick(edit, Qt::Key_Up);
        QTest::keyClick(edit, Qt::Key_Up);  // stops at the maximum
        QCOMPARE(edit->text(), QString("10.0"));
        QTest::keyClick(edit, Qt::Key_Down);
        QCOMPARE(spin->Value(), 7.5);
        QTest::mouseClick(spin->DownButton(), Qt::LeftButton);
        QCOMPARE(spin->Value(), 5.0);
        QTest::mouseClick(spin->UpButton(), Qt::LeftButton);
        QCOMPARE(spin->Value(), 7.5);
        // Every change is reported once; the step that hit the maximum twice only once.
        QCOMPARE(changed.count(), 5);
        QCOMPARE(changed.last().at(0).toDouble(), 7.5);
    }

    void ReadOnlyRefusesTheArrowsWithABeep() {
        spin->SetValue(3);
        // When read-only, the arrow key and the up button are each refused once and the value
        // stays 3.
        spin->SetReadOnly(true);
        QSignalSpy refused(spin, &TFloatSpinEdit::inputRefused);
        QTest::keyClick(edit, Qt::Key_Up);
        QTest::mouseClick(spin->UpButton(), Qt::LeftButton);
        QCOMPARE(spin->Value(), 3.0);
        QCOMPARE(refused.count(), 2);
    }

    void WithoutTheEditorOnlyTheArrowsChangeTheValue() {
        spin->SetValue(3);
        // With the editor off the field shows "3.0", the value from SetValue formatted to one
        // decimal.
        spin->SetEditorEnabled(false);
        QSignalSpy refused(spin, &TFloatSpinEdit::inputRefused);
        edit->end(false);
        QTest::keyClicks(edit, "7");
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(edit->text(), QString("3.0"));
        QCOMPARE(refused.count(), 1);  // the digit; Backspace is a control key
        QTest::keyClick(edit, Qt::Key_Up);
        // The arrow still steps by the default increment of 1, from 3 to 4.
        QCOMPARE(spin->Value(), 4.0);
    }

    void TypingReportsTheNewValue() {
        QSignalSpy changed(spin, &TFloatSpinEdit::valueChanged);
        edit->selectAll();
        QTest::keyClicks(edit, "42");
        QCOMPARE(changed.count(), 2);  // "4", then "42"
        QCOMPARE(changed.last().at(0).toDouble(), 42.0);
        spin->SetValue(42);
        // SetValue with the value already held emits no valueChanged.
        QCOMPARE(changed.count(), 2);  // same value, no signal
    }

    void EnterReachesTheDialogsDefaultButton() {
        QSignalSpy clicked(dialog->ok, &QPushButton::clicked);
        QSignalSpy refused(spin, &TFloatSpinEdit::inputRefused);
        // Return is not taken by the spin editor, so it reaches the default button without being
        // refused.
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(refused.count(), 0);
    }

  private:
    std::unique_ptr<TSpinDialog> dialog;
    // Non-owning pointers into dialog, valid only between init and cleanup.
    TFloatSpinEdit* spin = nullptr;
    QLineEdit* edit = nullptr;
};

QTEST_MAIN(TestFloatSpinEdit)
#include "TestFloatSpinEdit.moc"
