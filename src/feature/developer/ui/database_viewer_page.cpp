/*
 * Fills a selector with the database's table names and shows the rows of the chosen table as text
 * cells. Each query goes through a fresh DatabaseBrowser over the shared database, and a failed
 * one is reported to the guarded zone while the page stays open with an empty list or grid.
 */
#include "feature/developer/ui/database_viewer_page.h"

#include <QComboBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "base/async/guarded_zone.h"
#include "base/text/utf16.h"
#include "core/repository/database_provider.h"
#include "feature/developer/database_browser.h"
#include "feature/developer/ui/developer_route.h"
#include "view/components/screen_app_bar.h"

Route DatabaseViewerPage::getRoute(ProviderContainer& container) {
    return developerRoute<DatabaseViewerPage>(container, location, [](ProviderContainer& c) {
        return new DatabaseViewerPage(c.read(databaseProvider));
    });
}

DatabaseViewerPage::DatabaseViewerPage(std::shared_ptr<Database> database, QWidget* parent)
    : QWidget(parent),
      m_database(std::move(database)),
      m_tables(new QComboBox),
      m_rows(new QTableWidget) {
    auto* bar = new ScreenAppBar(QStringLiteral("Database viewer"));
    connect(bar, &ScreenAppBar::backClicked, this, &DatabaseViewerPage::backClicked);
    m_rows->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_rows->horizontalHeader()->setStretchLastSection(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(m_tables);
    layout->addWidget(m_rows, 1);

    try {
        for (const std::string& name : DatabaseBrowser(*m_database).tableNames()) {
            m_tables->addItem(toQString(name));
        }
    } catch (...) {
        GuardedZone::report(std::current_exception());
    }
    // Connected only after the list is filled: the first addItem() changes the current text and
    // would load that table too early, and the call below would then load it again.
    connect(m_tables, &QComboBox::currentTextChanged, this, &DatabaseViewerPage::onTableChosen);
    onTableChosen(m_tables->currentText());
}

void DatabaseViewerPage::onTableChosen(const QString& table) {
    // clear() drops cells and headers but keeps the dimensions, so both counts are reset as well.
    m_rows->clear();
    m_rows->setRowCount(0);
    m_rows->setColumnCount(0);
    if (table.isEmpty()) {
        return;
    }
    // Read in full before the grid is shaped, so a failed query leaves it empty, not half filled.
    DatabaseBrowser::Rows rows;
    try {
        rows = DatabaseBrowser(*m_database).rows(table.toStdString());
    } catch (...) {
        GuardedZone::report(std::current_exception());
        return;
    }
    QStringList headers;
    for (const std::string& column : rows.columns) {
        headers << toQString(column);
    }
    // The counts come before the labels and cells, since both are placed only within the grid's
    // present size.
    m_rows->setColumnCount(static_cast<int>(headers.size()));
    m_rows->setHorizontalHeaderLabels(headers);
    m_rows->setRowCount(static_cast<int>(rows.values.size()));
    for (std::size_t r = 0; r < rows.values.size(); ++r) {
        for (std::size_t c = 0; c < rows.values[r].size(); ++c) {
            m_rows->setItem(static_cast<int>(r), static_cast<int>(c),
                            new QTableWidgetItem(toQString(rows.values[r][c])));
        }
    }
}
