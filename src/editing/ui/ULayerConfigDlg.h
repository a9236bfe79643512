#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "UElementOperations.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QLabel;

// "Ebenen Einstellungen": the plan's layer table. With one layer selected
// its alias and mode can be edited, with several only the mode, which then
// applies to all of them. Every change is written at once through
// setLayer; the list shows each layer by its mode (hidden red, wire frame
// italic, faint grey, normal bold).
class TLayerConfigDlg : public QDialog {
    Q_OBJECT

  public:
    using TSetLayer = std::function<void(int number, const std::string& alias, int mode)>;
    TLayerConfigDlg(std::vector<TLayerLine> lines, TSetLayer setLayer, QWidget* parent = nullptr);

    const std::vector<TLayerLine>& Lines() const { return layers; }

    QListWidget* LayerList = nullptr;
    QLabel* NumberLabel = nullptr;
    QLineEdit* AliasEdit = nullptr;
    QComboBox* ModeBox = nullptr;

  private:
    void ShowLine(int row);
    void SelectionChanged();
    void AliasEdited();
    void ModeChosen(int mode);
    std::vector<int> SelectedRows() const;

    std::vector<TLayerLine> layers;
    TSetLayer setLayer;
    bool filling = false;
};
