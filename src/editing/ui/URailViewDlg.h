#pragma once

#include <QDialog>
#include <array>

#include "UElementOperations.h"

class QCheckBox;
class QPushButton;

// "Schienendarstellung": how the selected pieces are drawn (centre line,
// gauge lines, bedding, sleepers, separators, connection marks) and the
// colours of the bedding and the sleepers.
class TRailViewDlg : public QDialog {
    Q_OBJECT

  public:
    TRailViewDlg(const TRailDisplay& shown, const TRailDisplay& defaults, QWidget* parent = nullptr);

    TRailDisplay Display() const;
    void SetDisplay(const TRailDisplay& d);
    // "Als neue Vorgabe setzen" was pressed: the values become the defaults.
    bool AsNewDefault() const { return asNewDefault; }

    std::array<QCheckBox*, 7> OptionBoxes{};
    QPushButton* BeddingColorButton = nullptr;
    QPushButton* SleeperColorButton = nullptr;
    QPushButton* SetDefaultButton = nullptr;
    QPushButton* FromDefaultButton = nullptr;

  private:
    void ChooseColor(std::uint32_t& color, QPushButton* button);
    static void ShowColor(QPushButton* button, std::uint32_t color);

    TRailDisplay defaults;
    std::uint32_t bc = 0;
    std::uint32_t sc = 0;
    bool asNewDefault = false;
};
