#pragma once

#include <string>
#include <utility>
#include <vector>

#include "base/json/strict_json.h"

// Free server list files made by the tests, under keys of their own.
namespace FreeListFixture {

inline constexpr const char* listKey = "ListKeyForTests0123456789abcdefg";
inline constexpr const char* entryKey = "EntryKeyForTests0123456789abcdef";

// The record JSON of a free server created at `createDate` (UTC ISO-8601).
Json server(const std::string& id, const std::string& ip, int port,
            const std::string& createDate = "2023-11-14T22:13:20.000Z");
Json status(const std::string& id, double speed,
            const std::string& createDate = "2023-11-14T22:13:20.000Z");

// The "logs" and "vpnStatus" texts of the list, each entry's data under the entry key; then the
// whole object under the list key, as the mirrors serve it.
Json listObject(const std::vector<Json>& servers, const std::vector<Json>& statuses);
std::string file(const std::vector<Json>& servers, const std::vector<Json>& statuses);
std::string encryptList(const std::string& plainText);

}  // namespace FreeListFixture
