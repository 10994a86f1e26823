#include "base/json/flat_members_reader.h"

#include <string>

#include "base/text/hex_digit.h"
#include "base/text/pair_index.h"
#include "base/text/utf8_sequence.h"

namespace FlatMembersReader {
namespace {

// Whole numbers of up to this many digits are read here: their text is the library's text of
// their value. Longer ones may not fit a 64-bit integer.
constexpr std::size_t maxIntegerDigits = 18;

// Each read gives false where the general reader has to take over; the position is then of no
// use.
class Scanner final {
public:
    explicit Scanner(std::string_view text) : m_text(text) {}

    bool atEnd() const { return m_pos == m_text.size(); }
    char peek() const { return atEnd() ? '\0' : m_text[m_pos]; }

    void skipBlanks() {
        while (!atEnd()) {
            const char c = m_text[m_pos];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
                return;
            }
            ++m_pos;
        }
    }

    bool consume(char expected) {
        if (peek() != expected) {
            return false;
        }
        ++m_pos;
        return true;
    }

    // A string, its escapes decoded; the position is on its opening quote.
    bool readString(std::string& out) {
        ++m_pos;
        while (true) {
            const std::size_t runStart = m_pos;
            while (!atEnd()) {
                const auto c = static_cast<unsigned char>(m_text[m_pos]);
                if (c == '"' || c == '\\' || c < 0x20) {
                    break;
                }
                if (c < 0x80) {
                    ++m_pos;
                    continue;
                }
                const std::size_t length = utf8SequenceLength(m_text, m_pos);
                if (length == 0) {
                    return false;
                }
                m_pos += length;
            }
            out.append(m_text.substr(runStart, m_pos - runStart));
            if (atEnd() || static_cast<unsigned char>(m_text[m_pos]) < 0x20) {
                return false;
            }
            if (m_text[m_pos++] == '"') {
                return true;
            }
            if (!readEscape(out)) {
                return false;
            }
        }
    }

    // A member value that is no array or object, as its text.
    bool readScalar(std::string& out) {
        switch (peek()) {
            case '"':
                return readString(out);
            case 't':
                return readLiteral("true", out);
            case 'f':
                return readLiteral("false", out);
            case 'n':
                return readLiteral("null", out);
            default:
                return readInteger(out);
        }
    }

private:
    // After the backslash.
    bool readEscape(std::string& out) {
        if (atEnd()) {
            return false;
        }
        switch (m_text[m_pos++]) {
            case '"':
                out += '"';
                return true;
            case '\\':
                out += '\\';
                return true;
            case '/':
                out += '/';
                return true;
            case 'b':
                out += '\b';
                return true;
            case 'f':
                out += '\f';
                return true;
            case 'n':
                out += '\n';
                return true;
            case 'r':
                out += '\r';
                return true;
            case 't':
                out += '\t';
                return true;
            case 'u':
                return readUnicodeEscape(out);
            default:
                return false;
        }
    }

    // After "\u": one code unit, or a surrogate pair written as two escapes.
    bool readUnicodeEscape(std::string& out) {
        const int unit = readHexUnit();
        if (unit < 0 || (unit >= 0xDC00 && unit <= 0xDFFF)) {
            return false;
        }
        if (unit < 0xD800 || unit > 0xDBFF) {
            appendUtf8(out, static_cast<char32_t>(unit));
            return true;
        }
        if (!consume('\\') || !consume('u')) {
            return false;
        }
        const int low = readHexUnit();
        if (low < 0xDC00 || low > 0xDFFF) {
            return false;
        }
        appendUtf8(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                            (static_cast<char32_t>(low) - 0xDC00));
        return true;
    }

    // Four hexadecimal digits, or -1.
    int readHexUnit() {
        if (m_text.size() - m_pos < 4) {
            return -1;
        }
        int unit = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = hexDigitValue(m_text[m_pos++]);
            if (digit < 0) {
                return -1;
            }
            unit = unit * 16 + digit;
        }
        return unit;
    }

    bool readLiteral(std::string_view literal, std::string& out) {
        if (!m_text.substr(m_pos).starts_with(literal)) {
            return false;
        }
        m_pos += literal.size();
        out = literal;
        return true;
    }

    // "0" or an optional "-" and digits without a leading zero: its text is the library's text
    // of its value. "-0", fractions and exponents are left to the general reader.
    bool readInteger(std::string& out) {
        const std::size_t start = m_pos;
        const bool negative = consume('-');
        const std::size_t digitsStart = m_pos;
        while (!atEnd() && m_text[m_pos] >= '0' && m_text[m_pos] <= '9') {
            ++m_pos;
        }
        const std::size_t digits = m_pos - digitsStart;
        if (digits == 0 || digits > maxIntegerDigits) {
            return false;
        }
        if (m_text[digitsStart] == '0' && (digits > 1 || negative)) {
            return false;
        }
        const char next = peek();
        if (next == '.' || next == 'e' || next == 'E') {
            return false;
        }
        out = m_text.substr(start, m_pos - start);
        return true;
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
};

}  // namespace

std::optional<BoundedJson::Members> tryRead(std::string_view text, std::size_t maxMembers) {
    Scanner scanner(text);
    scanner.skipBlanks();
    if (!scanner.consume('{')) {
        return std::nullopt;
    }
    BoundedJson::Members members;
    // Enough for a share link's body or a specification without growing.
    members.reserve(24);
    PairIndex<BoundedJson::Members> index;
    scanner.skipBlanks();
    if (!scanner.consume('}')) {
        std::string name;
        std::string value;
        do {
            scanner.skipBlanks();
            name.clear();
            value.clear();
            if (scanner.peek() != '"' || !scanner.readString(name)) {
                return std::nullopt;
            }
            scanner.skipBlanks();
            if (!scanner.consume(':')) {
                return std::nullopt;
            }
            scanner.skipBlanks();
            if (!scanner.readScalar(value)) {
                return std::nullopt;
            }
            // A repeated key keeps its first place and takes the last value.
            if (auto* known = index.find(members, name)) {
                known->second = std::move(value);
            } else if (members.size() >= maxMembers) {
                return std::nullopt;
            } else {
                members.emplace_back(std::move(name), std::move(value));
                index.appended(members);
            }
            scanner.skipBlanks();
        } while (scanner.consume(','));
        if (!scanner.consume('}')) {
            return std::nullopt;
        }
    }
    scanner.skipBlanks();
    if (!scanner.atEnd()) {
        return std::nullopt;
    }
    return members;
}

}  // namespace FlatMembersReader
