#pragma once

#include <optional>

#include <qcoro/qcorotask.h>
#include <QtGlobal>

#include "base/provider/provider.h"

// Finds the process that listens on a local TCP port. Nothing when no process listens.
class PortOwnerFinder {
public:
    virtual ~PortOwnerFinder() = default;

    virtual QCoro::Task<std::optional<qint64>> findListener(quint16 port) = 0;
};

// The platform's finder; start-up supplies it.
inline const Provider<PortOwnerFinder> portOwnerFinderProvider{
    "portOwnerFinderProvider", Provider<PortOwnerFinder>::Unimplemented{}};
