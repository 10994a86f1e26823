#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QAbstractListModel>

#include "core/model/rule_type.h"
#include "core/repository/dao/geo_dat_lite.h"

// The geo entries of the rule list as the rows of a view. The entries stay here and the view
// draws only the rows in sight (GeoEntryRowDelegate), so a list of thousands of entries holds no
// widget, switch or picture per row.
class GeoEntryListModel final : public QAbstractListModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GeoEntryListModel)

public:
    enum Role {
        idRole = Qt::UserRole + 1,  // the entry's id, as text
        iconRole,                   // the picture's resource path
        ruleRole,                   // the rule shown for the entry (RuleType as int), if any
    };
    using ShownRule = std::function<std::optional<RuleType>(const std::string& id)>;

    explicit GeoEntryListModel(ShownRule shownRule, QObject* parent = nullptr);

    void setEntries(std::vector<GeoDatLite> entries);
    const std::vector<GeoDatLite>& entries() const { return m_entries; }
    // The shown rules changed: the rows in sight are drawn again.
    void rulesChanged();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    ShownRule m_shownRule;
    std::vector<GeoDatLite> m_entries;
};
