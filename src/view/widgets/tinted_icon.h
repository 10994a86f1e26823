#pragma once

#include <QColor>
#include <QIcon>
#include <QSize>

// An icon of the installed theme drawn in the colours of this dark theme: the theme's symbolic
// icons are dark grey, which does not show on a navy bar. `off` is the colour of the normal
// state, `on` that of a checked button. A null icon stays null.
QIcon tintedIcon(const QIcon& source, QSize size, QColor off, QColor on);
