#pragma once

#include <memory>

#include <QSize>
#include <QString>

class ChildProcess;

// An X server of the test's own: Xvfb on a display number it picks itself (so that tests running
// side by side never meet), without TCP, on a black screen, stopped when this goes.
class XvfbServer final {
public:
    explicit XvfbServer(QSize screen = QSize(1920, 1080));
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // ":N", for DISPLAY.
    const QString& display() const { return m_display; }

private:
    std::unique_ptr<ChildProcess> m_process;
    QString m_display;
};
