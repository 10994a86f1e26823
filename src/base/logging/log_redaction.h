#pragma once

#include <string>
#include <string_view>

// Takes the secrets that a careless message could carry out of a log line before it is kept or
// sent: the body of a share link or own link (it holds the server's credentials), the user and
// password of a URL, and the values of credential-like query parameters and JSON members
// (token, password, key, secret, id of a VMess or VLESS user). Each is replaced by "<redacted>";
// the rest of the line, the link's scheme and the URL's host stay readable.
std::string redactSecrets(std::string_view line);
