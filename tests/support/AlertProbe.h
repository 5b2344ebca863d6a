#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

class AlertWidget;
class AlertFlashWidget;

// Finds, reads and answers the alerts and notices a page raised.
//
// An AlertWidget enters its modal loop 100 ms after showing, and a test
// waiting with QTRY_* is stuck inside that loop until the alert closes. A
// probe polls every 10 ms (its timer runs inside the alert's loop too),
// records each alert it sees and answers it with the chosen button; it
// records passing notices without closing them.
class AlertProbe : public QObject
{
    Q_OBJECT
public:
    enum Answer {
        Know,   // "我知道了"
        Sure,   // sureBtn
        Cancel, // cancleBtn
        Close,  // the title bar's close button
        Leave   // record only; the test answers
    };

    struct Alert
    {
        QString title;
        QString text;
        int kind = -1;
        QString iconStyle;
        QStringList buttons; // objectNames of the buttons shown
        bool inputMode = false;
    };

    struct Notice
    {
        QString text;
        QString style;
        int ms = 0;
    };

    explicit AlertProbe(Answer answer = Know, QObject *parent = nullptr);
    ~AlertProbe() override;

    void setAnswer(Answer answer) { m_answer = answer; }
    // Typed into an input-mode alert before it is answered.
    void setInputText(const QString &text) { m_input = text; }

    QList<Alert> alerts() const { return m_alerts; }
    QStringList alertTexts() const;
    QList<Notice> notices() const { return m_notices; }
    QStringList noticeTexts() const;
    void clear();

    // Process events until count alerts (notices) have been seen.
    bool waitForAlerts(int count = 1, int timeoutMs = 5000);
    bool waitForNotices(int count = 1, int timeoutMs = 5000);

    // Looks once; normally the timer does this.
    void sweep();

    static QList<AlertWidget *> openAlerts();
    static QList<AlertFlashWidget *> openNotices();
    static Alert read(AlertWidget *alert);
    // Clicks the button of the answer; false when the alert has no such button.
    static bool press(AlertWidget *alert, Answer answer, const QString &input = QString());
    // Closes every open alert and notice (test clean-up).
    static void closeAll();

private:
    Answer m_answer;
    QString m_input;
    QTimer m_timer;
    QList<Alert> m_alerts;
    QList<Notice> m_notices;
    QList<QPointer<AlertWidget>> m_seenAlerts;
    QList<QPointer<AlertFlashWidget>> m_seenNotices;
    QList<QPointer<QWidget>> m_seenForeign;
};
