#include "view/components/bordered_drop_down.h"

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

}  // namespace

BorderedDropDown::BorderedDropDown(const QString& label, QWidget* parent)
    : QWidget(parent), m_label(label), m_combo(new QComboBox) {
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
    BorderedFrame::paint(painter, QRectF(rect()).adjusted(0, captionRoom, 0, 0));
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
