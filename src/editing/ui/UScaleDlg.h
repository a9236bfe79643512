#pragma once

#include <QDialog>
#include <string>
#include <vector>

class QComboBox;
class TFloatSpinEdit;

// "Skalieren": the factor by which the selected elements are scaled, typed
// or worked out from a "from" and a "to" gauge label ("1:87 HO" to
// "1:160 N" gives 87 / 160). The factor field takes only positive numbers.
class TScaleDlg : public QDialog {
    Q_OBJECT

  public:
    TScaleDlg(const std::vector<std::string>& gauges, const std::string& planScale,
              QWidget* parent = nullptr);

    double Factor() const;

    QComboBox* FromBox = nullptr;
    QComboBox* ToBox = nullptr;
    TFloatSpinEdit* FactorSpin = nullptr;

  private:
    void ComputeFactor();
};
