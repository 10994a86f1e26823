/*
 * Translates in both directions between a protocol variant and the transport controls:
 * transportValues copies the variant's transport fields for display, and transportActions turns
 * each report of a control into a Changes object for the view. Both templates find the fields by
 * name, so a variant or Changes type that lacks one of them fails to compile on use.
 */
#pragma once

// Connects a TransportSection to the variant of a VMess, VLESS or Trojan view.

#include <string>

#include "feature/server_forms/ui/transport_section.h"

template <class Variant>
TransportSection::Values transportValues(const Variant& s) {
    return {.network = s.network,
            .headType = s.headType,
            .requestHost = s.requestHost,
            .path = s.path,
            .tls = s.tls,
            .sni = s.sni,
            .fingerprint = s.fingerprint,
            .alpn = s.alpn,
            .allowInsecure = s.allowInsecure,
            .publicKey = s.publicKey,
            .shortId = s.shortId,
            .spiderX = s.spiderX};
}

// Each action replaces its one field through `change`; a new network also clears the head type,
// whose choices belong to the network.
template <class Variant, class Change>
TransportSection::Actions transportActions(Change change) {
    using Changes = typename Variant::Changes;
    // Every action holds its own copy of `change`, so whatever `change` refers to must live as
    // long as the section can report.
    return {
        .network =
            [change](NetworkType network) {
                // Both fields go in one change, so the owner gets no state that pairs the new
                // network with the old head type. After a switch to xhttp the stored head type is
                // absent, while the section shows the auto mode until the user picks one.
                change(Changes{.network = network, .headType = std::nullopt});
            },
        .headType = [change](std::string text) { change(Changes{.headType = std::move(text)}); },
        .requestHost =
            [change](std::string text) { change(Changes{.requestHost = std::move(text)}); },
        .path = [change](std::string text) { change(Changes{.path = std::move(text)}); },
        .tls = [change](TLSType tls) { change(Changes{.tls = tls}); },
        .sni = [change](std::string text) { change(Changes{.sni = std::move(text)}); },
        .fingerprint = [change](Fingerprint value) { change(Changes{.fingerprint = value}); },
        .alpn = [change](Alpn value) { change(Changes{.alpn = value}); },
        .allowInsecure = [change](bool value) { change(Changes{.allowInsecure = value}); },
        .publicKey = [change](std::string text) { change(Changes{.publicKey = std::move(text)}); },
        .shortId = [change](std::string text) { change(Changes{.shortId = std::move(text)}); },
        .spiderX = [change](std::string text) { change(Changes{.spiderX = std::move(text)}); },
    };
}
