/*
 * Builds a page with an app bar over a stack of two states, and turns a list of entries into row
 * widgets. setEntries() discards the old rows and makes new ones each time, then picks the state
 * to show. Row signals are sent on with the entry's id added, so the owner never has to deal with
 * row positions. The page changes no data itself: it shows what the last setEntries() call gave
 * it.
 */
#include "feature/settings/ui/entry_list_page.h"

#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "feature/settings/ui/entry_list_row.h"
#include "view/components/screen_app_bar.h"
#include "view/theme/app_colors.h"

namespace {

// Drawn on 48 pixels but shown at 24, so the 4-pixel stroke appears about 2 wide.
QIcon addIcon() {
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromRgba(AppColors::text), 4, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(24, 10), QPointF(24, 38));
    painter.drawLine(QPointF(10, 24), QPointF(38, 24));
    return QIcon(pixmap);
}

}  // namespace

EntryListPage::EntryListPage(QWidget* parent)
    : QWidget(parent),
      m_appBar(new ScreenAppBar(QString())),
      m_addButton(new QPushButton),
      m_emptyAdd(new QPushButton),
      m_states(new QStackedWidget) {
    m_addButton->setProperty("variant", QStringLiteral("text"));
    m_addButton->setIcon(addIcon());
    m_addButton->setIconSize({24, 24});
    m_addButton->setFixedSize(48, 48);
    m_addButton->setAccessibleName(QStringLiteral("add"));
    m_appBar->addAction(m_addButton);

    auto* empty = new QWidget;
    auto* emptyLayout = new QVBoxLayout(empty);
    emptyLayout->addWidget(m_emptyAdd, 0, Qt::AlignCenter);
    auto* rows = new QWidget;
    m_rowsLayout = new QVBoxLayout(rows);
    m_rowsLayout->setContentsMargins(16, 8, 16, 16);
    m_rowsLayout->setSpacing(8);
    // The stretch stays the last item and takes the spare height, which keeps a short list at the
    // top. Rows must be inserted before it, not appended.
    m_rowsLayout->addStretch();
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(rows);
    // The order gives the indexes used in setEntries(): 0 for the centred add button, 1 for the
    // rows.
    m_states->addWidget(empty);
    m_states->addWidget(scroll);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_appBar);
    layout->addWidget(m_states, 1);
    connect(m_addButton, &QPushButton::clicked, this, &EntryListPage::addClicked);
    connect(m_emptyAdd, &QPushButton::clicked, this, &EntryListPage::addClicked);
    connect(m_appBar, &ScreenAppBar::backClicked, this, &EntryListPage::backClicked);
}

void EntryListPage::setTitle(const QString& title) {
    m_appBar->setTitle(title);
}

void EntryListPage::setAddText(const QString& text) {
    m_emptyAdd->setText(text);
}

void EntryListPage::setEntries(const std::optional<std::vector<Entry>>& entries) {
    for (EntryListRow* row : m_rows) {
        m_rowsLayout->removeWidget(row);
        // Deletion waits for the event loop, because this call may come from a signal of the very
        // row being removed.
        row->deleteLater();
    }
    m_rows.clear();
    if (!entries || entries->empty()) {
        m_states->setCurrentIndex(0);
        return;
    }
    // Counts from the top: two entries go in at 0 and 1, and the stretch moves to 2.
    int at = 0;
    for (const Entry& entry : *entries) {
        auto* row = new EntryListRow(entry.title, entry.enabled, entry.deletable);
        if (!entry.icon.isEmpty()) {
            row->setIcon(entry.icon);
        }
        if (!entry.subtitle.isEmpty()) {
            row->setSubtitle(entry.subtitle);
        }
        row->setClickable(entry.clickable);
        // The id is copied into each lambda, since the entry belongs to the caller and may be gone
        // when the signal comes.
        connect(row, &EntryListRow::clicked, this,
                [this, id = entry.id] { Q_EMIT rowClicked(id); });
        connect(row, &EntryListRow::deleteClicked, this,
                [this, id = entry.id] { Q_EMIT deleteClicked(id); });
        connect(row, &EntryListRow::switched, this,
                [this, id = entry.id](bool enabled) { Q_EMIT switched(id, enabled); });
        m_rowsLayout->insertWidget(at++, row);
        m_rows.push_back(row);
    }
    m_states->setCurrentIndex(1);
}
