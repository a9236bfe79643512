#pragma once

#include <QListWidget>
#include <QWidget>
#include <functional>
#include <string>

class TTabStopDelegate;

// The list of the piece list window: its items can be dragged onto a plan
// view, carrying the piece they name.
class TPieceListBox : public QListWidget {
    Q_OBJECT

  public:
    using QListWidget::QListWidget;

  protected:
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override;
};

// The floating piece list: the catalogue pieces of the active plan's current
// rail kind, one "piece<tab>module" item each. A click (or the keys Q/W and
// numeric +/-) hands the piece to the active plan window through
// SelectCurrentElement; closing only hides the window.
class TElementlistDLG : public QWidget {
    Q_OBJECT

  public:
    explicit TElementlistDLG(QWidget* parent = nullptr);
    ~TElementlistDLG() override;

    // Selects the item piece + tab + module when the list holds it;
    // otherwise the list stays as it is.
    void SelectElement(const std::string& moduleName, const std::string& pieceName);
    void ClearPieces();
    void AddPiece(const std::string& pieceName, const std::string& moduleName);

    TPieceListBox* ListBox1 = nullptr;
    // Installed by the active plan window: (module name, piece name).
    std::function<void(const std::string& moduleName, const std::string& pieceName)> SelectCurrentElement;
    // Installed by the main window to release its toggle button.
    std::function<void()> PopButtonUp;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void PickCurrentItem();
    void StepCurrentItem(bool forward);

    TTabStopDelegate* delegate = nullptr;
};
