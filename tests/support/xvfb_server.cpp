#include "support/xvfb_server.h"

#include <stdexcept>

#include <QDeadlineTimer>
#include <QRegularExpression>

#include "support/proxy_core/child_process.h"

XvfbServer::XvfbServer(QSize screen) {
    // -displayfd: the server takes the first free display and writes its number to standard
    // output once it accepts clients. -br: a black screen, so that what a window has not painted
    // yet is black.
    m_process = std::make_unique<ChildProcess>(
        QStringLiteral(SKARNELIO_XVFB_EXECUTABLE),
        QStringList{QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                    QStringLiteral("0"),
                    QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
                    QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-br")});
    static const QRegularExpression number(QStringLiteral("^(\\d+)$"),
                                           QRegularExpression::MultilineOption);
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired() && m_process->isRunning()) {
        const auto match = number.match(QString::fromLocal8Bit(m_process->output()));
        if (match.hasMatch()) {
            m_display = QLatin1Char(':') + match.captured(1);
            return;
        }
    }
    throw std::runtime_error("Xvfb did not start: " + m_process->output().toStdString());
}

XvfbServer::~XvfbServer() = default;
