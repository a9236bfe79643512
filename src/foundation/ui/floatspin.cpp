/*
 * Builds a composite spin widget for real numbers in which the line edit's text is the only store
 * of the value, and Value parses it on every read. Two auto-repeating arrow buttons and an event
 * filter on the editor route steps through StepBy into SetValue, which clamps, formats and writes
 * the text. EmitIfChanged then compares the parsed text with the last signalled value, so
 * valueChanged fires only on a real change. Key presses are screened character by character, and
 * the read-only and editor-disabled states combine into the line edit's own read-only flag.
 */
#include "floatspin.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "ULoxelLog.h"

namespace {

constexpr int kMaxShownDigits = 18;

// Fixed notation as the user writes numbers, but without group separators:
// "10000.0", not "10,000.0", so the text reads back as typed.
QLocale DisplayLocale() {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return locale;
}

// value rounded to precision significant digits.
double RoundToSignificant(double value, int precision) {
    // Formats in the C locale in scientific notation with precision-1 decimals and parses the
    // result back: 123.456 with precision 4 becomes "1.235e+02" and then 123.5.
    const QLocale c = QLocale::c();
    return c.toDouble(c.toString(value, 'e', precision - 1));
}

int IntegerDigits(double value) {
    const double magnitude = std::fabs(value);
    // Counts the digits before the decimal point, treating magnitudes below 1 as one digit: 0.5
    // gives 1, and 999 gives floor(2.9996)+1 = 3.
    return magnitude < 1.0 ? 1 : static_cast<int>(std::floor(std::log10(magnitude))) + 1;
}

QToolButton* MakeArrowButton(Qt::ArrowType arrow, const QString& name, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setArrowType(arrow);
    button->setAutoRepeat(true);
    // The editor keeps the focus, so leaving the field means leaving the box.
    button->setFocusPolicy(Qt::NoFocus);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
    button->setFixedWidth(16);
    return button;
}

}  // namespace

TFloatSpinEdit::TFloatSpinEdit(QWidget* parent) : QWidget(parent) {
    FEdit = new QLineEdit(QStringLiteral("0"), this);
    FEdit->setObjectName(QStringLiteral("FEdit"));
    // The filter lets this widget see the editor's key presses before the line edit inserts them,
    // and also its loss of focus.
    FEdit->installEventFilter(this);

    FButton = new QWidget(this);
    FButton->setObjectName(QStringLiteral("FButton"));
    FUpButton = MakeArrowButton(Qt::UpArrow, QStringLiteral("UpButton"), FButton);
    FDownButton = MakeArrowButton(Qt::DownArrow, QStringLiteral("DownButton"), FButton);
    auto* buttons = new QVBoxLayout(FButton);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    buttons->addWidget(FUpButton);
    buttons->addWidget(FDownButton);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FEdit);
    layout->addWidget(FButton);
    setFocusProxy(FEdit);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    connect(FUpButton, &QToolButton::clicked, this, [this] { StepBy(FIncrement); });
    connect(FDownButton, &QToolButton::clicked, this, [this] { StepBy(-FIncrement); });
    // textEdited fires only on user edits, not on setText, so SetValue has to emit through its own
    // EmitIfChanged call.
    connect(FEdit, &QLineEdit::textEdited, this, [this] { EmitIfChanged(); });
}

double TFloatSpinEdit::Value() const {
    const QString text = FEdit->text().trimmed();
    bool ok = false;
    double value = DisplayLocale().toDouble(text, &ok);
    if (!ok) {
        // "." is accepted while typing in every locale, so read it as the
        // decimal point it was meant to be.
        value = QLocale::c().toDouble(text, &ok);
    }
    // Text that neither locale parses, such as an empty field or a lone "-", reads as FMinValue,
    // and so does a result that is infinite or NaN.
    return ok && std::isfinite(value) ? value : FMinValue;
}

void TFloatSpinEdit::SetValue(double value) {
    if (!std::isfinite(value)) {
        AppLog.Add("Float spin box " + objectName().toStdString() +
                   ": value is not a number, using the minimum");
        value = FMinValue;
    }
    FEdit->setText(FormatValue(CheckValue(value)));
    EmitIfChanged();
}

void TFloatSpinEdit::SetRange(double minValue, double maxValue) {
    FMinValue = minValue;
    FMaxValue = maxValue;
}

void TFloatSpinEdit::SetDigits(int digits) {
    FDigits = std::clamp(digits, 0, kMaxShownDigits);
}

void TFloatSpinEdit::SetPrecision(int precision) {
    FPrecision = std::clamp(precision, 1, kMaxShownDigits);
}

void TFloatSpinEdit::SetEditorEnabled(bool enabled) {
    FEditorEnabled = enabled;
    UpdateEditorReadOnly();
}

void TFloatSpinEdit::SetReadOnly(bool on) {
    readOnly = on;
    UpdateEditorReadOnly();
}

double TFloatSpinEdit::CheckValue(double value) const {
    // Equal bounds, including the default 0 and 0, turn clamping off entirely.
    if (FMinValue == FMaxValue) {
        return value;
    }
    if (value < FMinValue) {
        return FMinValue;
    }
    if (value > FMaxValue) {
        return FMaxValue;
    }
    return value;
}

QString TFloatSpinEdit::FormatValue(double value) const {
    const double rounded = RoundToSignificant(value, FPrecision);
    const QLocale locale = DisplayLocale();
    // More integer digits than the precision holds cannot be shown in fixed
    // notation without inventing digits.
    if (IntegerDigits(rounded) > FPrecision) {
        return locale.toString(rounded, 'E', FPrecision - 1);
    }
    return locale.toString(rounded, 'f', FDigits);
}

bool TFloatSpinEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FEdit) {
        if (event->type() == QEvent::KeyPress) {
            return HandleKey(static_cast<QKeyEvent*>(event));
        }
        // The reset runs only when clamping would change the value, so an in-range text keeps
        // exactly the form the user typed instead of being reformatted.
        if (event->type() == QEvent::FocusOut && CheckValue(Value()) != Value()) {
            SetValue(Value());
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Returns true when the key was consumed here.
bool TFloatSpinEdit::HandleKey(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Up:
            StepBy(FIncrement);
            return true;
        case Qt::Key_Down:
            StepBy(-FIncrement);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter is not text: the line edit passes it on to the dialog's
            // default button.
            return false;
        default:
            break;
    }
    const QString text = event->text();
    // Every character of the event's text is checked, since composed input can bring several at
    // once. An empty text, as from function keys, passes on to the line edit.
    for (const QChar c : text) {
        if (!IsValidChar(c)) {
            Refuse();
            return true;
        }
    }
    return false;
}

bool TFloatSpinEdit::IsValidChar(QChar c) const {
    // Control keys (Backspace, Tab, Ctrl+C ...) always pass; without the
    // editor the line edit is read-only and ignores those that would edit.
    if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
        return true;
    }
    if (!FEditorEnabled) {
        return false;
    }
    if (c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('.') ||
        (c >= QLatin1Char('0') && c <= QLatin1Char('9'))) {
        return true;
    }
    const QString separator = QLocale().decimalPoint();
    // A multi-character decimal separator cannot match a single key, so besides "." only a
    // single-character separator is admitted.
    return separator.size() == 1 && c == separator.front();
}

void TFloatSpinEdit::StepBy(double delta) {
    if (readOnly) {
        Refuse();
        return;
    }
    // The step starts from the parsed value, so an unparsable text steps from FMinValue; SetValue
    // then clamps the sum.
    SetValue(Value() + delta);
}

void TFloatSpinEdit::Refuse() {
    QApplication::beep();
    emit inputRefused();
}

void TFloatSpinEdit::UpdateEditorReadOnly() {
    FEdit->setReadOnly(readOnly || !FEditorEnabled);
}

void TFloatSpinEdit::EmitIfChanged() {
    const double current = Value();
    // The comparison is exact, and lastSignalled starts at 0.0, so a first value of 0 emits
    // nothing.
    if (current != lastSignalled) {
        lastSignalled = current;
        emit valueChanged(current);
    }
}
