#pragma once

#include <any>

#include <qcoro/qcorotask.h>
#include <QString>

// The navigation stack of the application's view as code outside the screens sees it. A location
// is a path of the route table ("/add-server"); `extra` is the argument of the route's screen.
class Navigation {
public:
    virtual ~Navigation() = default;

    // Replaces the whole stack with the page of `location`.
    virtual void go(const QString& location, std::any extra = {}) = 0;
    // Puts the page of `location` on top. Completes with the value the page is popped with, empty
    // when it goes without one (popped plainly, or replaced by go()).
    virtual QCoro::Task<std::any> push(const QString& location, std::any extra = {}) = 0;
    // Takes the top page off, handing `result` to its push(); the last page stays.
    virtual void pop(std::any result = {}) = 0;
    // The location of the top page.
    virtual QString location() const = 0;
};
