#pragma once

// Own encrypted links. A server link is "skarnelio://" and the base64 of the cipher text form
// (under the link key) of the server's specification JSON, so base64 twice; a subscription link
// is the same of the subscription's source text (its URL, or its servers' links one a line),
// followed by "?skarnelio-subscription". Every installation that exchanges links must be built
// with the same link key.

#include <string>
#include <string_view>

#include <QtGlobal>

#include "core/utils/aes_encryptor.h"

class OwnLinkCodec final {
public:
    static constexpr std::string_view scheme = "skarnelio://";
    static constexpr std::string_view subscriptionMarker = "?skarnelio-subscription";

    explicit OwnLinkCodec(std::string_view linkKey, RandomBytes random = secureRandomBytes);

    static bool isOwnLink(std::string_view link);
    static bool isSubscriptionLink(std::string_view link);

    // A new initialisation vector for every link, so one text gives a new link each time.
    std::string serverLink(std::string_view specificationJson) const;
    std::string subscriptionLink(std::string_view sourceText) const;

    // The plain text of an own server or subscription link: every "skarnelio://" (and, for a
    // subscription link, every "?skarnelio-subscription") removed, the rest base64 of UTF-8 text,
    // that text decrypted. FormatError or RangeError when it is not such a link, FormatError for
    // a link longer than InputLimits::ownLinkBytes.
    std::string open(std::string_view link) const;

private:
    Q_DISABLE_COPY_MOVE(OwnLinkCodec)

    AESEncryptor m_cipher;
};
