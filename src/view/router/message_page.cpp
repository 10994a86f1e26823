/*
 * Holds one label in the middle of a page: equal stretches above and below centre it vertically,
 * and its alignment centres the text across the width.
 */
#include "view/router/message_page.h"

#include <QVBoxLayout>

#include "view/theme/custom_typography.h"
#include "view/widgets/text_label.h"

MessagePage::MessagePage(const QString& text, QWidget* parent)
    : QWidget(parent), m_label(new TextLabel(text, CustomTypography::body50r())) {
    m_label->setAlignment(Qt::AlignHCenter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addStretch();
    layout->addWidget(m_label);
    layout->addStretch();
}

QString MessagePage::text() const {
    return m_label->text();
}
