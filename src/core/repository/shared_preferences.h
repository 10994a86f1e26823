#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <QString>
#include <QtGlobal>

#include "base/json/strict_json.h"

class Logger;

// The key/value store of the preferences: flags, 64-bit integers and texts, each kind kept apart.
// The whole store lives in memory and every getter answers from there; the file (one JSON object
// in the application-support folder, see PreferenceFile) is read once, when the store is opened,
// and rewritten as a whole, atomically and readable by the user alone, after every change; a set
// of the value already stored, or a removal of an absent key, is no change and writes nothing. A
// key is the member name without the store's prefix; members without the prefix belong to others in
// the same file and are kept as they are.
//
// A write that fails is logged at WARNING and the new value stays in memory for the rest of the
// run, so a value set while the disk is full is still read back; but a batch whose caller tells
// the user of the failure (batchOrThrow) is undone. Use it from the UI thread only.
class SharedPreferences final {
public:
    // Opens the file at `filePath`. A missing or empty file, or one whose JSON is not an object,
    // opens as an empty store. Throws FormatError when the file holds text that is not JSON (the
    // start-up health check replaces such a file first), StateError when it cannot be read.
    static std::shared_ptr<SharedPreferences> open(const QString& filePath);
    // The preference file of an application-support folder.
    static QString filePathIn(const QString& appSupportDir);

    Q_DISABLE_COPY_MOVE(SharedPreferences)

    bool containsKey(std::string_view key) const;
    // The stored value, or nothing when the key is absent. Throws TypeError, naming the key, when
    // the key holds a value of another kind.
    std::optional<bool> getBool(std::string_view key) const;
    std::optional<std::int64_t> getInt(std::string_view key) const;
    std::optional<std::string> getString(std::string_view key) const;

    // Each takes the value at once and then writes the file; gives whether the write succeeded.
    // setString throws ArgumentError, and changes nothing, for a text that is not valid UTF-8.
    bool setBool(std::string_view key, bool value);
    bool setInt(std::string_view key, std::int64_t value);
    bool setString(std::string_view key, std::string_view value);
    bool remove(std::string_view key);
    // Removes every key of the store; the members of others stay in the file.
    bool clear();

    // Runs `body` with every change it makes written once, at its end, instead of once per
    // change: a set of values then reaches the disk whole, and the file is synced once. Gives
    // whether that write succeeded; when `body` throws, what it changed is written and the error
    // passes on.
    template <class F>
    bool batch(F&& body) {
        return !writeOnce(std::forward<F>(body));
    }
    // The same, for callers that tell the user the change was not saved: a failed write is logged
    // and then thrown (DiskFullError when the disk is full, StateError otherwise), and the store
    // goes back to what it held before the batch, so that no later write stores the refused
    // change behind the user's back.
    template <class F>
    void batchOrThrow(F&& body) {
        Json before = m_document;
        const bool unwrittenBefore = m_unwritten;
        if (const std::exception_ptr failure = writeOnce(std::forward<F>(body))) {
            m_document = std::move(before);
            m_unwritten = unwrittenBefore;
            std::rethrow_exception(failure);
        }
    }

private:
    SharedPreferences(QString filePath, Json document);

    std::string memberName(std::string_view key) const;
    const Json* find(std::string_view key) const;
    bool set(std::string_view key, Json value);
    // Writes the file when something changed since the last write that succeeded, unless a batch
    // is running (which writes at its end). A failure is logged and given back.
    std::exception_ptr tryWrite();
    bool write() { return !tryWrite(); }
    // Runs `body` as a batch and gives its write's failure.
    template <class F>
    std::exception_ptr writeOnce(F&& body) {
        ++m_batchDepth;
        try {
            std::forward<F>(body)();
        } catch (...) {
            --m_batchDepth;
            write();
            throw;
        }
        --m_batchDepth;
        return tryWrite();
    }

    QString m_filePath;
    // The file's object as read, with the changes since: the order of members is kept.
    Json m_document;
    const Logger& m_logger;
    int m_batchDepth = 0;
    // Whether the document holds a change the file does not have yet.
    bool m_unwritten = false;
};
