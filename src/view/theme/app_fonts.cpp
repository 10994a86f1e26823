/*
 * Registers the .ttf files of the resource folder :/fonts with Qt's font database, in name order;
 * an empty folder or a file that fails is logged, and loading goes on without an exception.
 */
#include "view/theme/app_fonts.h"

#include <QDir>
#include <QFontDatabase>

#include "base/logging/logger.h"

namespace AppFonts {

void load() {
    const auto& log = Logger::get("AppFonts");
    const QDir folder(QStringLiteral(":/fonts"));
    const auto files = folder.entryList({QStringLiteral("*.ttf")}, QDir::Files, QDir::Name);
    if (files.isEmpty()) {
        log.warning("the application's fonts are missing from the build");
    }
    for (const auto& file : files) {
        if (QFontDatabase::addApplicationFont(folder.filePath(file)) < 0) {
            log.warning("cannot load font " + file.toStdString());
        }
    }
}

}  // namespace AppFonts
