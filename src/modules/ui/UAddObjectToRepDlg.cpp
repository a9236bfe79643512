/*
 * Builds a dialog that stores the element in `element` under a typed name in a repository file
 * chosen from the ".arf" files of the user's object data folder. Choosing a repository loads it
 * into `base`, and `loaded` is set only when that load gave a repository not marked damaged.
 * UpdateOK then enables OK only for a non-empty name that repository does not hold yet.
 * NewRepository creates a file under a name from askName and refills the list. accept adds the
 * object and saves the repository before closing, and a failed add or save keeps the dialog open.
 */
#include "UAddObjectToRepDlg.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>

#include "UElements.h"
#include "UHelper.h"
#include "UMessageBoxes.h"
#include "UModuleFiles.h"
#include "UModules.h"
#include "USettings.h"
#include "UTransAssi.h"
#include "UTransAssiWindow.h"

namespace {

QString ToQt(const std::string& text) {
    return QString::fromStdString(text);
}

// Puts content, and an optional extra widget beside it, into a titled group box. Content gets
// stretch 1 so it takes the spare width, while extra keeps its natural size; both are reparented
// here, so callers may create them under the dialog.
QGroupBox* Group(const char* name, const QString& title, QWidget* content, QWidget* parent,
                 QWidget* extra = nullptr) {
    auto* group = new QGroupBox(title, parent);
    group->setObjectName(QString::fromLatin1(name));
    auto* layout = new QHBoxLayout(group);
    content->setParent(group);
    layout->addWidget(content, 1);
    if (extra != nullptr) {
        extra->setParent(group);
        layout->addWidget(extra);
    }
    return group;
}

}  // namespace

TAddObjectToRepDlg::TAddObjectToRepDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AddObjectToRepDlg"));
    setWindowTitle(QStringLiteral("Zu Objektablage hinzufügen"));
    // Returns the trimmed text, or an empty string when the input dialog is cancelled;
    // NewRepository treats empty as cancel.
    askName = [this] {
        bool ok = false;
        const QString text = QInputDialog::getText(
            this, ToQt(TranslateDef("[NewRepositoryName]", "Neue Objektablage")),
            ToQt(TranslateDef("[InputRepositoryName]", "Geben Sie den Namen der neuen Objektablage ein")),
            QLineEdit::Normal, QString(), &ok);
        return ok ? text.trimmed().toStdString() : std::string();
    };

    RepositoryList = new QComboBox(this);
    RepositoryList->setObjectName(QStringLiteral("RepositoryList"));
    RepositoryList->setEditable(true);
    // Typed text is not added as an item, but RepositoryChanged still acts on it through
    // currentText.
    RepositoryList->setInsertPolicy(QComboBox::NoInsert);
    NewRepositoryBtn = new QPushButton(QStringLiteral("Neu"), this);
    NewRepositoryBtn->setObjectName(QStringLiteral("NewRepositoryBtn"));
    NewRepositoryBtn->setAutoDefault(false);
    NameEdit = new QLineEdit(this);
    NameEdit->setObjectName(QStringLiteral("NameEdit"));
    FromScale = new QComboBox(this);
    FromScale->setObjectName(QStringLiteral("FromScale"));
    QStringList labels;
    for (const std::string& label : GetStandardGauges()) {
        labels << ToQt(label);
    }
    labels.sort();
    FromScale->addItems(labels);
    // No scale is preselected, so scaleValue stays 0 until the user picks one.
    FromScale->setCurrentIndex(-1);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    OKBtn->setEnabled(false);
    CancelBtn = new QPushButton(QStringLiteral("Abbrechen"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        Group("RepositoryGroup", QStringLiteral("Ablage"), RepositoryList, this, NewRepositoryBtn));
    layout->addWidget(Group("NameGroup", QStringLiteral("Name des Objekts"), NameEdit, this));
    layout->addWidget(Group("ScaleGroup", QStringLiteral("Massstab"), FromScale, this));
    layout->addLayout(buttons);

    // currentTextChanged also fires while typing into the editable box, so each keystroke reloads
    // the repository under the typed name.
    connect(RepositoryList, &QComboBox::currentTextChanged, this, [this] { RepositoryChanged(); });
    connect(NameEdit, &QLineEdit::textChanged, this, [this] { UpdateOK(); });
    connect(FromScale, &QComboBox::currentTextChanged, this,
            [this](const QString& label) { scaleValue = ScaleOfLabel(label.toStdString()); });
    connect(NewRepositoryBtn, &QPushButton::clicked, this, &TAddObjectToRepDlg::NewRepository);
    connect(OKBtn, &QPushButton::clicked, this, &TAddObjectToRepDlg::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    // FillRepositoryList ends in RepositoryChanged, so the OK state is settled before the dialog
    // shows.
    FillRepositoryList();
    TranslateWidget(this);
}

void TAddObjectToRepDlg::FillRepositoryList() {
    path = IncludeTrailingPathDelimiter(GetDataFolder(dfObjects, false));
    std::error_code ec;
    // The error_code overload reports failure in ec instead of throwing; ec is not checked
    // afterwards.
    std::filesystem::create_directories(path, ec);
    // Blocked so clearing and refilling do not load a repository per item; the one
    // RepositoryChanged call below then sees the empty selection and resets base and loaded.
    RepositoryList->blockSignals(true);
    RepositoryList->clear();
    for (const std::string& name : ListMatchingFiles(path, "", ".arf")) {
        RepositoryList->addItem(ToQt(name));
    }
    RepositoryList->setCurrentIndex(-1);
    RepositoryList->setEditText(QString());
    RepositoryList->blockSignals(false);
    RepositoryChanged();
}

void TAddObjectToRepDlg::RepositoryChanged() {
    const std::string name = RepositoryList->currentText().trimmed().toStdString();
    loaded = false;
    // Reset first, so a failed or skipped load leaves no repository from the previous choice
    // behind.
    base = TRepositoryFile();
    // Only names that RepositoryFileName returns unchanged are loaded; other typed text leaves
    // loaded false.
    if (!name.empty() && RepositoryFileName(name) == name) {
        base = LoadRepository(path + name);
        loaded = base.base != nullptr && !base.damaged;
    }
    UpdateOK();
}

// OK only when the name is new in a repository that can be written.
void TAddObjectToRepDlg::UpdateOK() {
    const std::string name = NameEdit->text().trimmed().toStdString();
    // Because loaded is tested before FindRepositoryObject, base.base is only dereferenced after a
    // successful load.
    OKBtn->setEnabled(!name.empty() && loaded && FindRepositoryObject(base.base.get(), name) == nullptr);
}

void TAddObjectToRepDlg::NewRepository() {
    const std::string typed = askName();
    if (typed.empty()) {
        return;
    }
    const std::string fileName = RepositoryFileName(typed);
    // Preset so that an empty file name still shows a reason; CreateRepositoryFile reports its own
    // through the same string.
    std::string reason = "invalid name";
    if (fileName.empty() || !CreateRepositoryFile(path + fileName, reason)) {
        ShowWarning(
            TranslateDef("[RepositoryNotSaved]", "Die Objektablage konnte nicht gespeichert werden:") + "\n" +
            path + typed + "\n" + reason);
        return;
    }
    // Refilling clears the selection, so the new repository must still be chosen in the list.
    FillRepositoryList();
}

void TAddObjectToRepDlg::accept() {
    const std::string name = NameEdit->text().trimmed().toStdString();
    // Without a loaded repository or an element nothing is stored, and the dialog still closes as
    // accepted.
    if (loaded && element != nullptr) {
        if (!AddRepositoryObject(base.base.get(), name, scaleValue, element)) {
            // A failed add shows no message here and leaves the dialog open.
            return;
        }
        std::string reason;
        if (!SaveRepository(base, reason)) {
            ShowWarning(
                TranslateDef("[RepositoryNotSaved]", "Die Objektablage konnte nicht gespeichert werden:") +
                "\n" + base.fileName + "\n" + reason);
            return;
        }
    }
    QDialog::accept();
}
