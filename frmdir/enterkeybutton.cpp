/*
 * Clicks on the first press of Return or Enter; the repeats of a held key go to QPushButton, which
 * ignores them without default status.
 */
#include "frmdir/enterkeybutton.h"

#include <QKeyEvent>

EnterKeyButton::EnterKeyButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
{
    setAutoDefault(false);
    setDefault(false);
}

void EnterKeyButton::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !event->isAutoRepeat()) {
        event->accept();
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}
