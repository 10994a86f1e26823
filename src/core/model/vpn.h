#pragma once

// One stored server: where it is, its specification, where it came from and who owns it. Row type
// of the servers table. A plain value: copies are independent, changed copies come from copyWith.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <QString>

#include "base/json/strict_json.h"
#include "core/model/column_map.h"
#include "core/model/date_time.h"
#include "core/model/field_change.h"
#include "core/model/specification_map.h"
#include "core/model/stored_record.h"
#include "core/model/vpn_protocol.h"
#include "l10n/display_format.h"

class AESEncryptor;

// The fields of Vpn, in the order of its JSON, columns, text form and hash:
// X(member, type, initial value, name, column, options); see core/model/stored_record.h.
#define SKARNELIO_VPN_FIELDS(X)                                                                    \
    /* the host as the link or form gave it: an address or a domain */                             \
    X(ip, std::string, {}, "ip", "ip", Stored::plain)                                              \
    X(port, std::int64_t, 0, "port", "port", Stored::plain)                                        \
    /* lower-case two-letter code, "" when the location has no country */                          \
    X(country, std::string, {}, "country", "country", Stored::plain)                               \
    /* the specification map as JSON text */                                                       \
    X(config, std::string, {}, "config", "config", Stored::hidden)                                 \
    X(createDate, DateTime, {}, "createDate", "create_date", Stored::plain)                        \
    /* the link the server was imported from, "" when none */                                      \
    X(url, std::string, {}, "url", "url", Stored::hidden | Stored::optionalInJson)                 \
    X(city, std::optional<std::string>, {}, "city", "city", Stored::plain)                         \
    /* absent in a new record: the table supplies it */                                            \
    X(id, std::optional<std::string>, {}, "id", "id", Stored::tableDefault)                        \
    /* client id of the installation that added the server */                                      \
    X(owner, std::optional<std::string>, {}, "owner", "owner", Stored::plain)                      \
    X(remark, std::optional<std::string>, {}, "remark", "remark", Stored::plain)                   \
    /* id of the subscription the server belongs to */                                             \
    X(subscription, std::optional<std::string>, {}, "subscription", "subscription", Stored::plain) \
    /* a WARP server keeps its account's JSON here */                                              \
    X(details, std::optional<std::string>, {}, "details", "details", Stored::hidden)               \
    X(protocol, VPNProtocol, VPNProtocol::none, "protocol", "protocol", Stored::optionalInJson)    \
    X(updateDate, std::optional<DateTime>, {}, "updateDate", "update_date", Stored::tableDefault)  \
    X(deletionDate, std::optional<DateTime>, {}, "deletionDate", "deletion_date", Stored::plain)   \
    X(isPublic, bool, true, "public", "public", Stored::optionalInJson)                            \
    /* set by the server-list sync */                                                              \
    X(lastSyncDate, std::optional<DateTime>, {}, "lastSyncDate", "last_sync_date",                 \
      Stored::notInJson)

struct Vpn {
    SKARNELIO_VPN_FIELDS(SKARNELIO_STORED_MEMBER)

    struct Changes {
        SKARNELIO_VPN_FIELDS(SKARNELIO_STORED_CHANGE)
    };
    SKARNELIO_STORED_RECORD(Vpn, SKARNELIO_VPN_FIELDS)

    // All or nothing: "ip", "country", "config" (texts), "port" (any number, its fraction dropped)
    // and "createDate" are required; a missing or null "url" gives "", "protocol" none, "public"
    // true. TypeError or FormatError naming the key; ArgumentError for an unknown protocol.
    static Vpn fromJson(const Json& object);
    // One entry of the downloaded free server list: its "data" member is the cipher text form of
    // the record's JSON, under the key of the list's entries; the other members are not used.
    // Defined with the list (core/syncing/vpn_firebase_object.cpp): the model holds no cipher.
    static Vpn fromFirebaseObject(const Json& entry, const AESEncryptor& entryCipher);

    // Every field but lastSyncDate, in order, absent values as null.
    Json toJson() const;
    // Leaves out an absent id and update date, so that the table's defaults or stored values apply.
    ColumnMap toColumns() const;
    Vpn copyWith(Changes changes) const;

    // `config` read as a JSON object, every value as text. FormatError or TypeError when it is no
    // JSON object.
    SpecificationMap vpnSpecification() const;

    // The specification and the link are hidden: they hold passwords and user ids.
    std::string toString() const;

    // How the lists show the server (core/utils/vpn_display.cpp: it needs the country table and
    // the interface language, which sit above the model).
    //
    // The name under which the lists show the server's country, in the language of `format`:
    // the country's name (Hong Kong shows as China); the shown address when there is no known
    // country. English by default, as logs and searches by the English name need it.
    std::string countryName(const DisplayFormat& format = DisplayFormat::of("en")) const;
    // The resource path of the country's flag (the globe when there is no country).
    QString countryIcon() const;
    // The address as shown: a public server whose address is a domain shows the hash of it in
    // its place, never the domain itself.
    std::string yourIpDisplay() const;

    bool operator==(const Vpn&) const = default;
};

template <>
struct std::hash<Vpn> {
    std::size_t operator()(const Vpn& vpn) const noexcept;
};
