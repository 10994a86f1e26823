#pragma once

#include <memory>

#include <QWidget>

#include "view/router/route.h"

class Database;
class ProviderContainer;
class QComboBox;
class QTableWidget;

// The database viewer: the tables of the application's database to choose from, and the first
// rows of the chosen one. It only reads.
class DatabaseViewerPage final : public QWidget {
    Q_OBJECT

public:
    static constexpr auto location = "/debug/database";
    static Route getRoute(ProviderContainer& container);

    explicit DatabaseViewerPage(std::shared_ptr<Database> database, QWidget* parent = nullptr);

    QComboBox* tables() const { return m_tables; }
    QTableWidget* rows() const { return m_rows; }

Q_SIGNALS:
    void backClicked();

private:
    void onTableChosen(const QString& table);

    std::shared_ptr<Database> m_database;
    QComboBox* m_tables;
    QTableWidget* m_rows;
};
