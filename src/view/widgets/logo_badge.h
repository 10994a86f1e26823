#pragma once

#include <QPixmap>

// The product logo on a faint round badge, `diameter` wide, the logo `inset` in from its edge.
QPixmap logoBadge(int diameter, int inset);
