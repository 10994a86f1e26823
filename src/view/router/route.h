#pragma once

#include <any>
#include <functional>

#include <QString>

class QWidget;

// One entry of a route table: the path it answers, its name, and how its page is made from the
// argument of the navigation call. A builder may throw ArgumentError for a missing or wrong
// argument; the router then shows its error page instead.
struct Route {
    QString path;
    QString name;
    std::function<QWidget*(const std::any& extra)> build;
};
