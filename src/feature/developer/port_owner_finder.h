#pragma once

#include <optional>

#include <qcoro/qcorotask.h>
#include <QtGlobal>

// Finds the process that listens on a local TCP port. Nothing when no process listens.
class PortOwnerFinder {
public:
    virtual ~PortOwnerFinder() = default;

    virtual QCoro::Task<std::optional<qint64>> findListener(quint16 port) = 0;
};
