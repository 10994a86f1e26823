/*
 * Finds the core program: a path in the variable wins, and when it names no executable file the
 * result is empty, without a search of PATH.
 */
#include "platform/core_host/core_programs.h"

#include <QFileInfo>
#include <QStandardPaths>

CorePrograms CorePrograms::locate() {
    CorePrograms programs;
    const QString configured = qEnvironmentVariable(pathVariable);
    if (!configured.isEmpty()) {
        const QFileInfo file(configured);
        programs.core = file.isFile() && file.isExecutable() ? file.absoluteFilePath() : QString();
    } else {
        programs.core = QStandardPaths::findExecutable(QStringLiteral("v2ray"));
    }
    return programs;
}
