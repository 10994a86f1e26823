#pragma once

#include <optional>

#include <QObject>
#include <QString>

// The links of the application's own scheme ("skn") that the operating system hands over: the one
// the application was started with, and those that come while it runs (from a second launch).
// A later launch, with a link or without one, also asks for the window: the user who starts the
// application again wants to see it.
class AppLinks : public QObject {
    Q_OBJECT

public:
    // The link the application was started with, given once: later calls give none.
    virtual std::optional<QString> takeInitialLink() = 0;

Q_SIGNALS:
    void linkReceived(const QString& link);
    void activationRequested();
};
