#pragma once

#include <string>
#include <vector>

#include "core/repository/dao/vpn_with_status.h"
#include "core/repository/database.h"

// One small set of servers for the joined queries, as the client "me" sees it:
//   mine-a  own, delay 200, in subscription "sub-1", with a test row, remark "Home abc"
//   mine-b  own, no status, in a subscription that is gone, no remark, country "nl"
//   mine-c  own, delay 50, no subscription, remark "ABC", protocol vless
//   other-a other owner, reachable, delay 100, speed 30
//   other-b other owner, unreachable, delay 10, speed 40
//   nobody  no owner, reachable, delay 20, speed 50
//   other-c other owner, reachable, no delay, speed 20
//   other-d other owner, reachable, delay 100, speed 25
//   other-e other owner, no status
// and the subscriptions "sub-1" (oldest), "sub-2" and "sub-3".
inline const std::string fixtureClient = "me";
void writeServerFixture(Database& database);

std::vector<std::string> idsOf(const std::vector<VpnWithStatus>& rows);
