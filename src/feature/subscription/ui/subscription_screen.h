#pragma once

#include <memory>
#include <vector>

#include <qcoro/qcorotask.h>
#include <QWidget>

#include "base/provider/provider_container.h"
#include "base/state/async_value_notifier.h"
#include "core/model/subscription.h"
#include "view/router/route.h"

class QLineEdit;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class ScreenAppBar;
class ShareService;
class SubscriptionNotifier;
class SubscriptionRow;
class SubscriptionSearchNotifier;
class TextLabel;

// The screen of "/subscription": every subscription, filtered by the search (its address or
// remark contains the text, case-sensitive), with the count in the title, the refresh of all and
// the search in the bar. A row opens the subscription's form; its actions show the share link as
// a QR code, copy it, share it, or delete the subscription with its servers after asking.
class SubscriptionScreen final : public QWidget {
    Q_OBJECT

public:
    static constexpr auto location = "/subscription";
    static Route getRoute(ProviderContainer& container);

    explicit SubscriptionScreen(ProviderContainer& container, QWidget* parent = nullptr);

    ScreenAppBar* appBar() const { return m_appBar; }
    QLineEdit* searchField() const { return m_search; }
    QToolButton* searchButton() const { return m_searchButton; }
    QToolButton* refreshAllButton() const { return m_refreshAll; }
    TextLabel* emptyLabel() const { return m_empty; }
    std::vector<SubscriptionRow*> rows() const { return m_rowWidgets; }

protected:
    void changeEvent(QEvent* event) override;

private:
    using Subscriptions = std::vector<Model::Subscription>;

    void rebuild();
    void retranslate();
    void onRefreshAllClicked();
    void onOpen(const Model::Subscription& subscription);
    void onQrCode(const Model::Subscription& subscription);
    void onCopy(const Model::Subscription& subscription);
    void onShare(const Model::Subscription& subscription);
    static QCoro::Task<void> confirmDelete(QPointer<SubscriptionScreen> screen,
                                           std::shared_ptr<SubscriptionNotifier> notifier,
                                           std::string id);
    QString shareText(const Model::Subscription& subscription) const;

    ProviderContainer& m_container;
    std::shared_ptr<SubscriptionNotifier> m_notifier;
    ProviderWatch<AsyncValueNotifier<Subscriptions>> m_subscriptions;
    std::shared_ptr<SubscriptionSearchNotifier> m_searchState;
    ScreenAppBar* m_appBar;
    QToolButton* m_searchButton;
    QToolButton* m_refreshAll;
    QStackedWidget* m_refreshSlot;
    QLineEdit* m_search;
    QWidget* m_list;
    QVBoxLayout* m_rows;
    TextLabel* m_empty;
    std::vector<SubscriptionRow*> m_rowWidgets;
    int m_shown = 0;
};
