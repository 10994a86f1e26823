#pragma once

#include <memory>

#include <QWidget>

#include "view/router/back_guard.h"
#include "view/router/route.h"

class AppUpdaterNotifier;
class ProviderContainer;
class UrlOpener;

// The page of a required update: the title bar "skarnelio" without a back button and the update's
// content. Nothing leaves it: back is refused and Esc does nothing.
class AppUpdateScreen final : public QWidget, public BackGuard {
    Q_OBJECT

public:
    static constexpr auto location = "/app-update";
    static Route getRoute(ProviderContainer& container);

    AppUpdateScreen(std::shared_ptr<AppUpdaterNotifier> updater, std::shared_ptr<UrlOpener> opener,
                    QWidget* parent = nullptr);

    QCoro::Task<bool> mayPop() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::shared_ptr<AppUpdaterNotifier> m_updater;
    std::shared_ptr<UrlOpener> m_opener;
};
