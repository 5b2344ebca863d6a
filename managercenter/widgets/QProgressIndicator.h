/*
 * Declares the spinner's state and controls; delay, displayedWhenStopped and color are also Qt
 * properties, so they can be set by name or from a style sheet.
 */
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

// Spinning busy indicator with an optional caption under the spinner.
class QProgressIndicator : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int delay READ animationDelay WRITE setAnimationDelay)
    Q_PROPERTY(bool displayedWhenStopped READ isDisplayedWhenStopped WRITE setDisplayedWhenStopped)
    Q_PROPERTY(QColor color READ color WRITE setColor)
public:
    explicit QProgressIndicator(QWidget *parent = nullptr);

    int animationDelay() const { return m_delay; }
    bool isAnimated() const;
    bool isDisplayedWhenStopped() const { return m_displayedWhenStopped; }
    QColor color() const { return m_color; }
    QString waitWord() const { return m_word; }
    QColor waitWordColor() const { return m_wordColor; }
    QSize sizeHint() const override;

signals:
    // Emitted when a running animation stops.
    void stop();

public slots:
    void startAnimation();
    void stopAnimation();
    void setAnimationDelay(int delay);
    void setDisplayedWhenStopped(bool state);
    void setColor(QColor color);
    void setWaitWord(QString txt);
    void setWaitWordColor(QColor color);
    // Sets the colour before the text, so the repaint that setWaitWord requests already uses it.
    void setWaitWord(QString txt, QColor color);

protected:
    void timerEvent(QTimerEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Degrees of the head capsule, always a multiple of 30 below 360.
    int m_angle = 0;
    int m_timerId = -1;
    // Milliseconds per step: at 40 ms the 12 steps make a full turn in 480 ms.
    int m_delay = 40;
    // Off by default, so a stopped spinner paints nothing.
    bool m_displayedWhenStopped = false;
    QColor m_color = Qt::black;
    QString m_word;
    QColor m_wordColor = Qt::gray;
};
