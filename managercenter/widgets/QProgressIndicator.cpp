/*
 * Draws a busy spinner of 12 capsules round a centre point: the capsule at m_angle is opaque and
 * each next one sits 30 degrees behind it and 1/12 fainter. startAnimation starts a timer of
 * m_delay ms whose every tick moves m_angle on by 30 degrees and repaints. A caption, when set, is
 * drawn under the spinner and makes the size hint taller. stopAnimation kills the timer and emits
 * stop() only if a timer was running.
 */
#include "QProgressIndicator.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTimerEvent>

QProgressIndicator::QProgressIndicator(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground, true);
}

bool QProgressIndicator::isAnimated() const
{
    // m_timerId is -1 whenever no timer is running.
    return m_timerId != -1;
}

QSize QProgressIndicator::sizeHint() const
{
    // 24 px for the caption on top of the 40 px spinner.
    return QSize(40, m_word.isEmpty() ? 40 : 64);
}

void QProgressIndicator::startAnimation()
{
    m_angle = 0;
    // A second start only resets the angle; it never stacks a second timer.
    if (m_timerId == -1)
        m_timerId = startTimer(m_delay);
    update();
}

void QProgressIndicator::stopAnimation()
{
    if (m_timerId == -1)
        return;
    killTimer(m_timerId);
    m_timerId = -1;
    update();
    emit stop();
}

void QProgressIndicator::setAnimationDelay(int delay)
{
    m_delay = delay;
    // The running timer is restarted so the new delay takes effect at once.
    if (m_timerId != -1) {
        killTimer(m_timerId);
        m_timerId = startTimer(m_delay);
    }
}

void QProgressIndicator::setDisplayedWhenStopped(bool state)
{
    m_displayedWhenStopped = state;
    update();
}

void QProgressIndicator::setColor(QColor color)
{
    m_color = color;
    update();
}

void QProgressIndicator::setWaitWord(QString txt)
{
    m_word = txt;
    updateGeometry();
    update();
}

void QProgressIndicator::setWaitWordColor(QColor color)
{
    m_wordColor = color;
    update();
}

void QProgressIndicator::setWaitWord(QString txt, QColor color)
{
    m_wordColor = color;
    setWaitWord(txt);
}

void QProgressIndicator::timerEvent(QTimerEvent *event)
{
    // Timers other than the spin timer go to the base class.
    if (event->timerId() != m_timerId)
        return QWidget::timerEvent(event);
    m_angle = (m_angle + 30) % 360;
    update();
}

void QProgressIndicator::paintEvent(QPaintEvent *)
{
    if (!m_displayedWhenStopped && !isAnimated())
        return;

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    const int wordHeight = m_word.isEmpty() ? 0 : 24;
    // With a caption, 24 px of text plus a 6 px gap are kept free below. In the 300 x 130 overlay:
    // side = min(300, 100) = 100, clamped to 48, so the centre is (150, 50), outer 24, inner 12,
    // capsules 4.8 px wide, and the text starts at y 80.
    const int side = qMin(width(), height() - wordHeight - (m_word.isEmpty() ? 0 : 6));
    const int spinner = qBound(16, side, 48);
    const QPointF centre(width() / 2.0, (height() - wordHeight - (m_word.isEmpty() ? 0 : 6)) / 2.0);

    const qreal outer = spinner / 2.0;
    const qreal inner = outer * 0.5;
    const qreal capsuleWidth = qMax<qreal>(2.0, spinner * 0.1);
    for (int i = 0; i < 12; ++i) {
        QColor c = m_color;
        // i = 0 is the head at full alpha, i = 11 is left at 1/12.
        c.setAlphaF(1.0 - (i / 12.0));
        p.save();
        p.translate(centre);
        p.rotate(m_angle - i * 30.0);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        // Each capsule runs from -outer to -inner on the turned vertical axis, so it reaches from
        // half the radius out to the rim.
        p.drawRoundedRect(QRectF(-capsuleWidth / 2, -outer, capsuleWidth, outer - inner), capsuleWidth / 2,
                          capsuleWidth / 2);
        p.restore();
    }

    if (!m_word.isEmpty()) {
        QFont f(QStringLiteral("微软雅黑"));
        f.setPixelSize(14);
        p.setFont(f);
        p.setPen(m_wordColor);
        const QRectF textRect(0, centre.y() + outer + 6, width(), wordHeight);
        p.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop, m_word);
    }
}
