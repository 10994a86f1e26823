/*
 * Lays two labels over a push button whose own text stays empty, so that title and value can
 * differ in style. The setters write to the labels and the getters read from them, which leaves no
 * second copy to keep in step.
 */
#include "view/components/list_info_button.h"

#include <QHBoxLayout>
#include <QPainter>

#include "view/components/bordered_frame.h"
#include "view/theme/custom_typography.h"
#include "view/widgets/text_label.h"

ListInfoButton::ListInfoButton(const QString& title, const QString& info, QWidget* parent)
    : QPushButton(parent),
      m_title(new TextLabel(title, CustomTypography::body100r())),
      m_info(new TextLabel(info, CustomTypography::body50b())) {
    setProperty("variant", QStringLiteral("outlined"));
    setCursor(Qt::PointingHandCursor);
    // The button has no text of its own for assistive tools to read, so the title serves as its
    // name; setTitle() updates both.
    setAccessibleName(title);
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_info->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_info->setWordWrap(false);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(24, 8, 24, 8);
    row->setSpacing(16);
    row->addWidget(m_title, 1, Qt::AlignVCenter);
    row->addWidget(m_info, 0, Qt::AlignVCenter);
}

void ListInfoButton::setTitle(const QString& title) {
    m_title->setText(title);
    setAccessibleName(title);
}

void ListInfoButton::setInfo(const QString& info) {
    m_info->setText(info);
}

QString ListInfoButton::title() const {
    return m_title->text();
}

QString ListInfoButton::info() const {
    return m_info->text();
}

// Measured from the labels' layout, because QPushButton would measure its own empty text; never
// less than 48 high.
QSize ListInfoButton::sizeHint() const {
    return layout()->sizeHint().expandedTo(QSize(0, 48));
}

void ListInfoButton::paintEvent(QPaintEvent* event) {
    // The frame comes after the button's own painting, which could otherwise cover it.
    QPushButton::paintEvent(event);
    QPainter painter(this);
    BorderedFrame::paint(painter, rect());
}
