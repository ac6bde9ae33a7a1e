/*
 * Gives a form 11-pixel Tahoma text and a white background, which auto-fill makes Qt paint before
 * the form's own painting.
 */
#include "screen/FormLook.h"

#include <QFont>
#include <QPalette>
#include <QWidget>

namespace lz {

void applyFormLook(QWidget& form) {
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPixelSize(11);
    form.setFont(tahoma);
    QPalette pal = form.palette();
    pal.setColor(QPalette::Window, Qt::white);
    form.setPalette(pal);
    form.setAutoFillBackground(true);
}

} // namespace lz
