/*
 * Reads one server from an entry whose "data" text decrypts to the server's JSON object.
 */
#include "base/json/strict_json.h"
#include "core/model/vpn.h"
#include "core/utils/aes_encryptor.h"

Vpn Vpn::fromFirebaseObject(const Json& entry, const AESEncryptor& entryCipher) {
    const std::string plain = entryCipher.decrypt(StrictJson::requireString(entry, "data"));
    return fromJson(StrictJson::parseObject(plain));
}
