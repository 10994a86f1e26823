/*
 * Keeps a map of texts in memory and mirrors it to a JSON file. `init` loads the file before it
 * hands the store out; after that, reads come from the map alone, and `set` changes the map and
 * then writes all of it, replacing whatever another writer has put into the file since the load.
 */
#include "shared_channel/file_kv_store.h"

#include <QFile>

#include "base/errors/errors.h"
#include "base/json/strict_json.h"
#include "base/logging/logger.h"
#include "core/utils/atomic_file.h"
#include "core/utils/private_files.h"

namespace {

const Logger& fileKvStoreLog() {
    return Logger::get("FileKVStore");
}

}  // namespace

QCoro::Task<std::shared_ptr<FileKVStore>> FileKVStore::init(std::string directory) {
    // The constructor is private, so std::make_shared could not call it.
    std::shared_ptr<FileKVStore> store(new FileKVStore(directory + "/" + fileName));
    store->load();
    co_return store;
}

std::optional<std::string> FileKVStore::currentVPNId() const {
    const auto it = m_values.find(currentVpnIdKey);
    return it == m_values.end() ? std::nullopt : std::optional(it->second);
}

QCoro::Task<bool> FileKVStore::set(std::string key, std::string value) {
    // A value whose write fails stays in the map, so the next successful write carries it too.
    m_values[std::move(key)] = std::move(value);
    co_return saveToFile();
}

void FileKVStore::load() {
    QFile file(QString::fromStdString(m_path));
    if (!file.exists()) {
        return;
    }
    try {
        if (!file.open(QIODevice::ReadOnly)) {
            throw FormatError("Cannot open the file: " + file.errorString().toStdString());
        }
        const QByteArray bytes = file.readAll();
        const Json object =
            StrictJson::parseObject(std::string_view(bytes.constData(), bytes.size()));
        // Filled aside and moved in only once every value has proved to be a text: {"a":"x","b":1}
        // leaves the map empty instead of holding "a" alone.
        std::map<std::string, std::string> values;
        for (const auto& [key, value] : object.items()) {
            values.emplace(key, StrictJson::asString(value, "Value of key \"" + key + "\""));
        }
        m_values = std::move(values);
    } catch (const AppError& error) {
        fileKvStoreLog().fine("Error loading file: " + describeError(error));
    }
}

bool FileKVStore::saveToFile() const {
    Json object = Json::object();
    for (const auto& [key, value] : m_values) {
        object[key] = value;
    }
    try {
        writeFileAtomically(QString::fromStdString(m_path),
                            QByteArray::fromStdString(object.dump()), PrivateFiles::fileMode);
        return true;
    } catch (const AppError& error) {
        fileKvStoreLog().fine("Error saving file: " + describeError(error));
        return false;
    }
}
