#pragma once

class QListView;
class QStringListModel;
class QWidget;
class ScreenAppBar;

// Lays out a log page: the bar over the list of the model's lines, a divider under each. The list
// draws only the rows in sight, since a log runs to thousands of lines; `singleLineRows` also
// spares it measuring each row, for logs whose entries are one line each.
QListView* layOutLogLines(QWidget* page, ScreenAppBar* bar, QStringListModel* lines,
                          bool singleLineRows);
