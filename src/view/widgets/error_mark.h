#pragma once

class QWidget;

// Marks an input as holding a refused value: the theme draws a marked input's frame in the error
// colour (its "error" property).
void setErrorMark(QWidget* input, bool marked);
