#pragma once

#include <memory>

#include <QWidget>

#include "base/provider/provider_container.h"
#include "core/repository/http_repository.h"
#include "core/syncing/remote_worker.h"

class ResumeHook;

// Sits between the root view and the application view and keeps, for as long as it lives (the
// run), the free server-list worker and the one HTTP service; it answers each return of the
// application to the foreground with its ResumeHook (with the ad service and the subscription
// update that the run has).
class SyncWorkerContainer final : public QWidget {
    Q_OBJECT

public:
    SyncWorkerContainer(ProviderContainer& container, QWidget* child, QWidget* parent = nullptr);
    ~SyncWorkerContainer() override;
    Q_DISABLE_COPY_MOVE(SyncWorkerContainer)

private:
    ProviderWatch<HttpRepository> m_http;
    ProviderWatch<RemoteWorker> m_worker;
    std::unique_ptr<ResumeHook> m_resumeHook;
};
