#pragma once

#include <vector>

#include <QFont>
#include <QPoint>
#include <QRgb>
#include <QStringList>

#include "feature/home/servers/server_item_texts.h"

class QPainter;

// The middle of a server row, as it is drawn: the title over the texts under it, wrapped to the
// width and fitted into the row's height. The title and the remark may each take two lines, the
// others one; where the row has no room for them all, the title gives up its second line first,
// then the remark. The last line a text may take ends in an ellipsis when the text goes on.
// Lines are as high as their style sets (the title's 16 px text 20 px, the others' 12 px 16 px),
// whatever the height the fonts of a script ask for.
struct ServerRowLines {
    QStringList title;
    // Each text under the title, by its lines.
    std::vector<QStringList> below;

    // `base` carries the families of the language shown.
    static ServerRowLines fit(const ServerItemTexts& texts, const QFont& base, int width,
                              int height, Qt::LayoutDirection direction);
    // The height the lines take.
    int height() const;
    // Draws the lines from `topLeft` in the painter's pen, the title in `titleColour`; each text
    // is one paragraph, so a run of another direction keeps its order across its line break.
    void draw(QPainter& painter, QPoint topLeft, int width, const QFont& base, QRgb titleColour,
              QRgb lineColour, Qt::LayoutDirection direction) const;
};
