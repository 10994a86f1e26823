/*
 * Appends JSON values to a caller's string as compact text. appendCompact walks arrays and objects
 * with a stack of frames and hands leaf values to appendScalar; strings and object keys both go
 * through appendString, so they are escaped alike. The library's dump is called just for scalars
 * that are no strings and for texts with broken UTF-8, which leaves number formatting and
 * replacement to the library.
 */
#include "base/json/json_writer.h"

#include <cstddef>
#include <vector>

#include "base/text/utf8_sequence.h"

namespace JsonWriter {
namespace {

void appendScalar(std::string& out, const Json& value) {
    if (value.is_string()) {
        appendString(out, value.get_ref<const std::string&>());
    } else {
        out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
}

}  // namespace

void appendString(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    // Marks where this string begins, so that the fallback below can drop its own partial output
    // and keep what the caller already had.
    const std::size_t start = out.size();
    out += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        // Most text needs no escape: appended a run at a time.
        const std::size_t runStart = i;
        while (i < text.size()) {
            const auto c = static_cast<unsigned char>(text[i]);
            // Bytes from 0x80 up end the run too, because they must be checked as whole UTF-8
            // sequences.
            if (c < 0x20 || c == '"' || c == '\\' || c >= 0x80) {
                break;
            }
            ++i;
        }
        out.append(text.substr(runStart, i - runStart));
        if (i == text.size()) {
            break;
        }
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const std::size_t length = utf8SequenceLength(text, i);
            if (length == 0) {
                // The library's replacement of broken sequences is the reference; rare enough.
                out.resize(start);
                // Redoes the whole text, not just its rest. The dump brings its own quotes, hence
                // the return before the closing one.
                out += Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace);
                return;
            }
            out.append(text.substr(i, length));
            i += length;
            continue;
        }
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:  // the other control characters
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 0xF];
        }
        ++i;
    }
    out += '"';
}

// Each turn of the loop either closes the innermost container or writes one of its elements. For
// {"a":[1,2]} the object's frame writes the key and pushes the array; once that is popped, the
// object goes on at its next member.
void appendCompact(std::string& out, const Json& value) {
    if (!value.is_structured()) {
        appendScalar(out, value);
        return;
    }
    struct Frame {
        const Json* container;
        std::size_t next;
    };
    std::vector<Frame> stack{{&value, 0}};
    out += value.is_object() ? '{' : '[';
    while (!stack.empty()) {
        Frame& frame = stack.back();
        const Json& container = *frame.container;
        // An empty container comes here on its first turn and gives "{}" or "[]".
        if (frame.next == container.size()) {
            out += container.is_object() ? '}' : ']';
            stack.pop_back();
            continue;
        }
        if (frame.next > 0) {
            out += ',';
        }
        // Counted on before a nested element is pushed, so that the parent resumes behind it.
        const auto offset = static_cast<std::ptrdiff_t>(frame.next++);
        const Json* element = nullptr;
        if (container.is_object()) {
            const auto& member = *(container.get_ref<const Json::object_t&>().begin() + offset);
            appendString(out, member.first);
            out += ':';
            element = &member.second;
        } else {
            element = &*(container.get_ref<const Json::array_t&>().begin() + offset);
        }
        if (element->is_structured()) {
            out += element->is_object() ? '{' : '[';
            stack.push_back({element, 0});  // `frame` is not used after this
        } else {
            appendScalar(out, *element);
        }
    }
}

std::string compact(const Json& value) {
    std::string out;
    appendCompact(out, value);
    return out;
}

}  // namespace JsonWriter
