#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "base/state/subscription.h"
#include "core/model/domain.h"
#include "feature/settings/ui/entry_list_screen.h"
#include "view/router/route.h"

class Clock;
class Database;
class Messenger;
class Navigation;
class ProviderContainer;
template <class T>
class GlobalKey;

// The check sites that the server tests request through a server: add, delete (but the seeded
// connectivity checks) and switch each.
class SiteCheckerScreen final : public EntryListScreen {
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

    // Asks for one entry and stores it.
    QCoro::Task<void> openDialog();

private:
    void add() override;
    void remove(const std::string& id) override;
    void setStatus(const std::string& id, bool enabled) override;
    void retranslate() override;
    void onSites(const std::vector<Domain>& sites);
    QCoro::Task<void> removeAfterConfirmation(std::string id);

    Context m_context;
    std::optional<std::vector<Domain>> m_sites;
    Subscription m_subscription;
};
