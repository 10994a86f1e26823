#pragma once

#include <string>

#include <QString>

// One entry of the tray's context menu. A click reports the item's id, which is fresh for every
// built menu, so that a click on a menu that was replaced meanwhile can be told apart.
struct TrayMenuItem {
    enum class Kind { normal, separator };

    Kind kind = Kind::normal;
    int id = 0;
    std::string key;  // "" for the separator
    QString label;
    bool enabled = true;

    bool operator==(const TrayMenuItem&) const = default;
};
