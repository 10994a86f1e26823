#pragma once

#include <chrono>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>
#include <QString>

#include "base/async/clock.h"
#include "base/async/life_token.h"
#include "base/provider/provider.h"
#include "base/state/state_notifier.h"

class ShareService;

// The lines of a log file that another part of the run writes (the core's "core.log"), read
// again every 5 s: the non-blank lines, without the CR of CRLF endings, as UTF-8. A file that is
// missing at a reading keeps the lines shown before.
class DebugLogFileRepositoryNotifier final : public StateNotifier<std::vector<std::string>> {
public:
    static constexpr std::chrono::seconds readInterval{5};

    DebugLogFileRepositoryNotifier(Clock& clock, QString path);
    ~DebugLogFileRepositoryNotifier() override;
    Q_DISABLE_COPY_MOVE(DebugLogFileRepositoryNotifier)

    const QString& path() const { return m_path; }

    // Reads the file once at once and then every interval, until the notifier goes.
    void start();
    void read();
    // Empties the file in place: the writer appends, so its next line lands at the new end and
    // nothing it writes meanwhile is lost to a replaced file. The next reading shows the result.
    void clear();
    // Hands the file's text to the share service, named by the file's name.
    void shareFile(ShareService& share) const;

private:
    QCoro::Task<void> readPeriodically();

    Clock& m_clock;
    const QString m_path;
    LifeToken m_life;
};

// The notifier of a file in the core's log folder ("core.log"), by file name: the folder the core
// was given for its log, else the core's own. Once made it lives and reads for the rest of the
// run, also after its page has closed.
extern const ProviderFamily<DebugLogFileRepositoryNotifier, std::string>
    debugLogFileRepositoryProvider;
