#pragma once

#include <memory>

#include <qcoro/qcorotask.h>

#include "view/dialog/dialog_panel.h"

class AppUpdaterNotifier;
class QPushButton;
class UrlOpener;

// The offer of an update that is not required: a close button at the end of the top row and the
// update's content. The close button keeps the dialog away for an hour
// (AppUpdaterNotifier::isSeen); a click beside the dialog only dismisses it.
class AppUpdateDialog final : public DialogPanel {
    Q_OBJECT

public:
    AppUpdateDialog(std::shared_ptr<AppUpdaterNotifier> updater, UrlOpener& opener,
                    QWidget* parent = nullptr);

    static QCoro::Task<void> openDialog(QWidget* context,
                                        std::shared_ptr<AppUpdaterNotifier> updater,
                                        std::shared_ptr<UrlOpener> opener);

    QPushButton* closeButton() const { return m_close; }

private:
    void onCloseClicked();

    std::shared_ptr<AppUpdaterNotifier> m_updater;
    QPushButton* m_close;
};
