#pragma once

#include "core/app/application_state_source.h"

// The application state that Qt reports for the application's windows.
class QtApplicationState final : public ApplicationStateSource {
    Q_OBJECT

public:
    // Needs the QGuiApplication of the run.
    QtApplicationState();

    Qt::ApplicationState state() const override;
};
