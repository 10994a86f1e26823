#pragma once

#include <string>

class Database;

// Servers for the lists of the servers tab, as the client "me" sees them: `others` reachable
// servers of another owner, the first `measured` of them with a delay measured here, and `own`
// servers of "me". Countries and addresses vary, so searches find some and not others.
inline const std::string storedServersClient = "me";
void storeServers(Database& database, int others, int measured = 0, int own = 0);
