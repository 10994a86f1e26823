#include "core/utils/secret_key_generator.h"

#include <gtest/gtest.h>

#include "base/errors/errors.h"
#include "base/text/base64.h"
#include "test_bytes.h"

TEST(SecretKeyGenerator, PublicKeysOfTheRfc7748Vectors) {
    struct Case {
        const char* privateKey;
        const char* publicKey;
    } cases[] = {
        {"77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a",
         "8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a"},
        {"5dab087e624a8a4b79e17f8b83800ee66f3bb1292618b6fd1c2f8b27ff88e0eb",
         "de9edb7d7b7dc1b4d35b61c2ece435373f8343c85b78674dadfc7e146f882b4f"},
    };
    for (const auto& c : cases) {
        const std::string stored = Base64::encode(fromHex(c.privateKey));
        SecretKeyGenerator generator(stored);
        EXPECT_EQ(generator.privateKey(), stored);
        const std::string publicKey = generator.extractPublicKey();
        EXPECT_EQ(publicKey.size(), 44u);
        EXPECT_EQ(Base64::decode(publicKey), fromHex(c.publicKey));
    }
}

TEST(SecretKeyGenerator, GeneratedKeysAreClamped) {
    struct Case {
        char fill;
        unsigned char first;
        unsigned char last;
    } cases[] = {{'\xff', 0xf8, 0x7f}, {'\x00', 0x00, 0x40}, {'\x87', 0x80, 0x47}};
    for (const auto& c : cases) {
        SecretKeyGenerator generator(std::nullopt, fixedBytes(std::string(1, c.fill)));
        const std::string key = Base64::decode(generator.generatePrivateKey());
        ASSERT_EQ(key.size(), 32u);
        EXPECT_EQ(static_cast<unsigned char>(key[0]), c.first);
        EXPECT_EQ(static_cast<unsigned char>(key[31]), c.last);
        EXPECT_EQ(key.substr(1, 30), std::string(30, c.fill));
    }
    SecretKeyGenerator generator;
    for (int i = 0; i < 200; ++i) {
        const std::string key = Base64::decode(generator.generatePrivateKey());
        EXPECT_EQ(static_cast<unsigned char>(key[0]) % 8, 0);
        EXPECT_GE(static_cast<unsigned char>(key[31]), 64);
        EXPECT_LE(static_cast<unsigned char>(key[31]), 127);
    }
}

TEST(SecretKeyGenerator, WithoutAKeyOnlyExtractingMakesOne) {
    SecretKeyGenerator generator;
    EXPECT_EQ(generator.privateKey(), "");
    const std::string publicKey = generator.extractPublicKey();
    EXPECT_EQ(generator.privateKey().size(), 44u);
    EXPECT_EQ(generator.extractPublicKey(), publicKey);
    EXPECT_EQ(SecretKeyGenerator(generator.privateKey()).extractPublicKey(), publicKey);
}

TEST(SecretKeyGenerator, StoredKeysThatAreNoKeysFailClearly) {
    EXPECT_THROW(SecretKeyGenerator("not base64"), FormatError);
    SecretKeyGenerator shortKey(Base64::encode("sixteen bytes!!!"));
    EXPECT_EQ(shortKey.privateKey(), Base64::encode("sixteen bytes!!!"));
    EXPECT_THROW(shortKey.extractPublicKey(), ArgumentError);
}
