#pragma once

#include <QDialog>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;

// "Tipp des Tages": shows one line of the tips file at a time. A line
// "Title=Text" shows its title above the text; a line without "=" is all
// text. Where the user stopped is remembered for the next start.
class TTipOfDayDLG : public QDialog {
    Q_OBJECT

  public:
    explicit TTipOfDayDLG(QWidget* parent = nullptr);

    // The tips file: the program folder plus "[TipOfDayFile]" (default
    // "TipGerman.dat").
    static std::string TipsFileName();

    // Reads the tips and shows the tip at TipOfDay.CurrentNumber (0 when
    // that is out of range).
    void LoadTips(const std::string& fileName);

    int CurrentIndex() const { return index; }
    int TipCount() const { return static_cast<int>(tips.size()); }

  protected:
    // Stores TipOfDay.ShowTips and TipOfDay.CurrentNumber however the dialog ends.
    void done(int result) override;

  private:
    void ShowTip(int newIndex);

    std::vector<std::string> tips;
    int index = 0;
    QLabel* titleLabel = nullptr;
    QLabel* tipLabel = nullptr;
    QCheckBox* showTipsBox = nullptr;
    QPushButton* previousButton = nullptr;
    QPushButton* nextButton = nullptr;
};
