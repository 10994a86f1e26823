#include "feature/developer/ui/log_lines_layout.h"

#include <QColor>
#include <QListView>
#include <QStringListModel>
#include <QVBoxLayout>

#include "view/components/screen_app_bar.h"
#include "view/theme/app_colors.h"

QListView* layOutLogLines(QWidget* page, ScreenAppBar* bar, QStringListModel* lines,
                          bool singleLineRows) {
    auto* view = new QListView;
    view->setModel(lines);
    view->setUniformItemSizes(singleLineRows);
    view->setWordWrap(!singleLineRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // On the view itself: the rows take their height from this sheet when the view is laid out.
    view->setStyleSheet(QStringLiteral("QListView::item { border-bottom: 1px solid %1; }")
                            .arg(QColor::fromRgba(AppColors::developerDivider).name()));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(view, 1);
    return view;
}
