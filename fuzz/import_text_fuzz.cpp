// Arbitrary bytes as the import reads a pasted text and a downloaded list: the whole-text base64
// test and decoding, the extraction of the link lines, and each line parsed as the import parses
// it (own server links opened and read as specifications). Failures must be our typed errors.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/errors/errors.h"
#include "core/utils/share_link/own_link_codec.h"
#include "feature/add_server/import_text.h"

namespace {

// The key of the seed corpus (fuzz/corpus/import_text); no build's key.
constexpr std::string_view fuzzLinkKey = "FuzzLinkKey-0123456789abcdefghij";

void parseLines(const std::string& text, const OwnLinkCodec& codec) {
    for (const std::string& link : ImportText::links(text)) {
        try {
            (void)ImportText::parseLink(link, codec);
        } catch (const AppError&) {
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const OwnLinkCodec codec(fuzzLinkKey);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)ImportText::isAcceptable(text);
    parseLines(ImportText::decodePasted(text), codec);
    try {
        parseLines(ImportText::decodeList(text), codec);
    } catch (const AppError&) {
    }
    return 0;
}
