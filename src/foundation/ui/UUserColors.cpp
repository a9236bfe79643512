/*
 * Keeps the colour dialog's custom colours in a text file in the settings folder.
 * ChooseColorWithUserColors loads them into QColorDialog's static custom slots before opening the
 * dialog, and saves every slot back only after a valid choice.
 */
#include "UUserColors.h"

#include <QColorDialog>
#include <QFile>
#include <QTextStream>

#include "USettings.h"

namespace {

QString UserColorsPath() {
    return QString::fromStdString(GetDataFolder(dfSettings, false) + "usercolors.dat");
}

}  // namespace

void LoadUserColors() {
    QFile file(UserColorsPath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return;
    }
    QTextStream in(&file);
    // The loop stops at whichever ends first, the dialog's custom slots or the file's lines. An
    // unparsable line leaves its slot unchanged but still uses up that slot index.
    for (int i = 0; i < QColorDialog::customCount() && !in.atEnd(); ++i) {
        const QColor c = QColor::fromString(in.readLine().trimmed());
        if (c.isValid()) {
            QColorDialog::setCustomColor(i, c);
        }
    }
}

void SaveUserColors() {
    QFile file(UserColorsPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate)) {
        return;
    }
    QTextStream out(&file);
    for (int i = 0; i < QColorDialog::customCount(); ++i) {
        out << QColorDialog::customColor(i).name() << '\n';
    }
}

std::optional<std::uint32_t> ChooseColorWithUserColors(QWidget* parent, std::uint32_t current,
                                                       const std::string& title) {
    LoadUserColors();
    const QColor chosen = QColorDialog::getColor(QColor::fromRgb(static_cast<QRgb>(current)), parent,
                                                 QString::fromStdString(title));
    if (!chosen.isValid()) {
        return std::nullopt;
    }
    SaveUserColors();
    // The alpha byte is dropped: an opaque red is 0xFFFF0000 from rgb() and 0xFF0000 here.
    return chosen.rgb() & 0xFFFFFFu;
}
