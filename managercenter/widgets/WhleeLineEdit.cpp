/*
 * Emits each wheel turn's vertical delta, then lets the line edit handle it.
 */
#include "WhleeLineEdit.h"

#include <QWheelEvent>

WhleeLineEdit::WhleeLineEdit(QWidget *parent) : QLineEdit(parent) {}

void WhleeLineEdit::wheelEvent(QWheelEvent *event)
{
    emit wheelScroll(event->angleDelta().y());
    QLineEdit::wheelEvent(event);
}
