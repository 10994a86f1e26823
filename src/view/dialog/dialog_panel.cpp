/*
 * Stacks a title, the content and a row of buttons in one vertical layout and paints the rounded
 * background behind them. The button row is added first and stays last, because title and content
 * are inserted before it; either of them may be set first. finish() finds the barrier around the
 * panel and closes it with the result.
 */
#include "view/dialog/dialog_panel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "view/dialog/modal_barrier.h"
#include "view/theme/app_colors.h"

namespace {

// A scroll area as tall as its content where the dialog has the room, so that a short text shows
// whole and a long one scrolls.
class FittingScrollArea final : public QScrollArea {
public:
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        const auto* content = widget();
        if (!content) {
            return 0;
        }
        // Wrapped text grows taller as the width shrinks, so content that supports it is measured
        // at the real width; other content has one height.
        return content->hasHeightForWidth() ? content->heightForWidth(width)
                                            : content->sizeHint().height();
    }
    // QScrollArea limits its own hint to a moderate size, which would cut the room for larger
    // content.
    QSize sizeHint() const override {
        return widget() ? widget()->sizeHint() : QScrollArea::sizeHint();
    }
};

}  // namespace

DialogPanel::DialogPanel(QWidget* parent)
    : QFrame(parent), m_layout(new QVBoxLayout(this)), m_actions(new QHBoxLayout) {
    m_layout->setContentsMargins(24, 24, 24, 24);
    m_layout->setSpacing(16);
    m_actions->setSpacing(8);
    // The stretch comes before the buttons and holds them at the end of the row.
    m_actions->addStretch();
    m_layout->addLayout(m_actions);
}

void DialogPanel::setTitle(QWidget* title) {
    m_layout->insertWidget(0, title);
}

void DialogPanel::setContent(QWidget* content, bool scrollable) {
    // The last item is the button row, so its index is where the content goes: 1 with a title set,
    // 0 without one.
    const int at = m_layout->count() - 1;
    if (!scrollable) {
        m_layout->insertWidget(at, content, 1);
        return;
    }
    auto* scroll = new FittingScrollArea;
    // The content follows the width of the viewport, which matters because no horizontal scroll
    // bar is there to reach what sticks out.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    m_layout->insertWidget(at, scroll, 1);
}

QPushButton* DialogPanel::addAction(const QString& text) {
    auto* button = new QPushButton(text);
    button->setProperty("variant", QStringLiteral("text"));
    m_actions->addWidget(button);
    return button;
}

void DialogPanel::finish(std::any result) {
    // A panel outside any barrier has nothing to close, and the result is dropped.
    if (auto* barrier = ModalBarrier::of(this)) {
        barrier->close(std::move(result));
    }
}

void DialogPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(AppColors::pageBackground));
    painter.drawRoundedRect(rect(), 28, 28);
}
