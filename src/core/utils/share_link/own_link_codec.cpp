/*
 * Wraps text into own links and opens them again. Writing encrypts, encodes and puts the scheme in
 * front, and a subscription link is a server link with the marker behind it. open undoes these
 * steps in reverse and throws when one fails.
 */
#include "core/utils/share_link/own_link_codec.h"

#include "base/errors/errors.h"
#include "base/text/base64.h"
#include "core/utils/share_link/input_limits.h"
#include "core/utils/share_link/link_text.h"
#include "core/utils/utf8.h"

OwnLinkCodec::OwnLinkCodec(std::string_view linkKey, RandomBytes random)
    : m_cipher(linkKey, std::move(random)) {}

bool OwnLinkCodec::isOwnLink(std::string_view link) {
    return link.starts_with(scheme);
}

bool OwnLinkCodec::isSubscriptionLink(std::string_view link) {
    return isOwnLink(link) && link.ends_with(subscriptionMarker);
}

std::string OwnLinkCodec::serverLink(std::string_view specificationJson) const {
    return std::string(scheme) + Base64::encode(m_cipher.encrypt(specificationJson));
}

std::string OwnLinkCodec::subscriptionLink(std::string_view sourceText) const {
    return serverLink(sourceText) + std::string(subscriptionMarker);
}

std::string OwnLinkCodec::open(std::string_view link) const {
    // Comes first so that an oversized link is not copied or decoded.
    InputLimits::requireAtMost(link, InputLimits::ownLinkBytes, "Own link");
    std::string body = LinkText::removeAll(link, scheme);
    // Asks the original link, since body has already lost the scheme that isSubscriptionLink
    // needs.
    if (isSubscriptionLink(link)) {
        body = LinkText::removeAll(body, subscriptionMarker);
    }
    const std::string cipherText = Base64::decode(body);
    requireUtf8(cipherText, "Own link");
    return m_cipher.decrypt(cipherText);
}
