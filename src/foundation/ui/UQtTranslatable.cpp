#include "UQtTranslatable.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextEdit>
#include <QWidget>

namespace {

// Qt names the helper widgets it creates inside its own controls "qt_...";
// they are plumbing, not components a language file could name.
bool IsComponentName(const QString& name) {
    return !name.isEmpty() && !name.startsWith(QLatin1String("qt_"));
}

std::string ToStd(const QString& text) {
    return text.toStdString();
}

QString FromStd(const std::string& text) {
    return QString::fromStdString(text);
}

// The tab widget showing page, or nullptr. A page sits in the tab widget's
// internal stack, so its tab widget is two parents up.
QTabWidget* TabWidgetOfPage(QWidget* page, int& index) {
    QWidget* stack = page->parentWidget();
    QTabWidget* tabs = stack != nullptr ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    index = tabs != nullptr ? tabs->indexOf(page) : -1;
    return index >= 0 ? tabs : nullptr;
}

// Inside the program memo lines end in "\n"; language files and their
// analysis use "\r\n".
std::string ToCrLf(const QString& text) {
    QString converted = text;
    converted.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return ToStd(converted);
}

QString FromCrLf(const std::string& text) {
    QString converted = FromStd(text);
    converted.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    converted.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return converted;
}

// A dialog parented to a window for placement is a window of its own that
// translates itself (the assistant itself must never appear in the analysis
// of the main window). Menus are popup windows to Qt but belong to theirs.
bool IsSeparateWindow(QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    return widget != nullptr && widget->isWindow() && qobject_cast<QMenu*>(widget) == nullptr;
}

// An action without a tool tip of its own reports its text as one, stripped
// of "..." and mnemonics the way Qt does it; that is no hint a translator
// should see twice.
QString OwnToolTip(const QAction& action) {
    QString text = action.text();
    text.remove(QLatin1String("..."));
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&')) {
            text.remove(i, 1);  // "&&" keeps its second "&"
        }
    }
    const QString tip = action.toolTip();
    return tip == text.trimmed() ? QString() : tip;
}

}  // namespace

TQtTranslatable::TQtTranslatable(QObject* object_, bool isRoot_) : object(object_), isRoot(isRoot_) {}

TQtTranslatable::~TQtTranslatable() = default;

std::string TQtTranslatable::Name() const {
    return object != nullptr ? ToStd(object->objectName()) : std::string();
}

int TQtTranslatable::ComponentCount() const {
    CollectComponents();
    return static_cast<int>(components.size());
}

TTranslatable* TQtTranslatable::Component(int index) const {
    CollectComponents();
    if (index < 0 || static_cast<std::size_t>(index) >= components.size()) {
        return nullptr;
    }
    return components[static_cast<std::size_t>(index)].get();
}

void TQtTranslatable::CollectComponents() const {
    if (componentsCollected) {
        return;
    }
    componentsCollected = true;
    if (object != nullptr) {
        CollectNamedBelow(object);
    }
}

void TQtTranslatable::CollectNamedBelow(QObject* parent) const {
    for (QObject* child : parent->children()) {
        if (IsSeparateWindow(child)) {
            continue;
        }
        if (IsComponentName(child->objectName())) {
            components.push_back(std::make_unique<TQtTranslatable>(child, false));
        } else {
            CollectNamedBelow(child);
        }
    }
}

bool TQtTranslatable::IsWindowLike() const {
    auto* widget = qobject_cast<QWidget*>(object.data());
    // A menu is a popup window to Qt, but its caption is its title.
    if (widget == nullptr || qobject_cast<QMenu*>(widget) != nullptr) {
        return false;
    }
    return isRoot || widget->isWindow() || IsMDIChild();
}

bool TQtTranslatable::HasCaption() const {
    QObject* o = object.data();
    if (o == nullptr) {
        return false;
    }
    if (IsWindowLike()) {
        return true;
    }
    if (qobject_cast<QAbstractButton*>(o) || qobject_cast<QLabel*>(o) || qobject_cast<QAction*>(o) ||
        qobject_cast<QGroupBox*>(o) || qobject_cast<QMenu*>(o)) {
        return true;
    }
    int index = -1;
    auto* widget = qobject_cast<QWidget*>(o);
    return widget != nullptr && TabWidgetOfPage(widget, index) != nullptr;
}

std::string TQtTranslatable::Caption() const {
    QObject* o = object.data();
    if (o == nullptr) {
        return {};
    }
    if (IsWindowLike()) {
        return ToStd(qobject_cast<QWidget*>(o)->windowTitle());
    }
    if (auto* menu = qobject_cast<QMenu*>(o)) {
        return ToStd(menu->title());
    }
    if (auto* button = qobject_cast<QAbstractButton*>(o)) {
        return ToStd(button->text());
    }
    if (auto* label = qobject_cast<QLabel*>(o)) {
        return ToStd(label->text());
    }
    if (auto* action = qobject_cast<QAction*>(o)) {
        return ToStd(action->text());
    }
    if (auto* group = qobject_cast<QGroupBox*>(o)) {
        return ToStd(group->title());
    }
    int index = -1;
    if (auto* widget = qobject_cast<QWidget*>(o)) {
        if (QTabWidget* tabs = TabWidgetOfPage(widget, index)) {
            return ToStd(tabs->tabText(index));
        }
    }
    return {};
}

void TQtTranslatable::SetCaption(const std::string& text) {
    QObject* o = object.data();
    if (o == nullptr) {
        return;
    }
    const QString caption = FromStd(text);
    if (IsWindowLike()) {
        qobject_cast<QWidget*>(o)->setWindowTitle(caption);
    } else if (auto* menu = qobject_cast<QMenu*>(o)) {
        menu->setTitle(caption);
    } else if (auto* button = qobject_cast<QAbstractButton*>(o)) {
        button->setText(caption);
    } else if (auto* label = qobject_cast<QLabel*>(o)) {
        label->setText(caption);
    } else if (auto* action = qobject_cast<QAction*>(o)) {
        action->setText(caption);
    } else if (auto* group = qobject_cast<QGroupBox*>(o)) {
        group->setTitle(caption);
    } else if (auto* widget = qobject_cast<QWidget*>(o)) {
        int index = -1;
        if (QTabWidget* tabs = TabWidgetOfPage(widget, index)) {
            tabs->setTabText(index, caption);
        }
    }
}

bool TQtTranslatable::HasHint() const {
    return qobject_cast<QWidget*>(object.data()) != nullptr ||
           qobject_cast<QAction*>(object.data()) != nullptr;
}

std::string TQtTranslatable::Hint() const {
    if (auto* widget = qobject_cast<QWidget*>(object.data())) {
        return ToStd(widget->toolTip());
    }
    if (auto* action = qobject_cast<QAction*>(object.data())) {
        return ToStd(OwnToolTip(*action));
    }
    return {};
}

void TQtTranslatable::SetHint(const std::string& text) {
    if (auto* widget = qobject_cast<QWidget*>(object.data())) {
        widget->setToolTip(FromStd(text));
    } else if (auto* action = qobject_cast<QAction*>(object.data())) {
        // The status bar shows the same hint while the menu item is hovered.
        action->setToolTip(FromStd(text));
        action->setStatusTip(FromStd(text));
    }
}

bool TQtTranslatable::IsMemo() const {
    return qobject_cast<QPlainTextEdit*>(object.data()) != nullptr ||
           qobject_cast<QTextEdit*>(object.data()) != nullptr;
}

std::string TQtTranslatable::MemoText() const {
    if (auto* plain = qobject_cast<QPlainTextEdit*>(object.data())) {
        return ToCrLf(plain->toPlainText());
    }
    if (auto* rich = qobject_cast<QTextEdit*>(object.data())) {
        return ToCrLf(rich->toPlainText());
    }
    return {};
}

void TQtTranslatable::SetMemoText(const std::string& text) {
    if (auto* plain = qobject_cast<QPlainTextEdit*>(object.data())) {
        plain->setPlainText(FromCrLf(text));
    } else if (auto* rich = qobject_cast<QTextEdit*>(object.data())) {
        rich->setPlainText(FromCrLf(text));
    }
}

bool TQtTranslatable::IsMDIChild() const {
    auto* widget = qobject_cast<QWidget*>(object.data());
    return widget != nullptr && qobject_cast<QMdiSubWindow*>(widget->parentWidget()) != nullptr;
}
