/*
 * Parses JSON text under limits on its bytes, its nesting and the members of an object. It works
 * from the library's parse events, so an excess stops the parse at the event that meets it. One
 * path builds a whole value; the other gives an object's members as texts and lends each nested
 * value to the builder of the first. A handler that refuses records a message and returns false;
 * by that message the callers tell a broken limit, which throws, from a syntax error, which gives
 * an empty result.
 */
#include "base/json/bounded_json.h"

#include <string>
#include <utility>
#include <vector>

#include "base/errors/errors.h"
#include "base/json/flat_members_reader.h"
#include "base/json/json_writer.h"
#include "base/text/pair_index.h"

namespace BoundedJson {
namespace {

std::string deeperThan(const Limits& limits) {
    return "JSON nesting is deeper than " + std::to_string(limits.maxDepth) + " levels";
}

std::string moreMembersThan(const Limits& limits) {
    return "JSON object has more than " + std::to_string(limits.maxMembers) + " members";
}

// The value types the library's reader hands to its event handlers.
struct SaxTypes {
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;
};

// Builds the value from the reader's events like the library's own builder, but refuses to go
// deeper or wider than the limits. A repeated key keeps its first place and takes the last value.
// `enclosingDepth` counts the levels around the value when it is part of a larger text.
class BoundedBuilder final : public SaxTypes {
public:
    BoundedBuilder(Json& root, const Limits& limits, std::size_t enclosingDepth = 0)
        : m_root(root), m_limits(limits), m_enclosingDepth(enclosingDepth) {}

    bool null() { return put(nullptr); }
    bool boolean(bool value) { return put(value); }
    bool number_integer(number_integer_t value) { return put(value); }
    bool number_unsigned(number_unsigned_t value) { return put(value); }
    bool number_float(number_float_t value, const string_t&) { return put(value); }
    bool string(string_t& value) { return put(std::move(value)); }
    bool binary(binary_t& value) { return put(std::move(value)); }

    bool start_object(std::size_t) { return open(Json::value_t::object); }
    bool start_array(std::size_t) { return open(Json::value_t::array); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    // Looks the name up before it counts, so a repeated key is accepted even in a full object.
    // With maxMembers 2, {"a":1,"b":2,"a":3} gives a = 3 and b = 2, while "c" in place of the last
    // "a" is refused. The value comes with the next event and is written through m_member.
    bool key(string_t& name) {
        Frame& frame = m_stack.back();
        Json::object_t& members = frame.value->get_ref<Json::object_t&>();
        if (auto* known = frame.index.find(members, name)) {
            m_member = &known->second;
            return true;
        }
        if (members.size() >= m_limits.maxMembers) {
            m_exceeded = moreMembersThan(m_limits);
            return false;
        }
        members.emplace_back(std::move(name), nullptr);
        frame.index.appended(members);
        m_member = &members.back().second;
        return true;
    }

    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception&) {
        return false;
    }

    const std::string& exceeded() const { return m_exceeded; }
    // Whether the value is complete: every array and object opened has been closed.
    bool done() const { return m_stack.empty(); }

private:
    // The pointer stays valid while the frame is open: the container around it gets its next
    // element or key only after this one has closed.
    struct Frame {
        Json* value;
        PairIndex<Json::object_t> index;
    };

    // Puts a value where the reader stands: at the root when nothing is open, at the end of an
    // open array, or in the member that the last key chose. A repeated key's old value is replaced
    // whole, not merged. open() needs the returned address for its new frame.
    template <class Value>
    Json* place(Value&& value) {
        if (m_stack.empty()) {
            m_root = Json(std::forward<Value>(value));
            return &m_root;
        }
        Json& container = *m_stack.back().value;
        if (container.is_array()) {
            auto& elements = container.get_ref<Json::array_t&>();
            elements.emplace_back(std::forward<Value>(value));
            return &elements.back();
        }
        *m_member = Json(std::forward<Value>(value));
        return m_member;
    }

    template <class Value>
    bool put(Value&& value) {
        place(std::forward<Value>(value));
        return true;
    }

    // Checks before it places anything. With maxDepth 2 and no enclosing levels, two arrays open
    // at stack sizes 0 and 1; a third finds 2 >= 2 and is refused.
    bool open(Json::value_t kind) {
        if (m_enclosingDepth + m_stack.size() >= m_limits.maxDepth) {
            m_exceeded = deeperThan(m_limits);
            return false;
        }
        Json* value = place(kind);
        m_stack.push_back({value, {}});
        return true;
    }

    bool close() {
        m_stack.pop_back();
        return true;
    }

    Json& m_root;
    const Limits& m_limits;
    std::size_t m_enclosingDepth;
    std::vector<Frame> m_stack;
    // Valid from a key to its value. A nested object's keys overwrite it, which does no harm, as
    // the outer object continues with a key of its own.
    Json* m_member = nullptr;
    std::string m_exceeded;
};

// Reads the members of an object straight into texts, without a value tree for the whole: only a
// nested member value is built (and then written as compact JSON). A text that is JSON but no
// object is still read to its end, so that a syntax error counts before the kind.
class MembersReader final : public SaxTypes {
public:
    explicit MembersReader(const Limits& limits) : m_limits(limits) {}

    bool null() { return nested() ? m_nested->null() : text("null"); }
    bool boolean(bool value) {
        return nested() ? m_nested->boolean(value) : text(value ? "true" : "false");
    }
    bool number_integer(number_integer_t value) {
        return nested() ? m_nested->number_integer(value) : text(std::to_string(value));
    }
    bool number_unsigned(number_unsigned_t value) {
        return nested() ? m_nested->number_unsigned(value) : text(std::to_string(value));
    }
    // The text is written from the parsed number, so its spelling in the source is lost: 1.50
    // becomes 1.5 and 1e2 becomes 100.0.
    bool number_float(number_float_t value, const string_t& raw) {
        return nested() ? m_nested->number_float(value, raw) : text(Json(value).dump());
    }
    bool string(string_t& value) { return nested() ? m_nested->string(value) : text(value); }
    bool binary(binary_t& value) {
        return nested() ? m_nested->binary(value) : text(JsonWriter::compact(Json(value)));
    }

    bool start_object(std::size_t elements) {
        if (nested()) {
            return m_nested->start_object(elements);
        }
        if (m_depth == 0) {
            m_depth = 1;
            return true;
        }
        return startNested(elements, true);
    }
    bool start_array(std::size_t elements) {
        if (nested()) {
            return m_nested->start_array(elements);
        }
        if (m_depth == 0) {
            m_depth = 1;
            m_notObject = true;
            return true;
        }
        return startNested(elements, false);
    }
    bool end_object() { return nested() ? endNested(m_nested->end_object()) : end(); }
    bool end_array() { return nested() ? endNested(m_nested->end_array()) : end(); }

    bool key(string_t& name) {
        if (nested()) {
            return m_nested->key(name);
        }
        // No target is needed here, as text() drops the values too.
        if (m_notObject) {
            return true;
        }
        if (auto* known = m_index.find(m_members, name)) {
            m_target = &known->second;
            return true;
        }
        if (m_members.size() >= m_limits.maxMembers) {
            m_exceeded = moreMembersThan(m_limits);
            return false;
        }
        m_members.emplace_back(std::move(name), std::string());
        m_index.appended(m_members);
        m_target = &m_members.back().second;
        return true;
    }

    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception&) {
        return false;
    }

    // A nested builder that refused is still in place, since endNested() removes it only after a
    // complete value, so its message can be read here.
    const std::string& exceeded() const {
        return m_nested && !m_nested->exceeded().empty() ? m_nested->exceeded() : m_exceeded;
    }
    bool isObject() const { return !m_notObject; }
    Members takeMembers() { return std::move(m_members); }

private:
    bool nested() const { return m_nested.has_value(); }

    // A scalar with nothing open is the whole text, which is then no object. Otherwise it belongs
    // to the last key, or is dropped when the text is no object.
    bool text(std::string value) {
        if (m_depth == 0) {
            m_notObject = true;
        } else if (!m_notObject) {
            *m_target = std::move(value);
        }
        return true;
    }

    // For an object m_depth stays 1 and goes to the builder as the enclosing level. With maxDepth
    // 2, {"a":{}} passes (1 + 0 < 2) and {"a":{"b":[]}} is refused (1 + 1 >= 2).
    bool startNested(std::size_t elements, bool object) {
        if (m_notObject) {
            // Only the depth is followed.
            if (++m_depth > m_limits.maxDepth) {
                m_exceeded = deeperThan(m_limits);
                return false;
            }
            return true;
        }
        m_nestedValue = Json();
        m_nested.emplace(m_nestedValue, m_limits, m_depth);
        return object ? m_nested->start_object(elements) : m_nested->start_array(elements);
    }

    // Runs at each close inside a nested value, but only the outermost finds the builder done. In
    // {"a":[[1]]} the first bracket leaves one frame open; the second writes the text and sends
    // later events back to this reader.
    bool endNested(bool ok) {
        if (ok && m_nested->done()) {
            *m_target = JsonWriter::compact(m_nestedValue);
            m_nested.reset();
        }
        return ok;
    }

    // Closes the outermost object, or any level of a text that is no object.
    bool end() {
        --m_depth;
        return true;
    }

    const Limits& m_limits;
    std::size_t m_depth = 0;
    bool m_notObject = false;
    Members m_members;
    PairIndex<Members> m_index;
    std::string* m_target = nullptr;
    // The nested builder writes into this member by reference, so the reader must stay where it is
    // while one is active.
    Json m_nestedValue;
    std::optional<BoundedBuilder> m_nested;
    std::string m_exceeded;
};

// A text of exactly maxBytes passes.
void requireSize(std::string_view text, const Limits& limits) {
    if (text.size() > limits.maxBytes) {
        throw FormatError("JSON text is longer than " + std::to_string(limits.maxBytes) + " bytes");
    }
}

}  // namespace

std::optional<Json> tryParse(std::string_view text, const Limits& limits) {
    requireSize(text, limits);
    Json value;
    BoundedBuilder builder(value, limits);
    if (Json::sax_parse(text.begin(), text.end(), &builder)) {
        return value;
    }
    if (!builder.exceeded().empty()) {
        throw FormatError(builder.exceeded());
    }
    return std::nullopt;
}

Json parse(std::string_view text, const Limits& limits) {
    std::optional<Json> value = tryParse(text, limits);
    if (!value) {
        throw FormatError("Text is not valid JSON");
    }
    return std::move(*value);
}

std::optional<Members> tryParseMembers(std::string_view text, const Limits& limits) {
    requireSize(text, limits);
    // When the flat reader gives nothing, the text is read again from its start through the parse
    // events.
    if (std::optional<Members> flat = FlatMembersReader::tryRead(text, limits.maxMembers)) {
        return flat;
    }
    MembersReader reader(limits);
    if (!Json::sax_parse(text.begin(), text.end(), &reader)) {
        if (!reader.exceeded().empty()) {
            throw FormatError(reader.exceeded());
        }
        return std::nullopt;
    }
    // Asked only after a complete parse: the unfinished text [1 gives an empty result, and [1]
    // gives the TypeError.
    if (!reader.isObject()) {
        throw TypeError("JSON text is not an object");
    }
    return reader.takeMembers();
}

}  // namespace BoundedJson
