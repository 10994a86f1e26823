#pragma once

#include <vector>

class QWidget;

namespace FormViewLayout {

// Lays the controls out top to bottom in `view`, one per row, then, after a slightly larger gap,
// the transport section when there is one.
void stack(QWidget* view, const std::vector<QWidget*>& controls, QWidget* transport = nullptr);

}  // namespace FormViewLayout
