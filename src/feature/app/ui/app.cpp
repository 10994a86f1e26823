/*
 * Nests the application view in a SyncWorkerContainer that fills the widget without margins, and
 * keeps a pointer to that inner view.
 */
#include "feature/app/ui/app.h"

#include <QVBoxLayout>

#include "feature/app/ui/skarnelio_app.h"
#include "feature/app/ui/sync_worker_container.h"

App::App(ProviderContainer& container, Clock& clock, QWidget* parent)
    : QWidget(parent), m_view(new SkarnelioApp(container, clock)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SyncWorkerContainer(container, m_view));
}
