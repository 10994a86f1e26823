#pragma once

#include <QString>

class UrlOpener;

// Opens an address that came from outside (a pushed message, the update file) in the desktop's
// browser. Only http and https are opened, and mailto where the caller allows it: any other scheme
// could start a local program or read a local file. An empty text does nothing; a refused or
// unopenable address is logged on "ExternalLink" and opens nothing. True when it was handed on.
namespace ExternalLink {

enum class Mail { refused, allowed };

bool open(UrlOpener& opener, const QString& link, Mail mail = Mail::refused);

}  // namespace ExternalLink
