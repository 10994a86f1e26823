#pragma once

#include <QObject>

#include "base/provider/provider.h"

// Whether the application is in the foreground, as the desktop reports it: active while one of its
// windows has the focus, inactive or hidden otherwise.
class ApplicationStateSource : public QObject {
    Q_OBJECT

public:
    virtual Qt::ApplicationState state() const = 0;

Q_SIGNALS:
    void stateChanged(Qt::ApplicationState state);
};

// The view's source of the run (QtApplicationState); read from any other container it throws
// UnimplementedError.
inline const Provider<ApplicationStateSource> applicationStateSourceProvider{
    "applicationStateSourceProvider", Provider<ApplicationStateSource>::Unimplemented{}};
