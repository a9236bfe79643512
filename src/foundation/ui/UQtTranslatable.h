#pragma once

#include <QPointer>
#include <memory>
#include <vector>

#include "UTransAssi.h"

class QObject;

// Presents a Qt object tree to the translator, which knows windows only as
// TTranslatable. The mapping:
//
// - Name: objectName(). Objects without a name (and Qt's own "qt_..."
//   helpers) are not components; the search looks through them, so a button
//   inside an unnamed layout or frame of the panel "Panel" is reached as
//   "Window.Panel.Button", the path the language files use.
// - Components: the nearest named descendants in the QObject tree (widgets,
//   actions, menus; pages of a QTabWidget through its internal stack).
//   Separate windows parented to a window (dialogs, the assistant) are not
//   its components: each window is translated on its own.
// - Caption: the window title for the root window, any top-level window and
//   the widget of a QMdiSubWindow; text() for buttons, check boxes, radio
//   buttons, labels and QActions; title() for QGroupBox and QMenu; the tab
//   text for a page of a QTabWidget.
// - Hint: toolTip() of widgets and actions.
// - Memo: the plain text of a QPlainTextEdit or QTextEdit. Inside the
//   program line ends are "\n"; the translator sees "\r\n" so that analysed
//   memo texts read "&cr;&lf;" like the existing language files.
// - MDI child: a widget directly inside a QMdiSubWindow.
//
// The adapter is a short-lived view: build it, translate or analyse, drop it.
class TQtTranslatable : public TTranslatable {
  public:
    // isRoot marks the window being translated: its caption is the window
    // title even before it is placed in its final parent.
    explicit TQtTranslatable(QObject* object, bool isRoot = true);
    ~TQtTranslatable() override;

    std::string Name() const override;
    int ComponentCount() const override;
    TTranslatable* Component(int index) const override;

    bool HasCaption() const override;
    std::string Caption() const override;
    void SetCaption(const std::string& text) override;
    bool HasHint() const override;
    std::string Hint() const override;
    void SetHint(const std::string& text) override;
    bool IsMemo() const override;
    std::string MemoText() const override;
    void SetMemoText(const std::string& text) override;
    bool IsMDIChild() const override;

    QObject* Object() const { return object; }

  private:
    void CollectComponents() const;
    void CollectNamedBelow(QObject* parent) const;
    bool IsWindowLike() const;

    QPointer<QObject> object;
    bool isRoot;
    mutable bool componentsCollected = false;
    mutable std::vector<std::unique_ptr<TQtTranslatable>> components;
};
