#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;

// "Willkommen bei LOXEL": the assistant of the very first start. Four pages:
// "Willkommen", then, after "Konfigurieren", "Module" and "Darstellung", and
// "Erste Schritte", whose "Fertig" ends it.
class TWelcomeDLG : public QDialog {
    Q_OBJECT

  public:
    enum TPage { pgWelcome = 0, pgModules = 1, pgView = 2, pgFirstSteps = 3 };

    explicit TWelcomeDLG(QWidget* parent = nullptr);

    int CurrentPage() const;
    bool OpenHelpChecked() const;
    bool StartPlanChecked() const;

    // The names checked in the list of the page "Module".
    std::vector<std::string> CheckedModules() const;

    // "Weiter" on the page "Module": stores the checked catalogues as the
    // preferred ones. Empty: the page only moves on.
    std::function<void(const std::vector<std::string>& preferred)> onChoosePreferredModules;

    QPushButton* configureButton = nullptr;
    QPushButton* welcomeNextButton = nullptr;
    QPushButton* modulesNextButton = nullptr;
    QPushButton* skipButton = nullptr;
    QPushButton* viewNextButton = nullptr;
    QPushButton* finishButton = nullptr;
    QRadioButton* viewButtons[4] = {};
    QListWidget* modulesList = nullptr;
    QCheckBox* openHelpBox = nullptr;
    QCheckBox* startPlanBox = nullptr;

  private:
    QWidget* BuildWelcomePage();
    QWidget* BuildModulesPage();
    QWidget* BuildViewPage();
    QWidget* BuildFirstStepsPage();
    void GoTo(TPage page);

    QStackedWidget* pages = nullptr;
    QLabel* pageTitle = nullptr;
};
