/*
 * Paints the round start button from cached pictures and asks for repaints only where an animation
 * changes them. Status, visibility and size changes go through updateFrames, which runs one timer
 * at the pace of the ripples or the spinner; a tick calls onFrame, which requests an area, and
 * paintEvent then picks the frame from the clock. m_shownFrame ties the two together, as changes
 * are measured from the frame painted last. An empty m_layersArea makes the next paint rebuild the
 * cached layers. Moves, resizes, shows and style changes drop the opaque backdrop, and a queued
 * look at the ancestors may bring it back.
 */
#include "feature/start_button/ui/start_button.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRegion>

#include "base/async/clock.h"
#include "feature/start_button/ui/start_button_discs.h"

namespace {

// The drawing's own units (StartButtonDiscs's); the widget scales them to fit, at most 1.3 times.
constexpr double outerDisc = StartButtonDiscs::outerDisc;
constexpr double ringDiameter = StartButtonDiscs::ringDiameter;
constexpr double ringStroke = 6;
constexpr double badgeDiameter = StartButtonDiscs::badgeDiameter;
constexpr double scale = 1.3;
const QColor accentGreen(0x2E, 0xCC, 0x71);

void drawRocket(QPainter& painter) {
    // A rocket pointing up and to the right, about 44 units long, centred on the origin.
    painter.save();
    // The path below points straight up; this clockwise turn leans it to the right.
    painter.rotate(45);
    QPainterPath body;
    body.moveTo(0, -22);
    body.cubicTo(9, -12, 9, 6, 6, 14);
    body.lineTo(-6, 14);
    body.cubicTo(-9, 6, -9, -12, 0, -22);
    painter.setBrush(Qt::white);
    painter.setPen(Qt::NoPen);
    painter.drawPath(body);
    // Each fin is left open after its third point: filling closes it, and without a pen the
    // missing edge cannot show.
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

// The stroke lies half inside and half outside the circle, so the ring reaches ringDiameter +
// ringStroke across; areas that must hold it are measured with that sum.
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

void drawRingAndBadge(QPainter& painter) {
    drawRing(painter);
    drawBadge(painter);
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
    // The connection's figures change every second; what the button shows changes seldom.
    const bool same = status == m_status && connection == m_connection;
    m_status = status;
    m_connection = connection;
    // Called even when nothing changed, which costs little: a timer that already has the right
    // interval is left alone.
    updateFrames();
    if (!same) {
        update();
    }
}

// A started connection gives the full ring whatever the status says, so the ripples win over the
// connecting arc.
bool StartButton::showsFullRing() const {
    return m_status == StartButtonStatus::connected || m_connection == VpnState::started;
}

void StartButton::updateFrames() {
    const bool moving = showsFullRing() || m_status == StartButtonStatus::connecting;
    const QWidget* top = window();
    const bool seen = isVisible() && !(top && top->isMinimized());
    if (!showsFullRing() || !seen) {
        // The ripples' frames are drawn anew when they start again.
        m_discs.forgetCycle();
        m_shownFrame = -1;
    }
    // Once stopped, no tick checks for visibility again; a show, a window state change, a resize
    // or setStatus has to call this to restart the frames.
    if (!moving || !seen) {
        m_frames.stop();
        return;
    }
    const int interval = showsFullRing() ? rippleFrameMs() : spinnerFrameMs;
    // Starting a running timer begins its interval anew, so doing it at every call would delay the
    // next tick.
    if (!m_frames.isActive() || m_frames.interval() != interval) {
        m_frames.start(interval);
    }
}

// A ripple speed of 36 pixels a second gives 12 frames, and 60 gives 20, cut to 15. The lower
// bound also keeps the result above zero for an empty widget, which matters because rippleFrameMs
// and rippleFrameAt divide by it.
int StartButton::rippleFramesPerSecond() const {
    // A ripple crosses from the ring to the outer disc in three seconds.
    const double pixelsPerSecond = (outerDisc - ringDiameter) / 2 / 3.0 * drawingScale();
    return std::clamp(static_cast<int>(std::lround(pixelsPerSecond / 3.0)), fewestRippleFrames,
                      mostRippleFrames);
}

// Whole milliseconds do not fit each rate exactly: at 15 frames the interval is 67 ms, so 15 ticks
// take 1005 ms. Ticks therefore drift against the clock's frames, and onFrame allows for early and
// late ones.
int StartButton::rippleFrameMs() const {
    return static_cast<int>(std::lround(1000.0 / rippleFramesPerSecond()));
}

// With 12 frames, 7.26 seconds gives 0.26 * 12 = 3.12, frame 3. At 7.97 the product 11.64 rounds
// to 12, which the remainder turns into frame 0 of the next cycle.
int StartButton::rippleFrameAt(double seconds) const {
    const int frames = rippleFramesPerSecond();
    const double inCycle = seconds - std::floor(seconds);
    return static_cast<int>(std::lround(inCycle * frames)) % frames;
}

// Only requests updates. paintEvent reads the clock again, so the frame it paints can be later
// than the one worked out here.
void StartButton::onFrame() {
    if (!showsFullRing()) {
        // While connecting only the arc moves, inside the ring's square.
        update(squareOf(ringDiameter + ringStroke));
        return;
    }
    // A difference between two frames is not enough when an earlier paint left part of the square
    // outdated, or when the layers were drawn for another area.
    if (m_wholeDiscsNext || m_layersArea != discsRect()) {
        m_wholeDiscsNext = false;
        update(discsRect());
        return;
    }
    const int frames = rippleFramesPerSecond();
    const int now = rippleFrameAt(secondsNow());
    // No ripple frame is on screen to measure a change from.
    if (m_shownFrame < 0) {
        update(discsRect());
        return;
    }
    if (now == m_shownFrame) {
        return;  // a tick early: that frame shows already
    }
    // What the ripples change from the frame shown to this one, or to one a frame late.
    const QRect change = m_discs.cycleChange(m_shownFrame, now, frames) |
                         m_discs.cycleChange(m_shownFrame, (now + 1) % frames, frames);
    update(widgetRectOf(change));
}

// Uses the ratio the layers were drawn at, or 1 before the first paint. Rounding goes outwards so
// that no partly covered pixel is missed: at ratio 1.5, device pixels 10 to 20 become 6.67 to
// 13.33, widened to 6 to 14 before the shift to the layers' corner.
QRect StartButton::widgetRectOf(const QRect& picturePart) const {
    const qreal ratio = m_layersRatio > 0 ? m_layersRatio : 1;
    const QRectF part(QPointF(picturePart.topLeft()) / ratio, QSizeF(picturePart.size()) / ratio);
    return part.translated(m_layersArea.topLeft()).toAlignedRect().intersected(m_layersArea);
}

// Asks for 1.3 / 1.6, about 0.81, of the outer disc's units; a layout that gives more room lets
// drawingScale grow up to its cap.
QSize StartButton::sizeHint() const {
    const int side = static_cast<int>(outerDisc * scale / 1.6);
    return {side, side};
}

// A day holds a whole number of both cycles, the ripples' one second and the spinner's 1.2 seconds
// (72000 turns), so neither animation jumps when the value wraps to zero.
double StartButton::secondsNow() const {
    using namespace std::chrono;
    const auto sinceEpoch = duration_cast<milliseconds>(m_clock.now().time_since_epoch()).count();
    return static_cast<double>(sinceEpoch % 86'400'000) / 1000.0;
}

double StartButton::drawingScale() const {
    return std::min(std::min(width(), height()) / outerDisc, scale);
}

QRect StartButton::discsRect() const {
    return squareOf(outerDisc);
}

// Rounded outwards with a pixel more on each side for antialiased edges, then clipped to the
// widget. Clipping and rounding can shift the middle of the result, so drawing code takes its
// origin from the widget's centre, not from this rectangle's.
QRect StartButton::squareOf(double diameter) const {
    const double side = diameter * drawingScale();
    const QRectF square(width() / 2.0 - side / 2, height() / 2.0 - side / 2, side, side);
    return square.toAlignedRect().adjusted(-1, -1, 1, 1).intersected(rect());
}

// The pixmap carries the pixel ratio, so the painter works in widget pixels; the translation puts
// the origin on the widget's centre as seen from the corner of `area`.
QPixmap StartButton::layer(void (*draw)(QPainter&), const QRect& area) const {
    const qreal ratio = devicePixelRatioF();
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

void StartButton::paintEvent(QPaintEvent* event) {
    const QRect area = discsRect();
    const QRect ringArea = squareOf(ringDiameter + ringStroke);
    const QRect badgeArea = squareOf(badgeDiameter);
    const qreal ratio = devicePixelRatioF();
    // The ratio is checked too, since it can change without a resize, for example on another
    // screen. The frame shown is forgotten because it belonged to the old picture.
    if (m_layersArea != area || m_layersRatio != ratio) {
        m_layersArea = area;
        m_layersRatio = ratio;
        m_shownFrame = -1;
        const QPointF centre((width() / 2.0 - area.x()) * ratio,
                             (height() / 2.0 - area.y()) * ratio);
        m_discs.setGeometry({.size = area.size() * ratio,
                             .centre = centre,
                             .pixelsPerUnit = drawingScale() * ratio,
                             .devicePixelRatio = ratio,
                             .backdrop = m_backdrop});
        // The ring and the badge over the ripples' frames, on the pixels of the discs' picture.
        const QRect ringPixels = QRectF(QPointF(ringArea.topLeft() - area.topLeft()) * ratio,
                                        QSizeF(ringArea.size()) * ratio)
                                     .toAlignedRect();
        // Unlike the pixmap from layer, this image carries no pixel ratio, so the ratio goes into
        // the painter's scale and the centre is given in device pixels.
        QImage cover(ringPixels.size(), QImage::Format_ARGB32_Premultiplied);
        cover.fill(Qt::transparent);
        QPainter coverPainter(&cover);
        coverPainter.setRenderHint(QPainter::Antialiasing);
        coverPainter.translate(centre - QPointF(ringPixels.topLeft()));
        coverPainter.scale(drawingScale() * ratio, drawingScale() * ratio);
        drawRingAndBadge(coverPainter);
        coverPainter.end();
        m_discs.setCover(cover, ringPixels.topLeft());
        m_badge = layer(drawBadge, badgeArea);
    }
    QPainter painter(this);
    // With WA_OpaquePaintEvent set, Qt paints nothing beneath the button, so each pixel of the
    // region has to be filled here or by the discs' picture.
    if (m_backdrop) {
        // Opaque: the backdrop's colour around the discs' square, which is opaque itself.
        for (const QRect& part : event->region().subtracted(area)) {
            painter.fillRect(part, QColor::fromRgb(*m_backdrop));
        }
    }
    if (showsFullRing()) {
        // The discs with the ripples, the ring and the badge over them, in one picture.
        const int frames = rippleFramesPerSecond();
        const int frame = rippleFrameAt(secondsNow());
        painter.drawImage(area.topLeft(), m_discs.cycleFrame(frame, frames));
        // A frame later than its update (or a paint of a part) may have changed more of the
        // picture than is shown now: the next frame shows all of it.
        const QRect changed = m_shownFrame < 0
                                  ? area
                                  : widgetRectOf(m_discs.cycleChange(m_shownFrame, frame, frames));
        // Painting is clipped to the event's region. If frame 3 shows, a tick asks for the changes
        // up to frame 5 and the paint comes at frame 6, some changed pixels can lie outside the
        // region and stay old, although frame 6 is recorded as shown.
        if (!QRegion(changed).subtracted(event->region()).isEmpty()) {
            m_wholeDiscsNext = true;
        }
        m_shownFrame = frame;
        return;
    }
    painter.drawImage(area.topLeft(), m_discs.still());
    if (m_status == StartButtonStatus::connecting) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(width() / 2.0, height() / 2.0);
        painter.scale(drawingScale(), drawingScale());
        // The fraction of a 1.2 second turn that has passed.
        const double turn = std::fmod(secondsNow(), 1.2) / 1.2;
        const QRectF ring(-ringDiameter / 2, -ringDiameter / 2, ringDiameter, ringDiameter);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(accentGreen, ringStroke, Qt::SolidLine, Qt::RoundCap));
        // QPainter counts angles in sixteenths of a degree, counter-clockwise, so the minus sign
        // makes the arc run clockwise. After 0.3 seconds the turn is 0.25 and the start is -1440,
        // which is -90 degrees; the arc spans 100 degrees from there.
        const int start = static_cast<int>(-turn * 360 * 16);
        painter.drawArc(ring, start, 100 * 16);
        painter.restore();
    }
    painter.drawPixmap(badgeArea.topLeft(), m_badge);
}

// Acts on the release, so dragging off the button before letting go cancels the press. The whole
// rectangle counts, not just the disc.
void StartButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Q_EMIT pressed();
    }
}

std::optional<QRgb> StartButton::solidBackdrop() {
    const QWidget* top = window();
    // A button that is its own window has no ancestors to take a colour from.
    if (top == this) {
        return std::nullopt;
    }
    // Nothing of a sibling lies under the button on its way up to the window, and no effect
    // changes how it shows.
    for (const QWidget* widget = this; widget != top; widget = widget->parentWidget()) {
        if (widget->graphicsEffect()) {
            return std::nullopt;
        }
        const QWidget* parent = widget->parentWidget();
        const QRect area(mapTo(parent, QPoint()), size());
        // Qt keeps child widgets in stacking order, lowest first, so those after `widget` lie
        // above it and the search can stop there. Siblings that are windows are passed over
        // because they have their own surface.
        for (const QObject* child : parent->children()) {
            if (child == widget) {
                break;
            }
            const auto* sibling = qobject_cast<const QWidget*>(child);
            if (sibling && !sibling->isWindow() && sibling->isVisible() &&
                sibling->geometry().intersects(area)) {
                return std::nullopt;
            }
        }
    }
    // What the button's ancestors paint under it, each alone, the window first.
    std::vector<QWidget*> ancestors;
    for (QWidget* widget = parentWidget(); widget; widget = widget->parentWidget()) {
        ancestors.push_back(widget);
        if (widget->isWindow()) {
            break;
        }
    }
    QImage picture(size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    // Ancestors were collected from the parent upwards; painting them in reverse lets nearer ones
    // cover the window's background.
    for (auto ancestor = ancestors.rbegin(); ancestor != ancestors.rend(); ++ancestor) {
        QWidget* widget = *ancestor;
        const QRegion area(QRect(mapTo(widget, QPoint()), size()));
        // The flags leave out DrawChildren, which the default includes; with it the button itself
        // would be rendered into the picture.
        widget->render(&picture, QPoint(), area,
                       widget->isWindow() ? QWidget::DrawWindowBackground : QWidget::RenderFlags());
    }
    // Needs a picture of at least one pixel, which findBackdrop ensures by returning early on an
    // empty size.
    const QRgb first = picture.pixel(0, 0);
    if (qAlpha(first) != 255) {
        return std::nullopt;
    }
    // Rows can be compared with `first` directly: at full alpha, premultiplied and plain colour
    // values are the same.
    for (int y = 0; y < picture.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        if (!std::all_of(line, line + picture.width(), [first](QRgb p) { return p == first; })) {
            return std::nullopt;
        }
    }
    return first;
}

void StartButton::forgetBackdrop() {
    // Translucent until the backdrop is looked at again: right whatever lies under the button.
    if (m_backdrop) {
        m_backdrop.reset();
        setAttribute(Qt::WA_OpaquePaintEvent, false);
        // The discs' picture was made with the old backdrop in it, so it has to be rebuilt as
        // well.
        m_layersArea = QRect();
        update();
    }
    // Several events in a row, such as a move with a resize, share one look. It runs from the
    // event loop, and having `this` as context drops it if the button is destroyed first.
    if (!m_backdropPending) {
        m_backdropPending = true;
        QTimer::singleShot(0, this, &StartButton::findBackdrop);
    }
}

void StartButton::findBackdrop() {
    // Cleared before the early return, otherwise a look that came while the button was hidden
    // would block later ones.
    m_backdropPending = false;
    if (!isVisible() || size().isEmpty()) {
        return;  // looked at when it shows
    }
    const std::optional<QRgb> backdrop = solidBackdrop();
    // When no single colour was found before or now, nothing is rebuilt or repainted.
    if (backdrop != m_backdrop) {
        m_backdrop = backdrop;
        setAttribute(Qt::WA_OpaquePaintEvent, backdrop.has_value());
        m_layersArea = QRect();
        update();
    }
}

void StartButton::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    forgetBackdrop();
}

void StartButton::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange ||
        event->type() == QEvent::ParentChange) {
        forgetBackdrop();
    }
}

void StartButton::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    forgetBackdrop();
    // Minimising reaches only the window, so the button listens there.
    if (QWidget* top = window(); top != m_watchedWindow) {
        if (m_watchedWindow) {
            m_watchedWindow->removeEventFilter(this);
        }
        // The button may have been moved to another window since the last show, so the filter
        // moves along. The QPointer reads as null if the old window has been deleted.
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
    // The layers are drawn anew for the new size at the next paint.
    m_layersArea = QRect();
    forgetBackdrop();
    // The size sets the ripples' speed in pixels, so the timer may need another interval.
    updateFrames();
}

bool StartButton::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_watchedWindow && event->type() == QEvent::WindowStateChange) {
        updateFrames();
    }
    // The event is only observed: the base class's result is passed on, so the window still
    // handles it.
    return QWidget::eventFilter(watched, event);
}
