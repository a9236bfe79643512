#pragma once

#include <QDialog>

#include "UElementOperations.h"

class QRadioButton;
class TFloatSpinEdit;

// "Schienen Namen": the text height of the selected pieces' name labels and
// whether they show no, the short or the long name.
class TRailNamesDlg : public QDialog {
    Q_OBJECT

  public:
    explicit TRailNamesDlg(const TRailNames& shown, QWidget* parent = nullptr);

    TRailNames Names() const;

    TFloatSpinEdit* HeightSpin = nullptr;
    QRadioButton* NoNamesRadio = nullptr;
    QRadioButton* ShortNamesRadio = nullptr;
    QRadioButton* LongNamesRadio = nullptr;
};
