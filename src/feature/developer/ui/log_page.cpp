/*
 * Copies the log's lines into m_lines when the page is made and shows them through a list model,
 * with no subscription to later lines.
 */
#include "feature/developer/ui/log_page.h"

#include <QStringListModel>

#include "feature/developer/debug_overlay_repository.h"
#include "feature/developer/ui/developer_route.h"
#include "feature/developer/ui/log_lines_layout.h"
#include "view/components/screen_app_bar.h"

Route LogPage::getRoute(ProviderContainer& container) {
    return developerRoute<LogPage>(container, location, [](ProviderContainer& c) {
        return new LogPage(*c.read(debugOverlayRepositoryProvider));
    });
}

LogPage::LogPage(const DebugOverlayRepository& log, QWidget* parent) : QWidget(parent) {
    for (const std::string& line : log.lines()) {
        m_lines.append(QString::fromStdString(line));
    }
    auto* bar = new ScreenAppBar(QString());
    // The model takes its copy of m_lines here, so the lines must be gathered first. Entries may
    // span several lines, hence false: rows wrap and are measured one by one.
    layOutLogLines(this, bar, new QStringListModel(m_lines, this), false);
    connect(bar, &ScreenAppBar::backClicked, this, &LogPage::backClicked);
}
