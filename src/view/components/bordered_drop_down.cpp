#include "view/components/bordered_drop_down.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QStyle>

#include "view/components/bordered_frame.h"
#include "view/theme/app_colors.h"
#include "view/theme/custom_typography.h"
#include "view/widgets/wheel_when_focused.h"

namespace {

// The frame's top edge lies this far below the widget's top, leaving room for the caption.
constexpr int captionRoom = 8;
constexpr int captionStart = 10;
constexpr int patchPadding = 4;

// The frame, where the field's edges are drawn.
QRect frameRect(const QWidget& field) {
    return field.rect().adjusted(0, captionRoom, 0, 0);
}

// Qt places a drop-down's list by the screen and the combo box alone: over the chosen entry, so
// that a long list reaches past the window's top, and at the combo box's edge inside the frame.
// This one opens its list as wide as the frame and under it, or over it where the window has no
// room below, and never beyond the window.
class FramedComboBox final : public QComboBox {
public:
    void showPopup() override {
        QComboBox::showPopup();
        QWidget* popup = view()->window();
        const QWidget* field = parentWidget();
        if (popup == window() || field == nullptr) {
            return;
        }
        const QRect frame(field->mapToGlobal(frameRect(*field).topLeft()),
                          frameRect(*field).size());
        const QRect bounds(window()->mapToGlobal(QPoint(0, 0)), window()->size());
        const int below = bounds.bottom() - frame.bottom();
        const int above = frame.top() - bounds.top();
        const int wanted = popup->height();
        int height = wanted;
        int top = frame.bottom() + 1;
        if (wanted > below) {
            if (wanted <= above || above > below) {
                height = qMin(wanted, above);
                top = frame.top() - height;
            } else {
                height = below;
            }
        }
        const int width = qMin(frame.width(), bounds.width());
        const int left = qBound(bounds.left(), frame.left(), bounds.right() + 1 - width);
        popup->setGeometry(left, top, width, height);
        view()->scrollTo(view()->currentIndex());
    }
};

}  // namespace

BorderedDropDown::BorderedDropDown(const QString& label, QWidget* parent)
    : QWidget(parent), m_label(label), m_combo(new FramedComboBox) {
    m_combo->setProperty("textStyle", QStringLiteral("h16r"));
    WheelWhenFocused::install(m_combo);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, captionRoom + 4, 8, 4);
    layout->addWidget(m_combo);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void BorderedDropDown::setLabel(const QString& label) {
    m_label = label;
    update();
}

void BorderedDropDown::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    BorderedFrame::paint(painter, QRectF(frameRect(*this)));
    if (m_label.isEmpty()) {
        return;
    }
    const QFont font = CustomTypography::body50r().font(this->font());
    const QFontMetrics metrics(font);
    const int textWidth = metrics.horizontalAdvance(m_label);
    QRect patch(captionStart, captionRoom - metrics.height() / 2, textWidth + 2 * patchPadding,
                metrics.height());
    patch = QStyle::visualRect(layoutDirection(), rect(), patch);
    painter.fillRect(patch, QColor::fromRgba(AppColors::surface));
    painter.setFont(font);
    painter.setPen(QColor::fromRgba(AppColors::accent));
    painter.drawText(patch, Qt::AlignCenter, m_label);
}

void BorderedDropDown::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange) {
        update();
    }
    QWidget::changeEvent(event);
}
