#pragma once

#include <QDateTime>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class WhleeLineEdit;

// Small date-and-time form: year, month, day, hour and minute fields with up
// and down buttons; "确定" emits the value in the display format, "重置"
// emits an empty text (no date).
class CustomDateChooseWidghet : public QWidget
{
    Q_OBJECT
public:
    explicit CustomDateChooseWidghet(QWidget *parent = nullptr);

    // Hides the fields the format does not use.
    void setDisplayFormat(const QString &format);
    QString displayFormat() const { return m_format; }
    // Presets the fields when the date is a real one.
    void setDateTime(const QDateTime &dateTime);
    void setDate(const QDate &date) { setDateTime(QDateTime(date, QTime(0, 0))); }

    int year() const;
    int month() const;
    int day() const;
    int hour() const;
    int minute() const;

    static int monthDays(int year, int month);

signals:
    void resultDate(QString date);

private slots:
    void year_add();
    void year_reduce();
    void month_add();
    void month_reduce();
    void day_add();
    void day_reduce();
    void hour_add();
    void hour_reduce();
    void minute_add();
    void minute_reduce();
    void year_change(QString value);
    void month_change(QString value);
    void day_change(QString value);
    void hour_change(QString value);
    void minute_change(QString value);
    int getMonthDays(int year, int month);
    void submitClick();
    void cancleClick();

private:
    WhleeLineEdit *addField(const QString &name, const QString &unit, QWidget **box);
    static void setField(WhleeLineEdit *edit, int value);
    static int fieldValue(const WhleeLineEdit *edit);

    QString m_format = QStringLiteral("yyyy-MM-dd HH:mm");
    WhleeLineEdit *m_year = nullptr;
    WhleeLineEdit *m_month = nullptr;
    WhleeLineEdit *m_day = nullptr;
    WhleeLineEdit *m_hour = nullptr;
    WhleeLineEdit *m_minute = nullptr;
    QWidget *m_yearBox = nullptr;
    QWidget *m_monthBox = nullptr;
    QWidget *m_dayBox = nullptr;
    QWidget *m_hourBox = nullptr;
    QWidget *m_minuteBox = nullptr;
    QPushButton *m_submit = nullptr;
    QPushButton *m_reset = nullptr;
};
