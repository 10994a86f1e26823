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
#include "core/model/vpn_protocol.h"

class AESEncryptor;

struct Vpn {
    std::string ip;  // the host as the link or form gave it: an address or a domain
    std::int64_t port = 0;
    std::string country;  // lower-case two-letter code, "" when the location has no country
    std::string config;   // the specification map as JSON text
    DateTime createDate;
    std::string url;  // the link the server was imported from, "" when none
    std::optional<std::string> city;
    std::optional<std::string> id;     // absent in a new record: the table supplies it
    std::optional<std::string> owner;  // client id of the installation that added the server
    std::optional<std::string> remark;
    std::optional<std::string> subscription;  // id of the subscription the server belongs to
    std::optional<std::string> details;       // a WARP server keeps its account's JSON here
    VPNProtocol protocol = VPNProtocol::none;
    std::optional<DateTime> updateDate;
    std::optional<DateTime> deletionDate;
    bool isPublic = true;                  // "public" in JSON and in the table
    std::optional<DateTime> lastSyncDate;  // set by the server-list sync; never in JSON

    struct Changes {
        FieldChange<std::string> ip;
        FieldChange<std::int64_t> port;
        FieldChange<std::string> country;
        FieldChange<std::string> config;
        FieldChange<DateTime> createDate;
        FieldChange<std::string> url;
        FieldChange<std::optional<std::string>> city;
        FieldChange<std::optional<std::string>> id;
        FieldChange<std::optional<std::string>> owner;
        FieldChange<std::optional<std::string>> remark;
        FieldChange<std::optional<std::string>> subscription;
        FieldChange<std::optional<std::string>> details;
        FieldChange<VPNProtocol> protocol;
        FieldChange<std::optional<DateTime>> updateDate;
        FieldChange<std::optional<DateTime>> deletionDate;
        FieldChange<bool> isPublic;
        FieldChange<std::optional<DateTime>> lastSyncDate;
    };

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
    // The name under which the lists show the server's country: "Iran" for "ir"; the country's
    // name (Hong Kong shows as China); the shown address when there is no known country.
    std::string countryName() const;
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
