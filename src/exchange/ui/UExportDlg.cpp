/*
 * Runs File › Export for a plan. A file dialog offers the export formats and proposes the plan's
 * name beside the plan, or in the user's plans folder when that folder cannot be written. When no
 * extension is typed, the chosen filter supplies one, and the extension then decides the export
 * kind. TExportDlg then asks whether to export all or the selection and, for kinds with a size,
 * the pixel size, which it stores back for next time. Finally ExportPlanFile writes the file, and
 * any failure status becomes a translated message.
 */
#include "UExportDlg.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "UMessageBoxes.h"
#include "USettings.h"
#include "UTransAssi.h"
#include "UTransAssiWindow.h"

namespace {

QSpinBox* SideSpin(QWidget* parent, const char* name, int value) {
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QString::fromLatin1(name));
    // setValue is called after the range is set, so a stored size outside
    // kExportMinSide..kExportMaxSide is clamped by the spin box.
    spin->setRange(kExportMinSide, kExportMaxSide);
    spin->setValue(value);
    return spin;
}

// The formats offered in the file dialog, the first one proposed. Filters
// are kept in the classic form "Description|*.a|..."; the dialog takes
// "Description (*.a);;...".
QString ExportFilter() {
    const QStringList parts =
        QString::fromStdString(TranslateDef("[ExportFilter]",
                                            "Bitmap|*.bmp|Metadatei|*.emf|DXF|*.dxf|HPGL|*.plt|"
                                            "HTML|*.html|SVG|*.svg"))
            .split(QLatin1Char('|'));
    QStringList filters;
    // Parts are read in pairs of description and pattern, and a trailing odd part is ignored;
    // "Bitmap|*.bmp|SVG|*.svg" becomes "Bitmap (*.bmp);;SVG (*.svg)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        filters << parts[i].trimmed() + QStringLiteral(" (") + parts[i + 1].trimmed() + QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}

QString ExportFailure(const TExportResult& result, const QString& file) {
    // Unknown kind and nothing to export get their own messages; every other failing status gets
    // the generic text with the file and the exporter's reason.
    switch (result.status) {
        case TExportStatus::UnknownKind:
            return QString::fromStdString(TranslateDef(
                       "[ExportUnknownKind]",
                       "Unbekanntes Format: der Dateiname muss auf .bmp, .emf, .dxf, .plt, .html oder .svg "
                       "enden.")) +
                   QStringLiteral("\n") + file;
        case TExportStatus::NothingToExport:
            return QString::fromStdString(
                TranslateDef("[ExportNothing]", "Es gibt nichts, das exportiert werden könnte."));
        default:
            return QString::fromStdString(TranslateDef("[Export failed]", "Export fehlgeschlagen")) +
                   QStringLiteral(": ") + file + QStringLiteral("\n") + QString::fromStdString(result.reason);
    }
}

}  // namespace

TExportDlg::TExportDlg(TExportKind aKind, bool hasSelection, QWidget* parent) : QDialog(parent), kind(aKind) {
    setObjectName(QStringLiteral("ExportDlg"));
    setWindowTitle(QStringLiteral("Exportieren"));
    // The stored sizes are read first because the spin boxes below are started from them.
    ReadExportSize(options);

    auto* whatBox = new QGroupBox(QStringLiteral("Was soll exportiert werden ?"), this);
    whatBox->setObjectName(QStringLiteral("WhatBox"));
    allRadio = new QRadioButton(QStringLiteral("Alles"), whatBox);
    allRadio->setObjectName(QStringLiteral("AllRadio"));
    allRadio->setChecked(true);
    selectionRadio = new QRadioButton(QStringLiteral("Markierte Auswahl"), whatBox);
    selectionRadio->setObjectName(QStringLiteral("SelectionRadio"));
    // With no selection the radio cannot be checked, so Options never reports selectionOnly then.
    selectionRadio->setEnabled(hasSelection);
    auto* whatLayout = new QVBoxLayout(whatBox);
    whatLayout->addWidget(allRadio);
    whatLayout->addWidget(selectionRadio);

    sizeBox = new QGroupBox(QStringLiteral("Zielgrösse in Pixel"), this);
    sizeBox->setObjectName(QStringLiteral("SizeBox"));
    widthSpin = SideSpin(sizeBox, "WidthSpin", options.bitmapWidth);
    heightSpin = SideSpin(sizeBox, "HeightSpin", options.bitmapHeight);
    auto* widthLabel = new QLabel(QStringLiteral("Breite:"), sizeBox);
    widthLabel->setObjectName(QStringLiteral("WidthLabel"));
    auto* heightLabel = new QLabel(QStringLiteral("Höhe:"), sizeBox);
    heightLabel->setObjectName(QStringLiteral("HeightLabel"));
    auto* sizeLayout = new QFormLayout(sizeBox);
    sizeLayout->addRow(widthLabel, widthSpin);
    sizeLayout->addRow(heightLabel, heightSpin);
    // The size group is shown only for kinds whose export has a pixel size; its values are still
    // read by Options either way.
    sizeBox->setVisible(ExportKindHasSize(kind));

    only2dLabel = new QLabel(QStringLiteral("In dieses Format wird immer 2d exportiert"), this);
    only2dLabel->setObjectName(QStringLiteral("Only2dLabel"));
    only2dLabel->setVisible(kind == TExportKind::Metafile);

    auto* okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("OKBtn"));
    okButton->setDefault(true);
    auto* cancelButton = new QPushButton(QStringLiteral("Abbrechen"), this);
    cancelButton->setObjectName(QStringLiteral("CancelBtn"));
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);

    auto* main = new QVBoxLayout(this);
    main->addWidget(whatBox);
    main->addWidget(sizeBox);
    main->addWidget(only2dLabel);
    main->addLayout(buttons);
    TranslateWidget(this);
}

TExportOptions TExportDlg::Options() const {
    // Starting from the stored options keeps every field this dialog does not show; only the
    // selection flag and the two sizes are overwritten.
    TExportOptions chosen = options;
    chosen.selectionOnly = selectionRadio->isChecked();
    chosen.bitmapWidth = ClampExportSide(widthSpin->value());
    chosen.bitmapHeight = ClampExportSide(heightSpin->value());
    return chosen;
}

void TExportDlg::accept() {
    if (ExportKindHasSize(kind)) {
        // The size is stored before the dialog closes and only for sized kinds, so exporting to
        // another format leaves the remembered size alone.
        StoreExportSize(Options());
    }
    QDialog::accept();
}

void ExportPlanWithDialogs(QWidget* parent, TElement* plan, const std::vector<TElement*>& selection,
                           const QString& planFile) {
    const QFileInfo planInfo(planFile);
    QString selectedFilter;
    // Beside the plan, or in the user's plans folder when the plan's own
    // folder cannot take files (a shipped sample plan).
    QString folder = planInfo.absolutePath();
    // An unnamed plan falls back to the plans folder as well, since its path gives no usable
    // folder.
    if (planInfo.fileName().isEmpty() || !QFileInfo(folder).isWritable()) {
        folder = QString::fromStdString(GetDataFolder(dfPlans, false));
    }
    // The proposal has no extension, so the chosen filter's extension is added below.
    const QString proposed = folder + QStringLiteral("/") + planInfo.completeBaseName();
    QString file = QFileDialog::getSaveFileName(
        parent, QString::fromStdString(TranslateDef("[ExportTitle]", "Plan exportieren")), proposed,
        ExportFilter(), &selectedFilter, QFileDialog::DontUseNativeDialog);
    if (file.isEmpty()) {
        return;
    }
    // A name typed without extension takes the one of the chosen format.
    const int star = selectedFilter.indexOf(QStringLiteral("*."));
    if (QFileInfo(file).suffix().isEmpty() && star >= 0) {
        // From "SVG (*.svg)" the text after "*" is ".svg)", and removing ")" leaves ".svg", so a
        // typed "plan" becomes "plan.svg".
        file += selectedFilter.mid(star + 1).remove(QLatin1Char(')'));
    }
    // The kind follows the final file name, so a typed extension overrides the filter that was
    // selected.
    const TExportKind kind = ExportKindOf(file.toStdString());
    if (kind == TExportKind::None) {
        ShowWarning(ExportFailure({TExportStatus::UnknownKind, {}}, file).toStdString());
        return;
    }
    TExportDlg dialog(kind, !selection.empty(), parent);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    TExportOptions options = dialog.Options();
    // The plan's file name without folder is passed for the exporter's own use.
    options.planName = planInfo.fileName().toStdString();
    const TExportResult result = ExportPlanFile(plan, selection, file.toStdString(), options);
    if (!result.Ok()) {
        ShowWarning(ExportFailure(result, file).toStdString());
    }
}
