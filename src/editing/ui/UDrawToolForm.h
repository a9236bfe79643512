#pragma once

#include <QWidget>
#include <functional>

class QAbstractButton;
class QLabel;
class QStackedWidget;
class QToolButton;

// The drawing toolbar "Zeichenwerkzeuge": a floating tool window shared by
// all plan windows. Its three pages hold the polygon, mast and text tools;
// below them the standard table, the drawing order and grouping. Every
// button sends its command code (TDrawCommand) to the handler the active plan
// window installs; the polygon state buttons are read back by it.
class TDrawToolForm : public QWidget {
    Q_OBJECT

  public:
    explicit TDrawToolForm(QWidget* parent = nullptr);

    // The active plan window's handler; none: the buttons do nothing.
    // standardTable is "Standard-Tisch setzen".
    std::function<void(int code)> command;
    std::function<void()> standardTable;

    // Shows the hint of the running tool (empty: none).
    void SetHint(const QString& text);
    QString Hint() const;
    // The polygon state and table buttons show the edited polygon's state.
    void ShowPolygonState(bool filled, bool open, bool dimensioned, bool table);
    bool FilledDown() const;
    bool OpenDown() const;
    bool DimensionedDown() const;
    bool TableDown() const;
    // Chooses a page: 0 polygons, 1 masts, 2 texts.
    void ShowPage(int page);

    QToolButton* PolygonPageBtn = nullptr;
    QToolButton* PolePageBtn = nullptr;
    QToolButton* TextPageBtn = nullptr;
    QStackedWidget* Pages = nullptr;
    QToolButton* NewPolygonBtn = nullptr;
    QToolButton* NEckBtn = nullptr;
    QToolButton* AddPointBtn = nullptr;
    QToolButton* DeletePointBtn = nullptr;
    QToolButton* FillColorBtn = nullptr;
    QToolButton* LineColorBtn = nullptr;
    QToolButton* FilledBtn = nullptr;
    QToolButton* OpenBtn = nullptr;
    QToolButton* DimensionedBtn = nullptr;
    QToolButton* TableBtn = nullptr;
    QToolButton* NewPoleBtn = nullptr;
    QToolButton* PoleDefaultsBtn = nullptr;
    QToolButton* NewTextBtn = nullptr;
    QToolButton* EditTextBtn = nullptr;
    QToolButton* TextFormatBtn = nullptr;
    QToolButton* RailNameBtn = nullptr;
    QToolButton* StandardTableBtn = nullptr;
    QToolButton* LevelUpBtn = nullptr;
    QToolButton* LevelDownBtn = nullptr;
    QToolButton* GroupBtn = nullptr;
    QToolButton* UngroupBtn = nullptr;
    QLabel* HintPanel = nullptr;

  signals:
    // The window was closed by its close box.
    void closed();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    QToolButton* Button(QWidget* parent, const char* name, const QString& caption, const QString& hint,
                        int code);
    void Send(int code);
    bool updating = false;
};
