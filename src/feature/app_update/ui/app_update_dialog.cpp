/*
 * Builds the update offer from the notifier's current state and runs it as a modal dialog.
 * openDialog creates the dialog and waits until it is done; the close button goes through
 * onCloseClicked, which records the time before it finishes the dialog.
 */
#include "feature/app_update/ui/app_update_dialog.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "core/services/url_opener.h"
#include "feature/app_update/app_updater_notifier.h"
#include "feature/app_update/ui/app_update_widget.h"
#include "view/dialog/open_modal.h"

AppUpdateDialog::AppUpdateDialog(std::shared_ptr<AppUpdaterNotifier> updater, UrlOpener& opener,
                                 QWidget* parent)
    : DialogPanel(parent), m_updater(std::move(updater)), m_close(new QPushButton) {
    auto* row = new QWidget;
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->addStretch();
    m_close->setObjectName(QStringLiteral("close"));
    m_close->setProperty("variant", QStringLiteral("text"));
    m_close->setText(QStringLiteral("\u2715"));
    m_close->setCursor(Qt::PointingHandCursor);
    // The button was created without a parent; the row's layout gives it one.
    rowLayout->addWidget(m_close);
    setTitle(row);
    // The state is read once, here; this class does not follow later changes.
    setContent(new AppUpdateWidget(m_updater->state(), opener), true);
    setMinimumWidth(360);
    connect(m_close, &QPushButton::clicked, this, &AppUpdateDialog::onCloseClicked);
}

QCoro::Task<void> AppUpdateDialog::openDialog(QWidget* context,
                                              std::shared_ptr<AppUpdaterNotifier> updater,
                                              std::shared_ptr<UrlOpener> opener) {
    auto* dialog = new AppUpdateDialog(std::move(updater), *opener);
    // `opener` stays in this frame while the dialog, whose buttons use it, is open.
    QCoro::Task<std::optional<bool>> shown = openModal<bool>(context, dialog);
    // The result is dropped, since onCloseClicked has already recorded a close and a mere
    // dismissal leaves no record.
    co_await shown;
}

void AppUpdateDialog::onCloseClicked() {
    m_updater->isSeen();
    finish(true);
}
