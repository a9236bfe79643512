#pragma once

#include <QDialog>
#include <vector>

#include "UElementOperations.h"

class QListWidget;

// "Ebene zuweisen": the layer for the selected elements, chosen from the
// list of all layers ("number: alias").
class TLayerDlg : public QDialog {
    Q_OBJECT

  public:
    TLayerDlg(const std::vector<TLayerLine>& lines, int current, QWidget* parent = nullptr);

    int Chosen() const;
    QListWidget* LayerList = nullptr;
};
