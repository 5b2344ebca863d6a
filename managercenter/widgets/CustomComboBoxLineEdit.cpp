/*
 * A read-only, borderless line edit that flips a remembered drop-down state on each left-button
 * release and emits tapClick with it; setPopupShown lets the owner resync that state.
 */
#include "CustomComboBoxLineEdit.h"

#include <QMouseEvent>

CustomComboBoxLineEdit::CustomComboBoxLineEdit(QWidget *parent, int fontSize) : QLineEdit(parent)
{
    setReadOnly(true);
    setCursor(Qt::PointingHandCursor);
    setFontSize(fontSize);
}

void CustomComboBoxLineEdit::setFontSize(int px)
{
    setStyleSheet(QStringLiteral("border: 0px; font: %1px \"微软雅黑\"; color: rgb(40,40,40);").arg(px));
}

void CustomComboBoxLineEdit::mouseReleaseEvent(QMouseEvent *event)
{
    QLineEdit::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    m_shown = !m_shown;
    emit tapClick(m_shown);
}
