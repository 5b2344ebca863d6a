#pragma once

#include <QLineEdit>
#include <QString>

class QTimer;

// Search box: reports its text once, 1000 ms after the last keystroke, and
// never while an input-method composition is open.
class CustomLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit CustomLineEdit(QWidget *parent = nullptr);

    QString compositionText() const { return m_compositionText; }
    // Pause before valueChange (1000 ms by default).
    void setPauseMs(int ms);
    int pauseMs() const;

signals:
    void valueChange(QString txt);
    void comTxtEdit(QString str);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void timEvent();
    void txtChange();

private:
    QTimer *m_timer = nullptr;
    QString m_compositionText;
};
