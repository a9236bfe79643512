#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

// A spin box for real numbers (lengths, angles, tolerances). The text is in
// the user's locale: Value() reads it (FMinValue when it is not a number),
// SetValue clamps to [FMinValue, FMaxValue] (no clamping while both are equal)
// and shows fixed notation with FPrecision significant digits and FDigits
// decimals. Up/Down keys and the spin buttons add or subtract FIncrement.
// Only "+", "-", ".", digits, the locale's decimal separator and control keys
// can be typed; anything else is refused with a beep. Leaving the field puts
// a value outside the range back into it.
//
//     auto* len = new TFloatSpinEdit(this);
//     len->SetRange(1, 10000);
//     len->SetDigits(2);
//     len->SetValue(168.9);
//     connect(len, &TFloatSpinEdit::valueChanged, this, &TMyDlg::LengthChanged);
class TFloatSpinEdit : public QWidget {
    Q_OBJECT

  public:
    explicit TFloatSpinEdit(QWidget* parent = nullptr);

    double Value() const;
    void SetValue(double value);

    double MinValue() const { return FMinValue; }
    void SetMinValue(double value) { FMinValue = value; }
    double MaxValue() const { return FMaxValue; }
    void SetMaxValue(double value) { FMaxValue = value; }
    void SetRange(double minValue, double maxValue);
    double Increment() const { return FIncrement; }
    void SetIncrement(double value) { FIncrement = value; }
    // Decimals shown (0..18).
    int Digits() const { return FDigits; }
    void SetDigits(int digits);
    // Significant digits shown (1..18).
    int Precision() const { return FPrecision; }
    void SetPrecision(int precision);
    // Without the editor the value changes only by the arrows and buttons.
    bool EditorEnabled() const { return FEditorEnabled; }
    void SetEditorEnabled(bool enabled);
    // Read-only refuses typing and the arrows (with a beep).
    bool IsReadOnly() const { return readOnly; }
    void SetReadOnly(bool on);

    // The value clamped to the range (unchanged while min equals max).
    double CheckValue(double value) const;
    // The text SetValue would show for value.
    QString FormatValue(double value) const;

    QLineEdit* Editor() const { return FEdit; }
    QToolButton* UpButton() const { return FUpButton; }
    QToolButton* DownButton() const { return FDownButton; }

  signals:
    // The value changed, by SetValue, the arrows or typing.
    void valueChanged(double value);
    // A key or arrow was refused; the beep has sounded.
    void inputRefused();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool HandleKey(QKeyEvent* event);
    bool IsValidChar(QChar c) const;
    void StepBy(double delta);
    void Refuse();
    void UpdateEditorReadOnly();
    void EmitIfChanged();

    double FMinValue = 0.0;
    double FMaxValue = 0.0;
    double FIncrement = 1.0;
    int FDigits = 1;
    int FPrecision = 5;
    bool FEditorEnabled = true;
    bool readOnly = false;
    double lastSignalled = 0.0;

    QLineEdit* FEdit = nullptr;
    // The up/down spin button pair.
    QWidget* FButton = nullptr;
    QToolButton* FUpButton = nullptr;
    QToolButton* FDownButton = nullptr;
};
