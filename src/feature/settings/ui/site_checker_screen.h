#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>
#include <QWidget>

#include "base/state/subscription.h"
#include "core/model/domain.h"
#include "core/view/router/route.h"

class Clock;
class Database;
class EntryListPage;
class Messenger;
class Navigation;
class ProviderContainer;
template <class T>
class GlobalKey;

// The check sites that the server tests request through a server: add, delete (but the seeded
// connectivity checks) and switch each.
class SiteCheckerScreen final : public QWidget {
    Q_OBJECT

public:
    struct Context {
        std::shared_ptr<Database> database;
        std::shared_ptr<GlobalKey<Navigation>> navigator;
        std::shared_ptr<GlobalKey<Messenger>> messenger;
        Clock* clock = nullptr;
    };

    static inline const char* const location = "/site-checker";
    static Route getRoute(ProviderContainer& container);

    explicit SiteCheckerScreen(Context context, QWidget* parent = nullptr);

    EntryListPage* page() const { return m_page; }
    // Asks for one entry and stores it.
    QCoro::Task<void> openDialog();

protected:
    void changeEvent(QEvent* event) override;

private:
    void onSites(const std::vector<Domain>& sites);
    QCoro::Task<void> remove(std::string id);
    void setStatus(const std::string& id, bool enabled);
    void showError(const std::exception& error);
    void retranslate();

    Context m_context;
    EntryListPage* m_page;
    std::optional<std::vector<Domain>> m_sites;
    Subscription m_subscription;
};
