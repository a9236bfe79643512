/*
 * Builds the information dialog as one vertical column: a bold product label at 1.6 times the
 * inherited font size, the version text, a purpose line, the user's data folder and an OK button
 * that accepts the dialog. Every widget gets an object name, and TranslateWidget runs last, once
 * all the children exist.
 */
#include "AboutDLG.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

#include "USettings.h"
#include "UTransAssi.h"
#include "UTransAssiWindow.h"

TAboutDLG::TAboutDLG(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutDLG"));
    setWindowTitle(QStringLiteral("Info"));

    auto* product = new QLabel(QStringLiteral("LOXEL 4 SE"), this);
    product->setObjectName(QStringLiteral("ProductLabel"));
    QFont productFont = product->font();
    // The size scales the inherited point size, so the title grows with the system font; for
    // example, a 9 point default becomes 14.4 points.
    productFont.setPointSizeF(productFont.pointSizeF() * 1.6);
    productFont.setBold(true);
    product->setFont(productFont);

    auto* version = new QLabel(QStringLiteral("Version %1").arg(QStringLiteral(LOXEL_VERSION_TEXT)), this);
    version->setObjectName(QStringLiteral("VersionLabel"));
    auto* purpose = new QLabel(QStringLiteral("Planung von Modellbahn-Anlagen"), this);
    purpose->setObjectName(QStringLiteral("PurposeLabel"));
    // The folder text is built once, when the dialog is constructed, and shows the data folder as
    // the settings give it at that moment.
    auto* dataFolder = new QLabel(QString::fromStdString(TranslateDef("[YourData]", "Ihre Daten:") + " " +
                                                         GetDataFolder(dfRoot, false)),
                                  this);
    dataFolder->setObjectName(QStringLiteral("DataFolderLabel"));
    // Mouse selection lets the user copy the path out of the label.
    dataFolder->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->setObjectName(QStringLiteral("AboutButtons"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(product);
    layout->addWidget(version);
    layout->addWidget(purpose);
    layout->addWidget(dataFolder);
    layout->addWidget(buttons);

    TranslateWidget(this);
}
