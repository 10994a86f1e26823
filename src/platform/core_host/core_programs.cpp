#include "platform/core_host/core_programs.h"

#include <QDir>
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
    if (!programs.core.isEmpty()) {
        const QFileInfo beside(QFileInfo(programs.core).dir(), QStringLiteral("v2ctl"));
        if (beside.isFile() && beside.isExecutable()) {
            programs.apiClient = beside.absoluteFilePath();
        }
    }
    if (programs.apiClient.isEmpty()) {
        programs.apiClient = QStandardPaths::findExecutable(QStringLiteral("v2ctl"));
    }
    return programs;
}
