/*
 * Keeps a stack of entries, top last, in step with the stacked widget that shows their pages.
 * Navigation builds a page from the route table, or an error page; addEntry() puts it on top and
 * announces the location, and removeTop() takes a page off and completes the future that push()
 * gave out. Entries made by go() have no completer, since nobody waits for them.
 */
#include "view/router/router.h"

#include <algorithm>

#include "base/errors/errors.h"
#include "view/router/back_guard.h"
#include "view/router/message_page.h"

Router::Router(std::vector<Route> routes, QWidget* parent)
    : QStackedWidget(parent), m_routes(std::move(routes)) {}

Router::~Router() {
    // Pages go with the widget; anyone still waiting for a pushed page gets no value.
    m_entries.clear();
}

QString Router::noRouteMessage(const QString& location) {
    return QStringLiteral("no routes for location: ") + location;
}

QWidget* Router::buildPage(const QString& location, const std::any& extra) const {
    // Only the part before "?" is matched, so "/a?b=1" finds the route "/a", while the entry keeps
    // the full location. Of two routes with one path the first wins.
    const QString path = location.section(QLatin1Char('?'), 0, 0);
    const auto route = std::find_if(m_routes.begin(), m_routes.end(),
                                    [&path](const Route& r) { return r.path == path; });
    if (route == m_routes.end()) {
        return new MessagePage(QStringLiteral("Error: ") + noRouteMessage(location));
    }
    try {
        return route->build(extra);
    } catch (const ArgumentError& error) {
        return new MessagePage(QStringLiteral("Error: ") + QString::fromStdString(error.what()));
    }
}

void Router::addEntry(Entry entry) {
    // Read before the move, which hands the entry over to the stack.
    auto* page = entry.page.data();
    m_entries.push_back(std::move(entry));
    addWidget(page);
    setCurrentWidget(page);
    Q_EMIT locationChanged(location());
}

void Router::removeTop(std::any result) {
    // The entry leaves the stack before its completer runs, so code resumed by the result finds
    // the stack already shortened.
    auto entry = std::move(m_entries.back());
    m_entries.pop_back();
    // The page may have been deleted elsewhere. removeWidget() only takes it out of the stack, so
    // the deletion is asked for separately.
    if (entry.page) {
        removeWidget(entry.page);
        entry.page->deleteLater();
    }
    if (entry.popped) {
        entry.popped->complete(std::move(result));
    }
}

void Router::go(const QString& location, std::any extra) {
    // Built before the old pages go, so an exception other than ArgumentError leaves the stack as
    // it was.
    auto* page = buildPage(location, extra);
    while (!m_entries.empty()) {
        // Callers waiting for a pushed page get an empty value.
        removeTop({});
    }
    addEntry(Entry{location, page, nullptr});
}

QCoro::Task<std::any> Router::push(const QString& location, std::any extra) {
    auto popped = std::make_unique<Completer<std::any>>();
    // The future is taken while the completer is still at hand; the next line moves it into the
    // entry. As this is no coroutine, the page shows even before the caller awaits.
    auto result = popped->future();
    addEntry(Entry{location, buildPage(location, extra), std::move(popped)});
    return result;
}

void Router::pop(std::any result) {
    // The bottom page stays, so there is a page left to show.
    if (m_entries.size() <= 1) {
        return;
    }
    removeTop(std::move(result));
    setCurrentWidget(m_entries.back().page);
    Q_EMIT locationChanged(location());
}

QCoro::Task<bool> Router::back() {
    if (m_entries.size() <= 1) {
        co_return false;
    }
    // The page can be deleted during the wait below, and the QPointer then turns null.
    QPointer<QWidget> page = m_entries.back().page;
    if (auto* guard = dynamic_cast<BackGuard*>(page.data())) {
        const bool mayGo = co_await guard->mayPop();
        // The stack may have changed while the page asked.
        if (!mayGo || !page || m_entries.empty() || m_entries.back().page != page) {
            co_return false;
        }
    }
    // Popped without a value, so the caller of push() receives an empty result.
    pop();
    co_return true;
}

QString Router::location() const {
    return m_entries.empty() ? QString() : m_entries.back().location;
}

QWidget* Router::currentPage() const {
    return m_entries.empty() ? nullptr : m_entries.back().page.data();
}
