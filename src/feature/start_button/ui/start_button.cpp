#include "feature/start_button/ui/start_button.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "base/async/clock.h"

namespace {

// The drawing's own units; the widget scales them to fit, at most 1.3 times.
constexpr double outerDisc = 380;
constexpr double middleDisc = 280;
constexpr double innerDisc = 180;
constexpr double ringDiameter = 106;
constexpr double ringStroke = 6;
constexpr double badgeDiameter = 100;
constexpr double scale = 1.3;
const QColor accentGreen(0x2E, 0xCC, 0x71);

void drawRocket(QPainter& painter) {
    // A rocket pointing up and to the right, about 44 units long, centred on the origin.
    painter.save();
    painter.rotate(45);
    QPainterPath body;
    body.moveTo(0, -22);
    body.cubicTo(9, -12, 9, 6, 6, 14);
    body.lineTo(-6, 14);
    body.cubicTo(-9, 6, -9, -12, 0, -22);
    painter.setBrush(Qt::white);
    painter.setPen(Qt::NoPen);
    painter.drawPath(body);
    QPainterPath fins;
    fins.moveTo(-6, 4);
    fins.lineTo(-13, 16);
    fins.lineTo(-6, 13);
    fins.moveTo(6, 4);
    fins.lineTo(13, 16);
    fins.lineTo(6, 13);
    painter.drawPath(fins);
    painter.setBrush(QColor(0x8E, 0x75, 0xB5));
    painter.drawEllipse(QPointF(0, -6), 4, 4);
    painter.setBrush(QColor(0xFF, 0x9F, 0x43));
    painter.drawEllipse(QRectF(-3.5, 15, 7, 8));
    painter.restore();
}

void drawDiscs(QPainter& painter) {
    painter.setPen(Qt::NoPen);
    const double discs[] = {outerDisc, middleDisc, innerDisc};
    const int alphas[] = {0x10, 0x18, 0x24};
    for (int i = 0; i < 3; ++i) {
        painter.setBrush(QColor(0x5E, 0x67, 0xB0, alphas[i]));
        painter.drawEllipse(QPointF(), discs[i] / 2, discs[i] / 2);
    }
}

void drawRing(QPainter& painter) {
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(accentGreen, ringStroke));
    painter.drawEllipse(QPointF(), ringDiameter / 2, ringDiameter / 2);
}

void drawBadge(QPainter& painter) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x8E, 0x75, 0xB5));
    painter.drawEllipse(QPointF(), badgeDiameter / 2, badgeDiameter / 2);
    drawRocket(painter);
}

}  // namespace

StartButton::StartButton(Clock& clock, QWidget* parent) : QWidget(parent), m_clock(clock) {
    // A stable name: the tutorial finds the button by it.
    setObjectName(QStringLiteral("startButton"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(&m_frames, &QTimer::timeout, this, &StartButton::onFrame);
}

void StartButton::setStatus(StartButtonStatus status, VpnState connection) {
    m_status = status;
    m_connection = connection;
    updateFrames();
    update();
}

bool StartButton::showsFullRing() const {
    return m_status == StartButtonStatus::connected || m_connection == VpnState::started;
}

void StartButton::updateFrames() {
    const bool moving = showsFullRing() || m_status == StartButtonStatus::connecting;
    const QWidget* top = window();
    const bool seen = isVisible() && !(top && top->isMinimized());
    if (!moving || !seen) {
        m_frames.stop();
        return;
    }
    const int interval = showsFullRing() ? rippleFrameMs() : spinnerFrameMs;
    if (!m_frames.isActive() || m_frames.interval() != interval) {
        m_frames.start(interval);
    }
}

int StartButton::rippleFrameMs() const {
    // A ripple crosses from the ring to the outer disc in three seconds.
    const double pixelsPerSecond = (outerDisc - ringDiameter) / 2 / 3.0 * drawingScale();
    const double frame = 1000.0 * 1.5 / std::max(pixelsPerSecond, 1.0);
    return static_cast<int>(std::clamp(frame, double(spinnerFrameMs), 100.0));
}

void StartButton::onFrame() {
    update(discsRect());
}

QSize StartButton::sizeHint() const {
    const int side = static_cast<int>(outerDisc * scale / 1.6);
    return {side, side};
}

double StartButton::secondsNow() const {
    using namespace std::chrono;
    const auto sinceEpoch = duration_cast<milliseconds>(m_clock.now().time_since_epoch()).count();
    return static_cast<double>(sinceEpoch % 86'400'000) / 1000.0;
}

double StartButton::drawingScale() const {
    return std::min(std::min(width(), height()) / outerDisc, scale);
}

QRect StartButton::discsRect() const {
    const double side = outerDisc * drawingScale();
    const QRectF square(width() / 2.0 - side / 2, height() / 2.0 - side / 2, side, side);
    return square.toAlignedRect().adjusted(-1, -1, 1, 1).intersected(rect());
}

QPixmap StartButton::layer(void (*draw)(QPainter&)) const {
    const qreal ratio = devicePixelRatioF();
    const QRect area = discsRect();
    QPixmap pixmap(area.size() * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0 - area.x(), height() / 2.0 - area.y());
    painter.scale(drawingScale(), drawingScale());
    draw(painter);
    return pixmap;
}

void StartButton::paintEvent(QPaintEvent*) {
    const QRect area = discsRect();
    if (m_discs.isNull() || m_discs.deviceIndependentSize().toSize() != area.size() ||
        m_discs.devicePixelRatio() != devicePixelRatioF()) {
        m_discs = layer(drawDiscs);
        m_ring = layer(drawRing);
        m_badge = layer(drawBadge);
    }
    QPainter painter(this);
    painter.drawPixmap(area.topLeft(), m_discs);
    const double seconds = secondsNow();
    if (showsFullRing()) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(width() / 2.0, height() / 2.0);
        painter.scale(drawingScale(), drawingScale());
        painter.setPen(Qt::NoPen);
        // Three ripples a second apart, each spreading from the ring to the outer disc.
        for (int wave = 0; wave < 3; ++wave) {
            const double phase = std::fmod(seconds + wave, 3.0) / 3.0;
            const double radius = ringDiameter / 2 + phase * (outerDisc - ringDiameter) / 2;
            QColor colour = accentGreen;
            colour.setAlphaF(0.45 * (1.0 - phase));
            painter.setBrush(colour);
            painter.drawEllipse(QPointF(), radius, radius);
        }
        painter.restore();
        painter.drawPixmap(area.topLeft(), m_ring);
    } else if (m_status == StartButtonStatus::connecting) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(width() / 2.0, height() / 2.0);
        painter.scale(drawingScale(), drawingScale());
        const double turn = std::fmod(seconds, 1.2) / 1.2;
        const QRectF ring(-ringDiameter / 2, -ringDiameter / 2, ringDiameter, ringDiameter);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(accentGreen, ringStroke, Qt::SolidLine, Qt::RoundCap));
        const int start = static_cast<int>(-turn * 360 * 16);
        painter.drawArc(ring, start, 100 * 16);
        painter.restore();
    }
    painter.drawPixmap(area.topLeft(), m_badge);
}

void StartButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Q_EMIT pressed();
    }
}

void StartButton::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Minimising reaches only the window, so the button listens there.
    if (QWidget* top = window(); top != m_watchedWindow) {
        if (m_watchedWindow) {
            m_watchedWindow->removeEventFilter(this);
        }
        m_watchedWindow = top;
        m_watchedWindow->installEventFilter(this);
    }
    updateFrames();
}

void StartButton::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    updateFrames();
}

void StartButton::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_discs = QPixmap();
    updateFrames();
}

bool StartButton::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_watchedWindow && event->type() == QEvent::WindowStateChange) {
        updateFrames();
    }
    return QWidget::eventFilter(watched, event);
}
