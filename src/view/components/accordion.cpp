/*
 * Folds and unfolds a panel's content with a single animation that its parts read. The animation's
 * value is the unfolded share: the reveal box turns it into a height, the arrow into an angle. The
 * first showing and each header click call runExpandCheck(), which points the animation towards
 * the wanted state. Every new value then resizes the box and repaints the arrow. Both parts keep a
 * reference to the animation, which is a member of the panel, so they read it and never drive it.
 */
#include "view/components/accordion.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "view/components/container_box.h"
#include "view/theme/app_colors.h"
#include "view/theme/custom_typography.h"
#include "view/widgets/text_label.h"

namespace {

// The header: a flat button that holds the title and the arrow.
class HeaderButton final : public QAbstractButton {
public:
    HeaderButton() {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Paints only a faint tint, and only while the header has the keyboard focus; the title and
    // the arrow are child widgets that paint themselves.
    void paintEvent(QPaintEvent*) override {
        if (!hasFocus()) {
            return;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 20));
        painter.drawRoundedRect(rect(), 6, 6);
    }
};

// A white downward chevron turned by the unfolded share: half a turn when open.
class ArrowIcon final : public QWidget {
public:
    explicit ArrowIcon(const QVariantAnimation& progress) : m_progress(progress) {
        setFixedSize(24, 24);
        setAccessibleName(QStringLiteral("Accordion"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The origin moves to the centre before the rotation, so the chevron turns in place. A
        // share of 0.5 gives 90 degrees.
        painter.translate(width() / 2.0, height() / 2.0);
        painter.rotate(180.0 * m_progress.currentValue().toReal());
        QPainterPath chevron;
        chevron.moveTo(-6, -3);
        chevron.lineTo(0, 3);
        chevron.lineTo(6, -3);
        painter.setPen(QPen(QColor::fromRgba(AppColors::text), 2, Qt::SolidLine, Qt::SquareCap,
                            Qt::MiterJoin));
        painter.drawPath(chevron);
    }

private:
    const QVariantAnimation& m_progress;
};

// Shows the unfolded share of the content's height, the content centred in it, as the toolkit's
// vertical size transition does.
class RevealBox final : public QWidget {
public:
    RevealBox(QWidget* content, const QVariantAnimation& progress)
        : m_content(content), m_progress(progress) {
        content->setParent(this);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    // A share of 0 hides the box, which takes its content out of the layout and out of the tab
    // order. Otherwise updateGeometry() makes the outer layout ask for the new height, and the
    // content is placed again even if the box keeps its size.
    void progressChanged() {
        setVisible(share() > 0);
        updateGeometry();
        placeContent();
    }

    QSize sizeHint() const override {
        return {m_content->sizeHint().width(), visibleHeight(contentHeight(width()))};
    }
    bool hasHeightForWidth() const override { return true; }
    // Content of 200 pixels at a share of 0.25 gives the box a height of 50.
    int heightForWidth(int w) const override { return visibleHeight(contentHeight(w)); }

protected:
    void resizeEvent(QResizeEvent*) override { placeContent(); }
    // The content is no layout item of this box: a change of its height (a row shown or hidden)
    // arrives as a layout request, and the box takes the new height at once rather than
    // squeezing the rows into the old one.
    bool event(QEvent* event) override {
        if (event->type() == QEvent::LayoutRequest) {
            updateGeometry();
            placeContent();
        }
        return QWidget::event(event);
    }

private:
    qreal share() const { return m_progress.currentValue().toReal(); }
    int contentHeight(int w) const {
        // Wrapped text needs more height in a narrow panel, so content that can answer for a width
        // is asked with it; other content is taken at its size hint.
        return m_content->hasHeightForWidth() ? m_content->heightForWidth(w)
                                              : m_content->sizeHint().height();
    }
    int visibleHeight(int full) const { return qRound(full * share()); }
    void placeContent() {
        const int full = contentHeight(width());
        // The content keeps its full height and is never squeezed. With 200 pixels of content in a
        // box of 50, its top lies at (50 - 200) / 2 = -75, and the box clips what reaches past its
        // edges.
        m_content->setGeometry(0, (height() - full) / 2, width(), full);
    }

    QWidget* m_content;
    const QVariantAnimation& m_progress;
};

}  // namespace

Accordion::Accordion(const QString& title, QWidget* content, bool isOpen, QWidget* parent)
    : QWidget(parent),
      m_open(isOpen),
      m_header(new HeaderButton),
      m_title(new TextLabel(title, CustomTypography::h20b())),
      m_arrow(new ArrowIcon(m_expand)) {
    m_expand.setDuration(500);
    m_expand.setStartValue(0.0);
    m_expand.setEndValue(1.0);
    QEasingCurve ease(QEasingCurve::BezierSpline);
    // The curve starts at (0, 0) by itself; its last point has to be (1, 1), so that the end of
    // the run is the full share.
    ease.addCubicBezierSegment(QPointF(0.4, 0.0), QPointF(0.2, 1.0), QPointF(1.0, 1.0));
    m_expand.setEasingCurve(ease);
    // Settles the current value at the start of the run before the reveal box reads it below.
    m_expand.setCurrentTime(0);

    // The labels let the mouse through, so a click on the title or the arrow reaches the header
    // button under them.
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* headerRow = new QHBoxLayout(m_header);
    headerRow->setContentsMargins(4, 4, 4, 4);
    headerRow->addWidget(m_title, 1, Qt::AlignVCenter);
    headerRow->addWidget(m_arrow, 0, Qt::AlignVCenter);

    auto* reveal = new RevealBox(content, m_expand);
    m_reveal = reveal;
    // Called by hand because the animation is at rest and reports no value yet. The box starts
    // folded even when `isOpen` is true; the unfolding is left to the first showing.
    reveal->progressChanged();
    connect(&m_expand, &QVariantAnimation::valueChanged, this, [this, reveal] {
        reveal->progressChanged();
        // The arrow reads the animation only when it paints, so it has to be told to repaint.
        m_arrow->update();
    });

    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_header);
    column->addWidget(reveal);
    auto* box = new ContainerBox(inner);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(box);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    connect(m_header, &QAbstractButton::clicked, this, &Accordion::onHeaderClicked);
}

qreal Accordion::progress() const {
    return m_expand.currentValue().toReal();
}

void Accordion::setTitle(const QString& title) {
    m_title->setText(title);
}

void Accordion::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Later showings, such as a return to a hidden page, leave the panel as it was.
    if (!m_shown) {
        m_shown = true;
        runExpandCheck();
    }
}

void Accordion::onHeaderClicked() {
    // The state flips before toggled() goes out, so a listener that calls isOpen() reads the new
    // one.
    m_open = !m_open;
    runExpandCheck();
    Q_EMIT toggled();
}

void Accordion::runExpandCheck() {
    const auto direction = m_open ? QAbstractAnimation::Forward : QAbstractAnimation::Backward;
    const bool atEnd =
        m_open ? m_expand.currentTime() == m_expand.duration() : m_expand.currentTime() == 0;
    m_expand.setDirection(direction);
    // A run under way needs only its new direction: a click 200 ms into the opening sends it back
    // from there to 0 without a jump, and start() is not called.
    if (!atEnd && m_expand.state() != QAbstractAnimation::Running) {
        m_expand.start();
    }
}
