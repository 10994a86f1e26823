#pragma once

#include <optional>
#include <vector>

#include <QObject>
#include <QString>

// Where the QR reader gets its codes from. While started, a source reports every detection: the
// codes it found in one picture, each with its text (none for a code without text), an empty list
// for a picture without a code. Stopped, it reports nothing.
class QrScanSource : public QObject {
    Q_OBJECT

public:
    using Codes = std::vector<std::optional<QString>>;

    using QObject::QObject;

    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;

Q_SIGNALS:
    void detected(const QrScanSource::Codes& codes);
};
