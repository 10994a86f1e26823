#pragma once

#include <memory>

#include <QObject>
#include <QtGlobal>

// The mark of an object's life for work that may outlast it: a suspended coroutine, a queued call,
// a watcher held by someone else. The work keeps a watch() and, before it touches the owner, asks
// whether the watch has expired. The token ends with its owner, or earlier through end(). The
// mark is a QObject, so that a wait can end as soon as the mark goes (Clock::sleepFor).
class LifeToken final {
public:
    using Watch = std::weak_ptr<QObject>;

    LifeToken() = default;
    Q_DISABLE_COPY_MOVE(LifeToken)

    Watch watch() const { return m_token; }
    // For an owner whose destructor must stop the work before its members go.
    void end() { m_token.reset(); }

private:
    std::shared_ptr<QObject> m_token = std::make_shared<QObject>();
};
