#pragma once

// The free server list that the maker publishes: one file, the cipher text form (AESEncryptor) of
// a JSON object under the list key. Its "logs" member is a JSON text with one member per server,
// whose "data" is again a cipher text form, of the server's record JSON, under the entries' key;
// its "vpnStatus" member is a JSON text with one status record per member.

#include <string_view>
#include <vector>

#include "core/model/vpn.h"
#include "core/model/vpn_status.h"

struct FreeServerList {
    std::vector<Vpn> servers;  // in the order of the file
    std::vector<VpnStatus> statuses;

    // All or nothing: any entry that does not read (an unknown protocol, a missing key, a wrong
    // cipher text) fails the whole list with that entry's error. Pure, so it may run on any thread.
    static FreeServerList decode(std::string_view file, std::string_view listKey,
                                 std::string_view entryKey);
};
