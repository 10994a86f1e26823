#include "display_connection.h"

#include <xcb/xcb.h>
#include <QDir>
#include <QLocalSocket>

namespace DisplayConnection {

bool canOpenX11(const QString& display) {
    const QByteArray name = display.toLocal8Bit();
    xcb_connection_t* connection = xcb_connect(name.constData(), nullptr);
    const bool open = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return open;
}

bool canOpenWayland(const QString& display, const QProcessEnvironment& environment) {
    const QString runtime = environment.value(QStringLiteral("XDG_RUNTIME_DIR"));
    // Wayland's clients look a relative name up in XDG_RUNTIME_DIR only.
    if (!QDir::isAbsolutePath(display) && !QDir::isAbsolutePath(runtime)) {
        return false;
    }
    const QString path = QDir::isAbsolutePath(display) ? display : QDir(runtime).filePath(display);
    QLocalSocket socket;
    socket.connectToServer(path);
    // A local socket connects at once or is refused; the wait only bounds a server that hangs.
    return socket.waitForConnected(5000);
}

}  // namespace DisplayConnection
