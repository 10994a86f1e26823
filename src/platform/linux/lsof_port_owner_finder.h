#pragma once

#include <QString>

#include "core/system/port_owner_finder.h"

// Asks "lsof -n -P -iTCP:PORT -sTCP:LISTEN" (an argument list, no shell) and reads its
// listening line (parseListeningPid). A missing lsof
// or one that cannot start throws StateError; lsof's exit code is not an error, since it ends
// with 1 when nothing uses the port.
class LsofPortOwnerFinder final : public PortOwnerFinder {
public:
    explicit LsofPortOwnerFinder(QString program = QStringLiteral("lsof"))
        : m_program(std::move(program)) {}

    QCoro::Task<std::optional<qint64>> findListener(quint16 port) override;

private:
    QString m_program;
};
