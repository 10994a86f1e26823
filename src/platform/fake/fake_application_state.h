#pragma once

#include "core/app/application_state_source.h"

// An application state that tests set.
class FakeApplicationState final : public ApplicationStateSource {
    Q_OBJECT

public:
    explicit FakeApplicationState(Qt::ApplicationState state = Qt::ApplicationInactive)
        : m_state(state) {}

    Qt::ApplicationState state() const override { return m_state; }
    // Reports the change as the desktop does: only when the state differs.
    void set(Qt::ApplicationState state) {
        if (state != m_state) {
            m_state = state;
            Q_EMIT stateChanged(state);
        }
    }

private:
    Qt::ApplicationState m_state;
};
