#include "feature/developer/ui/log_lines_layout.h"

#include <QListView>
#include <QStringListModel>
#include <QVBoxLayout>

#include "core/view/components/screen_app_bar.h"

QListView* layOutLogLines(QWidget* page, ScreenAppBar* bar, QStringListModel* lines,
                          bool singleLineRows) {
    auto* view = new QListView;
    view->setModel(lines);
    view->setUniformItemSizes(singleLineRows);
    view->setWordWrap(!singleLineRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setStyleSheet(QStringLiteral("QListView::item { border-bottom: 1px solid #e0e0e0; }"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(view, 1);
    return view;
}
