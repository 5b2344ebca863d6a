/*
 * Debounces typing. Every text change or input-method event restarts one repeating timer. When the
 * timer fires with no composition open, it stops and valueChange carries the text. With the
 * default pause, typing at 0 and 400 ms emits once, at 1400 ms. During a composition the timer
 * keeps firing until the composition ends.
 */
#include "CustomLineEdit.h"

#include <QEvent>
#include <QInputMethodEvent>
#include <QTimer>

CustomLineEdit::CustomLineEdit(QWidget *parent) : QLineEdit(parent), m_timer(new QTimer(this))
{
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &CustomLineEdit::timEvent);
    connect(this, &QLineEdit::textChanged, this, &CustomLineEdit::txtChange);
    connect(this, &QLineEdit::editingFinished, this, [this] { m_compositionText.clear(); });
    installEventFilter(this);
}

void CustomLineEdit::setPauseMs(int ms)
{
    m_timer->setInterval(ms);
}

int CustomLineEdit::pauseMs() const
{
    return m_timer->interval();
}

void CustomLineEdit::txtChange()
{
    m_timer->start();
}

void CustomLineEdit::timEvent()
{
    // Mid-composition the text is not what the user means yet: keep waiting.
    if (!m_compositionText.isEmpty())
        return;
    m_timer->stop();
    emit valueChange(text());
}

bool CustomLineEdit::eventFilter(QObject *watched, QEvent *event)
{
    // Input-method events that arrive while the edit lacks focus have their commit text dropped
    // and the composition cleared.
    if (watched == this && event->type() == QEvent::InputMethod) {
        auto *im = static_cast<QInputMethodEvent *>(event);
        m_timer->start();
        if (hasFocus()) {
            m_compositionText = im->preeditString();
        } else {
            im->setCommitString(QString());
            m_compositionText.clear();
        }
        emit comTxtEdit(m_compositionText);
    }
    return QLineEdit::eventFilter(watched, event);
}
