#include "core/repository/shared_preferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <limits>

#include "base/errors/errors.h"
#include "base/json/bounded_json.h"
#include "base/logging/logger.h"
#include "base/text/utf16.h"
#include "core/repository/preference_file.h"
#include "core/utils/atomic_file.h"
#include "core/utils/private_files.h"
#include "core/utils/utf8.h"

namespace {

bool isBlank(const QByteArray& text) {
    return text.trimmed().isEmpty();
}

Json readDocument(const QString& filePath) {
    QFile file(filePath);
    if (!file.exists()) {
        return Json::object();
    }
    if (!file.open(QIODevice::ReadOnly)) {
        throw StateError("Cannot read " + std::string(PreferenceFile::fileName) + ": " +
                         toStdString(file.errorString()));
    }
    const QByteArray text = file.readAll();
    if (isBlank(text)) {
        return Json::object();
    }
    std::optional<Json> document =
        BoundedJson::tryParse(std::string_view(text.constData(), text.size()));
    if (!document) {
        throw FormatError(std::string(PreferenceFile::fileName) + " does not hold valid JSON");
    }
    return document->is_object() ? std::move(*document) : Json::object();
}

std::string_view kindOf(const Json& value) {
    if (value.is_boolean()) {
        return "a flag";
    }
    if (value.is_number_integer()) {
        return "an integer";
    }
    if (value.is_string()) {
        return "a text";
    }
    return "a value of another kind";
}

[[noreturn]] void throwKindMismatch(std::string_view key, const Json& value,
                                    std::string_view expected) {
    throw TypeError("Preference \"" + std::string(key) + "\" holds " + std::string(kindOf(value)) +
                    ", not " + std::string(expected));
}

}  // namespace

std::shared_ptr<SharedPreferences> SharedPreferences::open(const QString& filePath) {
    return std::shared_ptr<SharedPreferences>(
        new SharedPreferences(filePath, readDocument(filePath)));
}

QString SharedPreferences::filePathIn(const QString& appSupportDir) {
    return QDir(appSupportDir).filePath(toQString(PreferenceFile::fileName));
}

SharedPreferences::SharedPreferences(QString filePath, Json document)
    : m_filePath(std::move(filePath)),
      m_document(std::move(document)),
      m_logger(Logger::get("SharedPreferences")) {}

std::string SharedPreferences::memberName(std::string_view key) const {
    std::string name(PreferenceFile::memberPrefix);
    name += key;
    return name;
}

const Json* SharedPreferences::find(std::string_view key) const {
    const auto it = m_document.find(memberName(key));
    return it == m_document.end() ? nullptr : &*it;
}

bool SharedPreferences::containsKey(std::string_view key) const {
    return find(key) != nullptr;
}

std::optional<bool> SharedPreferences::getBool(std::string_view key) const {
    const Json* value = find(key);
    if (!value) {
        return std::nullopt;
    }
    if (!value->is_boolean()) {
        throwKindMismatch(key, *value, "a flag");
    }
    return value->get<bool>();
}

std::optional<std::int64_t> SharedPreferences::getInt(std::string_view key) const {
    const Json* value = find(key);
    if (!value) {
        return std::nullopt;
    }
    // Another writer may have stored a number beyond 64 bits with a sign.
    if (!value->is_number_integer() ||
        (value->is_number_unsigned() &&
         value->get<std::uint64_t>() >
             static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))) {
        throwKindMismatch(key, *value, "an integer");
    }
    return value->get<std::int64_t>();
}

std::optional<std::string> SharedPreferences::getString(std::string_view key) const {
    const Json* value = find(key);
    if (!value) {
        return std::nullopt;
    }
    if (!value->is_string()) {
        throwKindMismatch(key, *value, "a text");
    }
    return value->get<std::string>();
}

bool SharedPreferences::setBool(std::string_view key, bool value) {
    return set(key, value);
}

bool SharedPreferences::setInt(std::string_view key, std::int64_t value) {
    return set(key, value);
}

bool SharedPreferences::setString(std::string_view key, std::string_view value) {
    if (!isValidUtf8(value)) {
        throw ArgumentError("The text for preference \"" + std::string(key) +
                            "\" is not valid UTF-8");
    }
    return set(key, std::string(value));
}

bool SharedPreferences::set(std::string_view key, Json value) {
    Json& member = m_document[memberName(key)];
    if (member != value) {
        member = std::move(value);
        m_unwritten = true;
    }
    return write();
}

bool SharedPreferences::remove(std::string_view key) {
    if (m_document.erase(memberName(key)) > 0) {
        m_unwritten = true;
    }
    return write();
}

bool SharedPreferences::clear() {
    for (auto it = m_document.begin(); it != m_document.end();) {
        if (std::string_view(it.key()).starts_with(PreferenceFile::memberPrefix)) {
            it = m_document.erase(it);
            m_unwritten = true;
        } else {
            ++it;
        }
    }
    return write();
}

std::exception_ptr SharedPreferences::tryWrite() {
    if (m_batchDepth > 0 || !m_unwritten) {
        return nullptr;
    }
    try {
        PrivateFiles::makeFolder(QFileInfo(m_filePath).absolutePath());
        writeFileAtomically(m_filePath, QByteArray::fromStdString(m_document.dump()),
                            PrivateFiles::fileMode);
        m_unwritten = false;
        return nullptr;
    } catch (const AppError& error) {
        m_logger.warning("The preferences were kept in memory only", error);
        return std::current_exception();
    }
}
