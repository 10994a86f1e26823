#pragma once

#include <QWidget>

#include "base/async/clock.h"
#include "base/provider/provider_container.h"

class SkarnelioApp;

// The root view of the run over the root container that start-up made; start-up builds it last,
// once the native core runs, and gives it to the window (DesktopAppManager::setRootView). Between
// it and the application view sits the SyncWorkerContainer, which keeps the free server-list
// worker for the run.
class App final : public QWidget {
    Q_OBJECT

public:
    explicit App(ProviderContainer& container, Clock& clock = Clock::system(),
                 QWidget* parent = nullptr);

    SkarnelioApp* view() const { return m_view; }

private:
    SkarnelioApp* m_view;
};
