#pragma once

#include <cstddef>
#include <string_view>

// Published geoip.dat and geosite.dat files may end with a checksum line appended after the
// Protocol Buffers content: a SHA-256 (64 hex digits) or MD5 (32) sum, two spaces and the file's
// name. The parser would read that line as garbage, so it is cut off first.
namespace GeoDatFooter {

// The length of the content before the footer: the data's whole length when it has none. The
// markers "  dlc.dat" and "  geoip.dat" are tried in this order on any file, each at its last
// occurrence; a marker counts when at least 32 hex digits stand right before it. Exactly 64
// digits are cut when there are that many, else exactly 32, so that content bytes which happen to
// be hex digits stay.
std::size_t contentLength(std::string_view data);

}  // namespace GeoDatFooter
