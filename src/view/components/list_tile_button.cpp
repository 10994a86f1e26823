/*
 * Builds a push button whose face is a column of two text labels instead of the button's own text.
 * The labels let the mouse through, so presses land on the button, and the layout set on the
 * button supplies its size. Painting goes in two passes: the style's button first, then the frame
 * over it.
 */
#include "view/components/list_tile_button.h"

#include <QPainter>
#include <QVBoxLayout>

#include "view/components/bordered_frame.h"
#include "view/theme/app_colors.h"
#include "view/theme/custom_typography.h"
#include "view/widgets/text_label.h"

ListTileButton::ListTileButton(const QString& title, const QString& subtitle, QWidget* parent)
    : QPushButton(parent),
      m_title(new TextLabel(title, CustomTypography::body100r())),
      m_subtitle(
          new TextLabel(subtitle, CustomTypography::body50r().withColor(AppColors::mutedText))) {
    setProperty("variant", QStringLiteral("outlined"));
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(title);
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_subtitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_subtitle->setAlignment(Qt::AlignJustify);
    // A hidden label takes neither height nor spacing in the layout, so a title without a subtitle
    // leaves no gap below it.
    m_subtitle->setVisible(!subtitle.isEmpty());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 10, 16, 10);
    column->setSpacing(2);
    column->addWidget(m_title);
    column->addWidget(m_subtitle);
}

void ListTileButton::setTitle(const QString& title) {
    m_title->setText(title);
    setAccessibleName(title);
}

void ListTileButton::setSubtitle(const QString& subtitle) {
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
}

QString ListTileButton::title() const {
    return m_title->text();
}

QString ListTileButton::subtitle() const {
    return m_subtitle->text();
}

// QPushButton would measure its own text, which is empty here, so the layout is asked instead.
QSize ListTileButton::sizeHint() const {
    return layout()->sizeHint().expandedTo(QSize(0, 48));
}

// With a height of 20 for the title alone, the margins make 40 and the floor raises it to 48; a
// subtitle of 16 brings it to 58, which stands.
int ListTileButton::heightForWidth(int width) const {
    return qMax(48, layout()->totalHeightForWidth(width));
}

void ListTileButton::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);
    QPainter painter(this);
    BorderedFrame::paint(painter, rect());
}
