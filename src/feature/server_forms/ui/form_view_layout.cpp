/*
 * Stacks a view's controls in one column without outer margins. Adding a control to the layout
 * also makes `view` its parent and owner.
 */
#include "feature/server_forms/ui/form_view_layout.h"

#include <QVBoxLayout>
#include <QWidget>

namespace FormViewLayout {

void stack(QWidget* view, const std::vector<QWidget*>& controls, QWidget* transport) {
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    for (QWidget* control : controls) {
        layout->addWidget(control);
    }
    if (transport) {
        layout->addSpacing(12);
        layout->addWidget(transport);
    }
}

}  // namespace FormViewLayout
