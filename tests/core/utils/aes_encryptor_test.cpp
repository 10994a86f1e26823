/*
 * Pins the layout and the failures of the encryptor: its text is Base64 over a 16-byte vector
 * followed by a ciphertext exactly as long as the plaintext. Known answers inject the vector
 * through a byte source, so the result can be compared byte for byte. The other tests let the
 * encryptor draw its own vectors, and so check round trips, lengths and error types.
 */
#include "core/utils/aes_encryptor.h"

#include <set>

#include <gtest/gtest.h>

#include "base/errors/errors.h"
#include "base/text/base64.h"
#include "test_bytes.h"

namespace {

const std::string nistKey =
    fromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
const std::string nistPlain = fromHex(
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");

const std::string textKey = "k3Y9vQ2mX7pL4sT8wZ1nB6cF0hJ5dR2a";  // 32 characters, as built

}  // namespace

TEST(AESEncryptor, KnownAnswersWithAnInjectedVector) {
    struct Case {
        const char* name;
        std::string vector;
        std::string plain;
        std::string cipher;
    } cases[] = {
        // NIST SP 800-38A, F.5.5 CTR-AES256.Encrypt: the counter carries into its higher bytes.
        {"nist", fromHex("f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff"), nistPlain,
         fromHex("601ec313775789a5b7a7f504bbf3d228f443e3ca4d62b59aca84e990cacaf5c5"
                 "2b0930daa23de94ce87017ba2d84988ddfc9c58db67aada613c2dd08457941a6")},
        // All ones: the second block's counter wraps round to zero.
        {"wrap", std::string(16, '\xff'), nistPlain.substr(0, 32),
         fromHex("50fd97c3e61abb4873fb78df1e8e77e64b457cd68accda4a89fa236c06bf2605")},
        // A length that is no multiple of the block: no padding.
        {"partial", fromHex("f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff"), nistPlain.substr(0, 5),
         fromHex("601ec31377")},
    };
    for (const auto& c : cases) {
        const AESEncryptor cipher(nistKey, fixedBytes(c.vector));
        const std::string text = cipher.encrypt(c.plain);
        // The decoded text starts with the vector, which is how decrypt() can work from key and
        // text alone. For "partial" that makes 16 + 5 = 21 bytes.
        EXPECT_EQ(Base64::decode(text), c.vector + c.cipher) << c.name;
    }
}

TEST(AESEncryptor, EveryEncryptionDrawsAFreshVectorAndOpensWithTheKey) {
    const AESEncryptor cipher(textKey);
    const std::string plain = "{\"ps\":\"Zürich 🇨🇭\"}";
    std::set<std::string> texts;
    for (int i = 0; i < 20; ++i) {
        const std::string text = cipher.encrypt(plain);
        EXPECT_EQ(cipher.decrypt(text), plain);
        // 24 Base64 characters hold 18 bytes: the whole vector and two cipher bytes. With
        // plaintext and key unchanged, a repeated vector would repeat this prefix and shrink the
        // set.
        texts.insert(text.substr(0, 24));
    }
    EXPECT_EQ(texts.size(), 20u);
    EXPECT_EQ(AESEncryptor(textKey).decrypt(cipher.encrypt(plain)), plain);

    const std::string empty = cipher.encrypt("");
    // Nothing but the vector is left, and 16 bytes take 24 Base64 characters with padding.
    EXPECT_EQ(empty.size(), 24u);
    EXPECT_EQ(cipher.decrypt(empty), "");
}

TEST(AESEncryptor, AllKeySizesWorkAndOthersAreRejectedAtUse) {
    for (std::size_t size : {16u, 24u, 32u}) {
        const AESEncryptor cipher(textKey.substr(0, size));
        EXPECT_EQ(cipher.decrypt(cipher.encrypt("abc")), "abc") << size;
    }
    for (std::size_t size : {0u, 15u, 31u, 33u}) {
        const std::string key(size, 'k');
        // The constructor accepts a key of any length; the size is checked when encrypt() or
        // decrypt() runs.
        const AESEncryptor cipher(key);
        EXPECT_THROW(cipher.encrypt("abc"), ArgumentError) << size;
        // 20 bytes are more than a vector, so the length of the input cannot be what throws here.
        EXPECT_THROW(cipher.decrypt(Base64::encode(std::string(20, 'x'))), ArgumentError) << size;
    }
}

TEST(AESEncryptor, BadInputFailsCleanlyAndAWrongKeyGivesValidTextOnly) {
    const AESEncryptor cipher(textKey);
    EXPECT_THROW(cipher.decrypt("not base64!"), FormatError);
    EXPECT_THROW(cipher.decrypt(Base64::encode(std::string(15, 'x'))), RangeError);
    EXPECT_EQ(cipher.decrypt(Base64::encode(std::string(16, 'x'))), "");

    // The vector differs on each run, and so does the garbled text; 64 bytes make it all but
    // certain that some are malformed UTF-8.
    const std::string text = cipher.encrypt(std::string(64, '{'));
    const std::string garbled = AESEncryptor("a-different-key-of-32-characters").decrypt(text);
    EXPECT_NE(garbled, std::string(64, '{'));
    EXPECT_NE(garbled.find("\xef\xbf\xbd"), std::string::npos);  // U+FFFD for malformed bytes
}
