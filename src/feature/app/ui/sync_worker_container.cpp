/*
 * Acquires its watches and builds the resume hook while it is constructed, then shows the child
 * edge to edge; after that it only holds them.
 */
#include "feature/app/ui/sync_worker_container.h"

#include <QVBoxLayout>

#include "base/provider/read_if_provided.h"
#include "core/app/application_state_source.h"
#include "core/repository/http_repository_providers.h"
#include "core/services/advertising_repository.h"
#include "core/syncing/automatic_subscription_update.h"
#include "core/syncing/resume_hook.h"
#include "core/syncing/sync_remote_worker_provider.h"

SyncWorkerContainer::SyncWorkerContainer(ProviderContainer& container, QWidget* child,
                                         QWidget* parent)
    : QWidget(parent),
      m_http(container.watch(httpRepositoryProvider)),
      m_worker(container.watch(syncRemoteWorkerProvider)),
      m_resumeHook(std::make_unique<ResumeHook>(
          container.read(applicationStateSourceProvider),
          readIfProvided(container, advertisingRepositoryProvider),
          readIfProvided(container, automaticSubscriptionUpdateProvider))) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout makes this widget the child's parent, so the child is deleted with it.
    layout->addWidget(child);
}

// Defined here because deleting through the unique_ptr needs the complete ResumeHook, which the
// header only declares.
SyncWorkerContainer::~SyncWorkerContainer() = default;
