#pragma once

#include <QProcessEnvironment>
#include <QString>

// Whether the display servers that the environment names would take a client: Qt's platforms
// abort the process where none does, advising to reinstall.
namespace DisplayConnection {

// The X display by its name (":0", "host:1"), with the environment's X authority, as Qt's X
// platform connects.
bool canOpenX11(const QString& display);
// The Wayland display by its name (a socket in XDG_RUNTIME_DIR) or its absolute path.
bool canOpenWayland(const QString& display, const QProcessEnvironment& environment);

}  // namespace DisplayConnection
