#pragma once

#include <QStringList>
#include <QWidget>

#include "view/router/route.h"

class DebugOverlayRepository;
class ProviderContainer;

// The in-memory log of the run, one line per row: the lines there were when the page was made.
class LogPage final : public QWidget {
    Q_OBJECT

public:
    static constexpr auto location = "/debug/log";
    static Route getRoute(ProviderContainer& container);

    explicit LogPage(const DebugOverlayRepository& log, QWidget* parent = nullptr);

    QStringList shownLines() const { return m_lines; }

Q_SIGNALS:
    void backClicked();

private:
    QStringList m_lines;
};
