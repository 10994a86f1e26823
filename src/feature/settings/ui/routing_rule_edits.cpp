/*
 * Deletes or switches one stored routing rule through the database's rule DAO. Exceptions derived
 * from std::exception are caught around the write and passed to the caller's handler.
 */
#include "feature/settings/ui/routing_rule_edits.h"

#include <QPointer>
#include <QWidget>

#include "core/repository/dao/routing_rule_dao.h"
#include "core/repository/database.h"
#include "view/components/delete_confirmation_dialog.h"

namespace RoutingRuleEdits {

QCoro::Task<void> deleteAfterConfirmation(QWidget* context, Database& database, std::string id,
                                          OnError onError) {
    // The widget may be destroyed while the dialog is open; the deletion is then dropped and
    // onError is not called.
    const QPointer<QWidget> alive(context);
    QCoro::Task<std::optional<bool>> asking = DeleteConfirmationDialog::openDialog(context);
    const std::optional<bool> confirmed = co_await std::move(asking);
    // Covers both a refusal and a dialog closed without an answer.
    if (!alive || confirmed != true) {
        co_return;
    }
    try {
        database.routingRuleDao().hardDelete(id);
    } catch (const std::exception& error) {
        onError(error);
    }
}

void setStatus(Database& database, const std::vector<RoutingRule>& rules, const std::string& id,
               bool enabled, const OnError& onError) {
    for (const RoutingRule& rule : rules) {
        if (rule.id == id) {
            // The rules are read-only here, so a copy is changed and stored whole. An id not in
            // the list writes nothing.
            RoutingRule changed = rule;
            changed.status = enabled;
            try {
                database.routingRuleDao().upsert(changed);
            } catch (const std::exception& error) {
                onError(error);
            }
            return;
        }
    }
}

}  // namespace RoutingRuleEdits
