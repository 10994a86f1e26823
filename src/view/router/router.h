#pragma once

#include <any>
#include <memory>
#include <vector>

#include <QPointer>
#include <QStackedWidget>

#include "base/async/completer.h"
#include "core/navigation/navigation.h"
#include "view/router/route.h"

// The page area of the application view and its navigation stack, over a route table. go()
// replaces the stack, push() adds a page and completes when it is popped, pop() takes the top
// page off, and back() does so for the user, asking a page that is a BackGuard first. A location
// that matches no route shows the error page: "Error: " and the router's text for it.
class Router final : public QStackedWidget, public Navigation {
    Q_OBJECT

public:
    Router(std::vector<Route> routes, QWidget* parent = nullptr);
    ~Router() override;

    void go(const QString& location, std::any extra = {}) override;
    QCoro::Task<std::any> push(const QString& location, std::any extra = {}) override;
    void pop(std::any result = {}) override;
    QString location() const override;

    // The user's back action: pops the top page unless it is the last one or refuses to go.
    // Gives whether it popped.
    QCoro::Task<bool> back();

    int depth() const { return static_cast<int>(m_entries.size()); }
    QWidget* currentPage() const;

    // The router's text for a location that matches no route.
    static QString noRouteMessage(const QString& location);

Q_SIGNALS:
    void locationChanged(const QString& location);

private:
    struct Entry {
        QString location;
        QPointer<QWidget> page;
        std::unique_ptr<Completer<std::any>> popped;
    };

    QWidget* buildPage(const QString& location, const std::any& extra) const;
    void addEntry(Entry entry);
    void removeTop(std::any result);

    std::vector<Route> m_routes;
    std::vector<Entry> m_entries;
};
