#include "view/widgets/error_mark.h"

#include <QStyle>
#include <QWidget>

void setErrorMark(QWidget* input, bool marked) {
    input->setProperty("error", marked);
    // A property selector of the style sheet is only read again on a new polish.
    input->style()->unpolish(input);
    input->style()->polish(input);
}
