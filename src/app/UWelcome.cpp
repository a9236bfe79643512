/*
 * Builds a four-page assistant in a stacked widget, and GoTo uses a single number both as the
 * stack index and as the row of kPageTitles. The welcome page either jumps straight to the first
 * steps or leads through the modules and view pages. The modules page reports the checked modules
 * to the onChoosePreferredModules callback. The view page writes the chosen view to the registry
 * as soon as a button is clicked. The last page accepts the dialog, and callers then read its two
 * checkboxes. Cancel rejects from any page, but a view choice already stored stays stored.
 */
#include "UWelcome.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "UModules.h"
#include "USettings.h"
#include "UTransAssi.h"
#include "UTransAssiWindow.h"

namespace {

// Creates a word-wrapping label with the given object name, owned by parent.
QLabel* NoteLabel(const QString& name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

QPushButton* NamedButton(const QString& name, const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    return button;
}

// The page's own buttons sit at its bottom right.
QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons) {
    // The leading stretch pushes the buttons to the right edge, where they appear in the given
    // order from left to right.
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* button : buttons) {
        row->addWidget(button);
    }
    return row;
}

// Titles of the four pages: key and German text.
const char* const kPageTitles[][2] = {{"[WelcomePageWelcome]", "Willkommen"},
                                      {"[WelcomePageModules]", "Module"},
                                      {"[WelcomePageView]", "Darstellung"},
                                      {"[WelcomePageFirstSteps]", "Erste Schritte"}};

}  // namespace

TWelcomeDLG::TWelcomeDLG(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("WelcomeDLG"));
    setWindowTitle(QStringLiteral("Willkommen bei LOXEL"));

    pageTitle = new QLabel(this);
    pageTitle->setObjectName(QStringLiteral("PageTitle"));
    QFont titleFont = pageTitle->font();
    titleFont.setBold(true);
    // The title font is 1.3 times the default size, for example 9 pt becomes 11.7 pt.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    pageTitle->setFont(titleFont);

    pages = new QStackedWidget(this);
    pages->setObjectName(QStringLiteral("Pages"));
    // Each page's stack index is its position in this sequence, and GoTo uses that same number to
    // pick a row of kPageTitles, so both orders must match.
    pages->addWidget(BuildWelcomePage());
    pages->addWidget(BuildModulesPage());
    pages->addWidget(BuildViewPage());
    pages->addWidget(BuildFirstStepsPage());

    auto* cancelButton = NamedButton(QStringLiteral("CancelButton"), QStringLiteral("Abbrechen"), this);
    // With auto-default off, Cancel cannot become the Enter button just by having focus.
    cancelButton->setAutoDefault(false);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pageTitle);
    layout->addWidget(pages, 1);
    layout->addLayout(ButtonRow({cancelButton}));
    setMinimumSize(480, 320);

    // Shows the first page and its title before TranslateWidget runs over the finished dialog.
    GoTo(pgWelcome);
    TranslateWidget(this);
}

QWidget* TWelcomeDLG::BuildWelcomePage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("WelcomePage"));
    configureButton = NamedButton(QStringLiteral("ConfigureButton"), QStringLiteral("Konfigurieren"), page);
    // Weiter on the welcome page goes straight to the first steps page, past the modules and view
    // pages.
    welcomeNextButton = NamedButton(QStringLiteral("WelcomeNextButton"), QStringLiteral("Weiter"), page);
    // Without configuring, the module and view pages stay out of the way.
    connect(configureButton, &QPushButton::clicked, this, [this] { GoTo(pgModules); });
    connect(welcomeNextButton, &QPushButton::clicked, this, [this] { GoTo(pgFirstSteps); });

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(NoteLabel(
        QStringLiteral("WelcomeNote"),
        QStringLiteral("Mit LOXEL planen Sie Ihre Modellbahn-Anlage aus den Gleisen echter Hersteller. "
                       "Wählen Sie \"Konfigurieren\", um Ihre Gleissysteme und die Darstellung festzulegen, "
                       "oder \"Weiter\", um gleich zu beginnen."),
        page));
    layout->addStretch();
    layout->addLayout(ButtonRow({configureButton, welcomeNextButton}));
    return page;
}

QWidget* TWelcomeDLG::BuildModulesPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("ModulesPage"));
    modulesNextButton = NamedButton(QStringLiteral("ModulesNextButton"), QStringLiteral("Weiter"), page);
    skipButton = NamedButton(QStringLiteral("SkipButton"), QStringLiteral("überspringen"), page);
    connect(modulesNextButton, &QPushButton::clicked, this, [this] {
        // The callback is optional. Without it the checked modules are not passed on, but the
        // dialog still moves to the view page.
        if (onChoosePreferredModules) {
            onChoosePreferredModules(CheckedModules());
        }
        GoTo(pgView);
    });
    // Skipping passes nothing on, so the preferred modules stay as they were.
    connect(skipButton, &QPushButton::clicked, this, [this] { GoTo(pgView); });

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(NoteLabel(QStringLiteral("ModulesNote"),
                                QStringLiteral("Wählen Sie die Gleissysteme (Module), mit denen Sie planen. "
                                               "Sie erscheinen dann zuerst in den Auswahllisten."),
                                page));
    // Every installed catalogue; the preferred ones are checked.
    modulesList = new QListWidget(page);
    modulesList->setObjectName(QStringLiteral("ModulesList"));
    // A module counts as preferred only on an exact string match with an entry of
    // PreferredModules, letter case included.
    const TModuleInfoList infos = GetModuleInfos();
    for (int i = 0; i < infos.Count(); ++i) {
        const std::string& name = infos.Strings(i);
        auto* item = new QListWidgetItem(QString::fromStdString(name), modulesList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        const bool preferred =
            std::find(PreferredModules.begin(), PreferredModules.end(), name) != PreferredModules.end();
        item->setCheckState(preferred ? Qt::Checked : Qt::Unchecked);
    }
    // Double-clicking a row toggles its check mark, in addition to clicking the box itself.
    connect(modulesList, &QListWidget::itemDoubleClicked, this, [](QListWidgetItem* item) {
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    });
    layout->addWidget(modulesList, 1);
    layout->addLayout(ButtonRow({skipButton, modulesNextButton}));
    return page;
}

QWidget* TWelcomeDLG::BuildViewPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("ViewPage"));
    const char* const names[] = {"ViewSimple", "ViewClassic", "ViewProfessional", "ViewUserDefined"};
    const char* const captions[] = {"Einfach", "Klassisch", "Profi", "BenutzerDefiniert"};
    auto* group = new QButtonGroup(page);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(NoteLabel(QStringLiteral("ViewNote"),
                                QStringLiteral("Wie viel soll LOXEL zeigen? Sie können die Darstellung "
                                               "jederzeit im Menü \"Ansicht\" ändern."),
                                page));
    // The stored default view picks which button starts checked; a stored value outside 0 to 3
    // leaves none checked.
    const int current = LocalRegistry->GetIntValueDef("Views.Default", 0);
    for (int view = 0; view < 4; ++view) {
        viewButtons[view] = new QRadioButton(QString::fromUtf8(captions[view]), page);
        viewButtons[view]->setObjectName(QString::fromUtf8(names[view]));
        viewButtons[view]->setChecked(view == current);
        // The button id is the view number, which idClicked hands on to the registry.
        group->addButton(viewButtons[view], view);
        layout->addWidget(viewButtons[view]);
    }
    // The user-defined view is offered only to whoever already set one up.
    viewButtons[3]->setVisible(current == 3);
    // Each click is stored at once, not when Fertig is pressed, so cancelling afterwards does not
    // undo it.
    connect(group, &QButtonGroup::idClicked, this,
            [](int view) { LocalRegistry->SetIntValue("Views.Default", view); });

    viewNextButton = NamedButton(QStringLiteral("ViewNextButton"), QStringLiteral("Weiter"), page);
    connect(viewNextButton, &QPushButton::clicked, this, [this] { GoTo(pgFirstSteps); });
    layout->addStretch();
    layout->addLayout(ButtonRow({viewNextButton}));
    return page;
}

QWidget* TWelcomeDLG::BuildFirstStepsPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("FirstStepsPage"));
    openHelpBox = new QCheckBox(QStringLiteral("Zur Unterstützung die Online Dokumentation öffnen."), page);
    openHelpBox->setObjectName(QStringLiteral("OpenHelpBox"));
    startPlanBox = new QCheckBox(QStringLiteral("Jetzt mit der Planung einer Anlage beginnen!"), page);
    startPlanBox->setObjectName(QStringLiteral("StartPlanBox"));
    // Starting a plan is checked by default and opening the online help is not; callers read both
    // after the dialog is accepted.
    startPlanBox->setChecked(true);
    finishButton = NamedButton(QStringLiteral("FinishButton"), QStringLiteral("Fertig"), page);
    // As the default button, Fertig is triggered by Enter on the last page.
    finishButton->setDefault(true);
    connect(finishButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(openHelpBox);
    layout->addWidget(startPlanBox);
    layout->addStretch();
    layout->addLayout(ButtonRow({finishButton}));
    return page;
}

void TWelcomeDLG::GoTo(TPage page) {
    // page is used unchecked both as the stack index and as the row of kPageTitles, so it must be
    // one of the four pages. The title is translated anew on each call.
    pages->setCurrentIndex(page);
    pageTitle->setText(QString::fromStdString(TranslateDef(kPageTitles[page][0], kPageTitles[page][1])));
}

std::vector<std::string> TWelcomeDLG::CheckedModules() const {
    std::vector<std::string> names;
    // Returns the checked names in list order, which is catalogue order, not the order of
    // PreferredModules.
    for (int i = 0; i < modulesList->count(); ++i) {
        if (modulesList->item(i)->checkState() == Qt::Checked) {
            names.push_back(modulesList->item(i)->text().toStdString());
        }
    }
    return names;
}

int TWelcomeDLG::CurrentPage() const {
    // The stack index is the same number that was last passed to GoTo.
    return pages->currentIndex();
}
bool TWelcomeDLG::OpenHelpChecked() const {
    return openHelpBox->isChecked();
}
bool TWelcomeDLG::StartPlanChecked() const {
    return startPlanBox->isChecked();
}
