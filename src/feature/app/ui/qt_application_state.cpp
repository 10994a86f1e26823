/*
 * Passes Qt's application state changes on as stateChanged; state() asks Qt afresh on each call.
 */
#include "feature/app/ui/qt_application_state.h"

#include <QGuiApplication>

QtApplicationState::QtApplicationState() {
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            &ApplicationStateSource::stateChanged);
}

Qt::ApplicationState QtApplicationState::state() const {
    return QGuiApplication::applicationState();
}
