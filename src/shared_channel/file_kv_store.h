#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include <qcoro/qcorotask.h>
#include <QtGlobal>

// The small key/value file "shared.dat" that the core and the application share in the
// application-support folder: one JSON object of texts, rewritten whole by whoever writes (the
// last writer wins). The application reads it once, when the store is loaded.
class FileKVStore final {
public:
    static constexpr const char* fileName = "shared.dat";
    static constexpr const char* currentVpnIdKey = "current_vpn_id";

    // Loads the file of the folder. A missing file gives an empty map; a file that cannot be read
    // or holds anything but an object of texts is logged and also gives an empty map (nothing of
    // it is taken over).
    static QCoro::Task<std::shared_ptr<FileKVStore>> init(std::string directory);

    Q_DISABLE_COPY_MOVE(FileKVStore)

    std::optional<std::string> currentVPNId() const;
    const std::map<std::string, std::string>& values() const { return m_values; }
    // Puts the value into the map and writes the whole map (atomically, readable by the user
    // alone); gives whether the file was written. A failed write is logged, the map keeps the
    // value and the file stays as it was.
    QCoro::Task<bool> set(std::string key, std::string value);

private:
    explicit FileKVStore(std::string path) : m_path(std::move(path)) {}
    void load();
    bool saveToFile() const;

    std::string m_path;
    std::map<std::string, std::string> m_values;
};
