// Writes the program's window icon into a hicolor icon theme folder, one PNG
// per size it is painted at, so the desktop shows the same picture as the
// window: make-icons OUT_FOLDER ICON_NAME
//   -> OUT_FOLDER/hicolor/<n>x<n>/apps/ICON_NAME.png

#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <cstdio>

#include "UToolIcons.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make-icons OUT_FOLDER ICON_NAME\n");
        return 2;
    }
    // Painting needs no screen; a build machine has none.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    const QIcon icon = PlannerIcon();
    for (const int size : kPlannerIconSizes) {
        const QString sizeFolder = QStringLiteral("%1/hicolor/%2x%2/apps").arg(folder).arg(size);
        const QString file = sizeFolder + QLatin1Char('/') + name + QStringLiteral(".png");
        const QPixmap pixmap = icon.pixmap(QSize(size, size), 1.0);
        if (!QDir().mkpath(sizeFolder) || pixmap.size() != QSize(size, size) || !pixmap.save(file, "PNG")) {
            std::fprintf(stderr, "make-icons: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
