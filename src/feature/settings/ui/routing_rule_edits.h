#pragma once

#include <functional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include "core/model/routing_rule.h"

class Database;
class QWidget;

// The edits the rule lists make to one stored rule. A failure goes to `onError`.
namespace RoutingRuleEdits {

using OnError = std::function<void(const std::exception& error)>;

// Deletes the rule once the user confirms it in the deletion dialog.
QCoro::Task<void> deleteAfterConfirmation(QWidget* context, Database& database, std::string id,
                                          OnError onError);
// Writes the rule of that id among `rules` with the new status.
void setStatus(Database& database, const std::vector<RoutingRule>& rules, const std::string& id,
               bool enabled, const OnError& onError);

}  // namespace RoutingRuleEdits
