/*
 * Draws the current tutorial step over the host's window and turns clicks into taps on the
 * sequence. A published step arrives in `onStepChanged`, which resets the per-step state and
 * starts the frame timer; from then on `followTarget` decides at each look whether to hide, wait,
 * explain or point at the control. It leaves the cut-out and the tooltip box in members that
 * painting and hit-testing share, both in the overlay's coordinates. Clicks go back to the
 * sequence, whose effects reach the window's controls through the functions installed by the
 * constructor.
 */
#include "feature/tutorial/ui/tutorial_overlay.h"

#include <algorithm>
#include <cmath>

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "base/async/spawn_guarded.h"
#include "base/state/qt_listen.h"
#include "feature/home/show_case_repository.h"
#include "l10n/app_localizations.h"
#include "l10n/view/interface_language.h"
#include "view/dialog/modal_barrier.h"
#include "view/theme/app_colors.h"
#include "view/theme/custom_typography.h"
#include "view/widgets/text_label.h"

namespace {

// Black at 45 % under an overlay opacity of 0.75.
constexpr int dimAlpha = static_cast<int>(0.45 * 0.75 * 255);
constexpr int cornerRadius = 8;
constexpr int padding = 6;
constexpr int tooltipGap = 12;
constexpr int tooltipMaxWidth = 360;
constexpr int tooltipInset = 14;
constexpr double slideSeconds = 2.0;
constexpr double scaleSeconds = 0.3;
constexpr int slideDistance = 16;
// Milliseconds: about 30 frames a second while the tooltip enters, then five looks a second.
constexpr int frameInterval = 33;
constexpr int followInterval = 200;

// The part of a control that carries what the user sees: the text of a label, the face of a
// button that is wider than its text, and, for a round cut-out, the largest centred square of any
// other control (a round control that stretches draws itself there).
QRect contentRect(const QWidget* widget, CutOut cutOut) {
    const QRect whole = widget->rect();
    if (const auto* label = qobject_cast<const TextLabel*>(widget)) {
        const QFontMetrics metrics(label->styledFont());
        // Four spare pixels beside the measured text, but never wider than the label itself.
        const int width = std::min(whole.width(), metrics.horizontalAdvance(label->text()) + 4);
        QRect text(0, 0, width, whole.height());
        // In a right-to-left layout the text starts at the right edge, so the box moves there.
        if (widget->layoutDirection() == Qt::RightToLeft) {
            text.moveRight(whole.right());
        }
        return text;
    }
    QSize face = whole.size();
    if (qobject_cast<const QAbstractButton*>(widget) != nullptr) {
        if (const QSize hint = widget->sizeHint(); hint.isValid()) {
            // Takes the smaller of each dimension: a button of 300 by 40 with a hint of 120 by 48
            // gives a face of 120 by 40.
            face = hint.boundedTo(face);
        }
    } else if (cutOut == CutOut::circle) {
        // A control of 200 by 80 gives a centred square of 80.
        const int side = std::min(face.width(), face.height());
        face = QSize(side, side);
    }
    QRect centred(QPoint(0, 0), face);
    centred.moveCenter(whole.center());
    return centred;
}

// A click on a control as the user would make it.
void tap(QWidget* widget) {
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->click();
        return;
    }
    // Other widgets get a press and a release at their centre. `sendEvent` returns once the event
    // has been handled, so both events can live on the stack.
    const QPointF centre = QRectF(widget->rect()).center();
    const QPointF global = widget->mapToGlobal(centre);
    QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// Measuring in `placeTooltip` and drawing in `paintEvent` both use this font; if they differed,
// the text would not fit its box.
QFont sentenceFont(const QWidget* overlay) {
    QFont font = overlay->font();
    font.setPixelSize(15);
    return font;
}

}  // namespace

TutorialOverlay::TutorialOverlay(QWidget* host, std::shared_ptr<ShowCaseRepository> tutorial,
                                 Clock& clock)
    : QWidget(host), m_host(host), m_tutorial(std::move(tutorial)), m_clock(clock) {
    setObjectName(QStringLiteral("tutorialOverlay"));
    hide();
    connect(&m_frames, &QTimer::timeout, this, &TutorialOverlay::followTarget);

    auto& effects = m_tutorial->sequence().effects();
    effects.pressStartButton = [this] {
        // The control is looked up at the time of the tap, so one that was rebuilt since the step
        // began is still found.
        if (QWidget* button = findTarget(showCaseStepSpec(ShowCaseStep::five).target)) {
            tap(button);
        }
    };
    effects.pickFirstFastServer = [this]() -> bool {
        const QWidget* dialog = findTarget(showCaseStepSpec(ShowCaseStep::four).target);
        QWidget* row =
            dialog ? dialog->findChild<QWidget*>(QStringLiteral("fastServerRow")) : nullptr;
        // False makes the sequence explain the step; it covers both a dialog that is not there and
        // one without a row.
        if (row == nullptr) {
            return false;
        }
        tap(row);
        return true;
    };
    // Fires at once with the current state, so a tutorial already running when the overlay is
    // built shows without a further step change. The effects are installed before that.
    listenWhileAlive(
        this, m_tutorial->sequence(),
        [this](std::optional<ShowCaseStep> step) { onStepChanged(step); },
        TutorialSequence::Fire::Immediately);
}

TutorialOverlay::~TutorialOverlay() {
    // The taps reach into this window; a tutorial that outlives it must not call them.
    auto& effects = m_tutorial->sequence().effects();
    effects.pressStartButton = nullptr;
    effects.pickFirstFastServer = nullptr;
}

// Also runs when the same step is published again, as happens when its explanation begins or ends,
// so nothing from the earlier showing may survive here.
void TutorialOverlay::onStepChanged(std::optional<ShowCaseStep> step) {
    m_step = step;
    m_target = nullptr;
    m_missingSince.reset();
    m_covered = false;
    m_uncoveredAt.reset();
    m_pressed = false;
    if (!step || !m_host) {
        m_frames.stop();
        hide();
        return;
    }
    // Over the whole window, above its dialogs.
    QWidget* top = m_host->window();
    // The host may sit in another window by now. `setParent` hides the widget, and `appear` shows
    // it again.
    if (parentWidget() != top) {
        setParent(top);
    }
    // Removing the filter first keeps it registered once, however many steps pass.
    top->removeEventFilter(this);
    top->installEventFilter(this);
    // Fetched before the first look, because `placeTooltip` measures these sentences.
    m_sentences = sentences();
    m_stepShown = m_clock.now();
    m_frames.start(frameInterval);
    // The first look happens now instead of one timer interval later.
    followTarget();
}

bool TutorialOverlay::explaining() const {
    return m_tutorial->sequence().explainsMissingTarget();
}

// Needs a current step, since `m_step` is dereferenced without a check.
QStringList TutorialOverlay::sentences() const {
    const AppLocalizations& texts = InterfaceLanguage::texts();
    QStringList shown = tutorialSentences(*m_step, texts);
    if (explaining()) {
        shown << texts.tutorialStepUnavailable();
    }
    return shown;
}

void TutorialOverlay::appear() {
    // The click-through attribute is set only when coming out of hiding. Setting it on each look
    // would make an overlay already drawn lose clicks until its next paint.
    if (isVisible()) {
        return;
    }
    // Until its first frame is on the screen the user sees the window alone, so a click made
    // meanwhile is the window's.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    show();
}

void TutorialOverlay::wakeAfterGrace() {
    // The overlay and the clock are parameters, not captures: a coroutine keeps its parameters in
    // its own frame, while the lambda object is gone once this method returns. The QPointer turns
    // null if the overlay is destroyed during the sleep.
    const auto wake = [](QPointer<TutorialOverlay> overlay, Clock& clock) -> QCoro::Task<void> {
        const bool alive = co_await clock.sleepFor(targetGrace, QPointer<QObject>(overlay.data()));
        if (alive && overlay) {
            overlay->followTarget();
        }
    };
    spawnGuarded(wake(QPointer<TutorialOverlay>(this), m_clock));
}

void TutorialOverlay::showExplanation() {
    QWidget* top = m_host->window();
    if (geometry() != top->rect()) {
        setGeometry(top->rect());
    }
    // Kept to see below whether the box moved and needs a new paint.
    const QRect tooltip = m_tooltip;
    // No cut-out: the tooltip stands in the middle of the dimmed window, and any click goes on.
    m_cutOut = QRect(rect().center(), QSize(0, 0));
    placeTooltip();
    appear();
    // Among siblings the last child lies on top, so the overlay is raised only when something was
    // added or raised above it.
    if (top->children().last() != this) {
        raise();
    }
    // The extra 0.1 s leaves room for about three more frames, so the tooltip is drawn once at its
    // resting place before the pace drops.
    const bool entering = secondsSinceStep() <= slideSeconds + 0.1;
    if (tooltip != m_tooltip || entering) {
        update();
    }
    paceFrames(entering);
}

QWidget* TutorialOverlay::findTarget(const char* name) const {
    if (!m_host) {
        return nullptr;
    }
    // Searches from the window rather than the host, because a dialog's contents lie outside the
    // host.
    const auto candidates = m_host->window()->findChildren<QWidget*>(QString::fromLatin1(name));
    for (QWidget* candidate : candidates) {
        // Several widgets may carry the name; the first one that is visible, has an area and is
        // not inside this overlay wins.
        if (candidate->isVisible() && !candidate->size().isEmpty() && !isAncestorOf(candidate)) {
            return candidate;
        }
    }
    return nullptr;
}

bool TutorialOverlay::coveredByDialog() const {
    const QObjectList& layers = m_host->window()->children();
    // Later children lie on top, so walking backwards meets the topmost visible barrier first, and
    // that one alone decides.
    for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer) {
        const auto* barrier = qobject_cast<const ModalBarrier*>(*layer);
        if (barrier != nullptr && barrier->isVisible()) {
            // The topmost dialog; the fast-servers dialog is the control of step four.
            return barrier->findChild<QWidget*>(
                       QString::fromLatin1(showCaseStepSpec(*m_step).target)) == nullptr;
        }
    }
    return false;
}

bool TutorialOverlay::waitForDialog() {
    if (coveredByDialog()) {
        // The control is there, only covered: no grace runs out while the dialog shows.
        hide();
        // Remembered so that the first look after the dialog has gone can tell that it was there.
        m_covered = true;
        // Forgetting the control makes the tooltip's entry start afresh when it is found again.
        m_target = nullptr;
        m_missingSince.reset();
        return true;
    }
    if (m_covered) {
        m_covered = false;
        // Starts the pause in which `mousePressEvent` ignores clicks.
        m_uncoveredAt = m_clock.now();
    }
    return false;
}

// The order of the checks matters: a covering dialog comes before the search, so that a control
// hidden behind it is not counted as missing, and the explained state comes before the grace,
// which applies only to a step not yet explained.
void TutorialOverlay::followTarget() {
    if (!m_step || !m_host) {
        return;
    }
    if (waitForDialog()) {
        return;
    }
    QWidget* target = findTarget(showCaseStepSpec(*m_step).target);
    if (explaining()) {
        if (target != nullptr) {
            // The step points at its control after all (and its overlay follows it from there).
            m_tutorial->sequence().targetAppeared();
            // Still explaining means that the reason was an empty list of servers, which
            // `targetAppeared` leaves as it is. Otherwise the step was published again and
            // `onStepChanged` has already laid it out.
            if (explaining()) {
                showExplanation();
            }
            return;
        }
        showExplanation();
        return;
    }
    QWidget* top = m_host->window();
    if (target == nullptr) {
        // Transparent while it waits, so that the window stays usable.
        hide();
        const auto now = m_clock.now();
        // The first miss only starts the count: missed at 1000 ms, the step is explained by the
        // first look at 1200 ms or later. A control found in between clears it.
        if (!m_missingSince) {
            m_missingSince = now;
            wakeAfterGrace();
        } else if (now - *m_missingSince >= targetGrace) {
            m_tutorial->sequence().explainMissingTarget();
        }
        return;
    }
    m_missingSince.reset();
    if (target != m_target) {
        m_target = target;
        // The tooltip's animations begin when the control is first seen.
        m_stepShown = m_clock.now();
    }
    if (geometry() != top->rect()) {
        setGeometry(top->rect());
    }
    QRect shape = contentRect(target, showCaseStepSpec(*m_step).cutOut);
    // The overlay fills the window from its top left corner, so window coordinates are also the
    // overlay's.
    shape.moveTopLeft(target->mapTo(top, shape.topLeft()));
    if (showCaseStepSpec(*m_step).cutOut == CutOut::circle) {
        // The longer side decides: a face of 48 by 40 gives a circle of 48 + 12 = 60.
        const int diameter = std::max(shape.width(), shape.height()) + 2 * padding;
        const QPoint centre = shape.center();
        shape = QRect(0, 0, diameter, diameter);
        shape.moveCenter(centre);
    } else {
        shape.adjust(-padding, -padding, padding, padding);
    }
    // The old box and cut-out are compared with the new ones below to decide on a repaint.
    const QRect tooltip = m_tooltip;
    const bool moved = shape != m_cutOut;
    m_cutOut = shape;
    placeTooltip();
    appear();
    if (top->children().last() != this) {
        raise();
    }
    // Drawn again only while something moves: the tooltip's entry or the control. Once the
    // tooltip stands, a slower look is enough to follow the control.
    const bool entering = secondsSinceStep() <= slideSeconds + 0.1;
    if (moved || tooltip != m_tooltip || entering) {
        update();
    }
    paceFrames(entering);
}

void TutorialOverlay::paceFrames(bool entering) {
    // `setInterval` restarts a running timer, so it is called only when the pace changes.
    if (const int interval = entering ? frameInterval : followInterval;
        m_frames.interval() != interval) {
        m_frames.setInterval(interval);
    }
}

void TutorialOverlay::placeTooltip() {
    // Leaves a gap on both sides of a narrow window: one 320 wide gives min(360, 320 - 24) = 296.
    const int width = std::min(tooltipMaxWidth, this->width() - 2 * tooltipGap);
    const QFontMetrics metrics(sentenceFont(this));
    int height = tooltipInset;
    for (const QString& sentence : m_sentences) {
        // The height of 10000 leaves room for the wrapped lines; only the width limits the text.
        height += metrics
                      .boundingRect(QRect(0, 0, width - 2 * tooltipInset, 10000),
                                    Qt::AlignHCenter | Qt::TextWordWrap, sentence)
                      .height() +
                  6;
    }
    // Each sentence added 6 below itself, which the last one does not need. Two sentences 20 high
    // give 14 + 26 + 26 + 8 = 74.
    height += tooltipInset - 6;
    if (explaining()) {
        m_tooltip = QRect(0, 0, width, height);
        m_tooltip.moveCenter(rect().center());
        return;
    }
    const bool below =
        showCaseStepSpec(*m_step).tooltipBelow || m_cutOut.center().y() < this->height() / 2;
    const int y = below ? m_cutOut.bottom() + tooltipGap : m_cutOut.top() - tooltipGap - height;
    int x = m_cutOut.center().x() - width / 2;
    // Keeps the box inside the window. With a window 400 wide, a box of 360 and a cut-out centred
    // at 390, x goes from 210 to 28. The inner `max` keeps the upper bound from falling below the
    // lower one, which `std::clamp` requires.
    x = std::clamp(x, tooltipGap, std::max(tooltipGap, this->width() - tooltipGap - width));
    // A box taller than the window starts at 0. Keeping the box inside may push it over the
    // cut-out.
    m_tooltip = QRect(x, std::clamp(y, 0, std::max(0, this->height() - height)), width, height);
}

double TutorialOverlay::secondsSinceStep() const {
    return std::chrono::duration<double>(m_clock.now() - m_stepShown).count();
}

void TutorialOverlay::paintEvent(QPaintEvent*) {
    if (!m_step) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath dim;
    // With the odd-even rule, the area inside both the window's rectangle and the added shape
    // stays unpainted, which makes the hole.
    dim.setFillRule(Qt::OddEvenFill);
    dim.addRect(QRectF(rect()));
    // An explained step has no control to cut out.
    if (!explaining()) {
        if (showCaseStepSpec(*m_step).cutOut == CutOut::circle) {
            dim.addEllipse(QRectF(m_cutOut));
        } else {
            dim.addRoundedRect(QRectF(m_cutOut), cornerRadius, cornerRadius);
        }
    }
    painter.fillPath(dim, QColor(0, 0, 0, dimAlpha));

    // The tooltip slides towards the control over 2 s and grows to full size over 300 ms.
    const double t = secondsSinceStep();
    const double slide = std::clamp(t / slideSeconds, 0.0, 1.0);
    const double scale = std::clamp(t / scaleSeconds, 0.0, 1.0);
    // Read from the final boxes rather than from the spec, so it holds after the clamping too.
    const bool below = m_tooltip.top() > m_cutOut.center().y();
    // The square slows the slide towards its end: 16 pixels away at the start, 4 after one second,
    // 0 after two.
    const double offset = (1.0 - slide) * (1.0 - slide) * slideDistance * (below ? 1 : -1);
    const QPointF anchor(m_tooltip.center().x(), below ? m_tooltip.top() : m_tooltip.bottom());
    // Moving to the anchor, scaling and moving back makes the tooltip grow out of its edge nearest
    // the control. The slide is added outside the scaling, so it keeps its full distance.
    painter.translate(anchor.x(), anchor.y() + offset);
    painter.scale(scale, scale);
    painter.translate(-anchor);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(Qt::white));
    painter.drawRoundedRect(QRectF(m_tooltip), cornerRadius, cornerRadius);
    painter.setPen(QColor::fromRgba(AppColors::pageBackground));
    painter.setFont(sentenceFont(this));
    painter.setLayoutDirection(layoutDirection());
    QRect line = m_tooltip.adjusted(tooltipInset, tooltipInset, -tooltipInset, -tooltipInset);
    for (const QString& sentence : m_sentences) {
        const QRect used =
            painter.boundingRect(line, Qt::AlignHCenter | Qt::TextWordWrap, sentence);
        painter.drawText(line, Qt::AlignHCenter | Qt::TextWordWrap, sentence);
        // The next sentence starts below the height this one really took when wrapped.
        line.setTop(used.bottom() + 6);
    }
    // The step has now been drawn, so the overlay takes clicks from here on; `appear` had let them
    // through.
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
}

bool TutorialOverlay::inCutOut(QPoint point) const {
    if (explaining()) {
        return false;
    }
    // The rounded corners count as inside, although they are painted dim.
    if (showCaseStepSpec(*m_step).cutOut == CutOut::roundedRectangle) {
        return m_cutOut.contains(point);
    }
    // Compares squared distances. In a circle of 60, a click 18 across and 24 down from the centre
    // gives 324 + 576 = 900, exactly 30 squared, and still counts as inside.
    const QPointF d = QPointF(point) - QRectF(m_cutOut).center();
    const double r = m_cutOut.width() / 2.0;
    return d.x() * d.x() + d.y() * d.y() <= r * r;
}

void TutorialOverlay::mousePressEvent(QMouseEvent* event) {
    // Unset unless a dialog covered this step, so an ordinary step takes clicks without a pause.
    const bool handingOver = m_uncoveredAt && m_clock.now() - *m_uncoveredAt < handOverPause;
    m_pressed = event->button() == Qt::LeftButton && !handingOver;
    // Accepted even when it will do nothing, so the press does not travel on to the window.
    event->accept();
}

void TutorialOverlay::mouseReleaseEvent(QMouseEvent* event) {
    // A release counts only after a press that this overlay took during the same step;
    // `onStepChanged` clears the flag, so a press made before a change of step is dropped.
    if (!m_pressed || !m_step || event->button() != Qt::LeftButton) {
        return;
    }
    m_pressed = false;
    auto& sequence = m_tutorial->sequence();
    // The place of the release decides, not that of the press.
    inCutOut(event->position().toPoint()) ? sequence.tapTarget() : sequence.tapBarrier();
}

bool TutorialOverlay::eventFilter(QObject* watched, QEvent* event) {
    // The filter stays installed after a step ends and on a window the overlay has left; these
    // checks keep such events from having an effect.
    if (m_step && watched == parentWidget() &&
        (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)) {
        followTarget();
    }
    // The event is only observed and still reaches the window.
    return QWidget::eventFilter(watched, event);
}

void TutorialOverlay::changeEvent(QEvent* event) {
    // A change of language while a step shows: its sentences in the new language, placed anew.
    if (m_step && (event->type() == QEvent::LanguageChange ||
                   event->type() == QEvent::LayoutDirectionChange)) {
        // Renewed before the look, so that the box is measured with the new text.
        m_sentences = sentences();
        followTarget();
    }
    QWidget::changeEvent(event);
}
