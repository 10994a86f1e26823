#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include <qcoro/qcorotask.h>
#include <QWidget>

#include "feature/developer/debug_overlay_actions.h"
#include "view/router/route.h"

class AuthDebugPortalNotifier;
class DebugItem;
class ProviderContainer;
class QLineEdit;
class QStackedWidget;

// "Debug page": behind the access lock a field "Password"; once the lock is open (for the rest
// of the run) the 24 developer entries. Every failure of an entry is handed to the guarded zone
// and shown in a snack bar, so no error leaves the page unseen.
class DebugOverlayPage final : public QWidget {
    Q_OBJECT

public:
    static constexpr auto location = "/debug";
    static Route getRoute(ProviderContainer& container);

    DebugOverlayPage(ProviderContainer& container, const Clock& clock, QString supportFolder,
                     QWidget* parent = nullptr);
    ~DebugOverlayPage() override;
    Q_DISABLE_COPY_MOVE(DebugOverlayPage)

    QLineEdit* passwordField() const { return m_password; }
    bool showsEntries() const;
    // The entries in their order.
    const std::vector<DebugItem*>& entries() const { return m_items; }

Q_SIGNALS:
    void backClicked();

private:
    struct Entry {
        std::function<QString()> title;
        std::function<void()> onTap;
    };

    std::vector<Entry> makeEntries();
    void onLockChanged(bool unlocked);
    // Reads the titles again, as after every change of a preference.
    void refresh();
    void run(const std::function<void()>& work);
    void runAsync(std::function<QCoro::Task<void>()> work);
    void open(const char* location);
    void showSnack(const QString& text);

    ProviderContainer& m_container;
    DebugOverlayActions m_actions;
    std::shared_ptr<AuthDebugPortalNotifier> m_lock;
    QStackedWidget* m_stack;
    QLineEdit* m_password;
    std::vector<Entry> m_entries;
    std::vector<DebugItem*> m_items;
};
