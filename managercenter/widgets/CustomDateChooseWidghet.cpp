/*
 * Builds a five-field date-and-time form and keeps the fields a real calendar date while the user
 * edits them. Each field is a digit-only edit with ▲ and ▼ buttons. The buttons, the mouse wheel
 * and finished edits all go into the matching *_change slot. Those slots carry overflow upward,
 * from minute to hour to day to month to year, and clamp the day to the month's length. The edits'
 * texts are the only state, read back by year(), month() and the other getters. submitClick parses
 * them and emits them in the display format.
 */
#include "CustomDateChooseWidghet.h"

#include "WhleeLineEdit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {
// Uses single-letter month, day, hour and minute so that both "5" and "05" parse, since setField
// writes numbers without leading zeros.
const char kParseFormat[] = "yyyy-M-d H:m";

QString arrowStyle()
{
    return QStringLiteral("QPushButton{border:1px solid rgb(221,221,221);border-radius:3px;background:rgb(248,248,248);"
                          "color:rgb(80,80,80);font:10px \"微软雅黑\";}"
                          "QPushButton:hover{background:rgb(229,239,247);color:rgb(12,147,237);}");
}
} // namespace

CustomDateChooseWidghet::CustomDateChooseWidghet(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CustomDateChooseWidghet"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#CustomDateChooseWidghet{background:white;}"
                                 "QLineEdit{border:1px solid rgb(221,221,221);border-radius:3px;"
                                 "font:15px \"微软雅黑\";color:rgb(60,60,60);}"
                                 "QLabel{font:13px \"微软雅黑\";color:rgb(80,80,80);}"));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 20, 20, 16);
    outer->setSpacing(16);
    auto *fields = new QHBoxLayout;
    fields->setSpacing(8);
    outer->addStretch();
    outer->addLayout(fields);

    m_year = addField(QStringLiteral("year"), QStringLiteral("年"), &m_yearBox);
    m_month = addField(QStringLiteral("month"), QStringLiteral("月"), &m_monthBox);
    m_day = addField(QStringLiteral("day"), QStringLiteral("日"), &m_dayBox);
    m_hour = addField(QStringLiteral("hour"), QStringLiteral("时"), &m_hourBox);
    m_minute = addField(QStringLiteral("minute"), QStringLiteral("分"), &m_minuteBox);
    fields->addStretch();
    for (QWidget *box : {m_yearBox, m_monthBox, m_dayBox, m_hourBox, m_minuteBox})
        fields->addWidget(box);
    fields->addStretch();
    // Overrides the 44-pixel width addField gives every edit, so four digits fit.
    m_year->setFixedWidth(64);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_submit = new QPushButton(QStringLiteral("确定"), this);
    m_submit->setObjectName(QStringLiteral("pushButton_submit"));
    m_submit->setStyleSheet(QStringLiteral("QPushButton{border:0px;border-radius:4px;background:rgb(12,147,237);"
                                           "color:white;font:13px \"微软雅黑\";}"
                                           "QPushButton:hover{background:rgb(10,130,215);}"));
    m_reset = new QPushButton(QStringLiteral("重置"), this);
    m_reset->setObjectName(QStringLiteral("pushButton_reset"));
    m_reset->setStyleSheet(QStringLiteral("QPushButton{border:1px solid rgb(221,221,221);border-radius:4px;"
                                          "background:white;color:rgb(80,80,80);font:13px \"微软雅黑\";}"
                                          "QPushButton:hover{color:rgb(12,147,237);}"));
    for (QPushButton *b : {m_submit, m_reset}) {
        b->setFixedSize(80, 30);
        b->setCursor(Qt::PointingHandCursor);
    }
    buttons->addWidget(m_submit);
    buttons->addSpacing(12);
    buttons->addWidget(m_reset);
    buttons->addStretch();
    outer->addStretch();
    outer->addLayout(buttons);

    // Finds each field's buttons by the object names addField gives them (the edit's name plus
    // "_add" or "_reduce"), so renaming either side breaks the wiring. A finished edit hands its
    // raw text to the change slot, which normalises it. A positive wheel delta counts as ▲, a
    // negative one as ▼, and zero does nothing.
    auto wire = [this](WhleeLineEdit *edit, void (CustomDateChooseWidghet::*add)(),
                       void (CustomDateChooseWidghet::*reduce)(), void (CustomDateChooseWidghet::*change)(QString)) {
        QWidget *box = edit->parentWidget();
        connect(box->findChild<QPushButton *>(edit->objectName() + QStringLiteral("_add")), &QPushButton::clicked,
                this, add);
        connect(box->findChild<QPushButton *>(edit->objectName() + QStringLiteral("_reduce")), &QPushButton::clicked,
                this, reduce);
        connect(edit, &QLineEdit::editingFinished, this, [this, edit, change] { (this->*change)(edit->text()); });
        connect(edit, &WhleeLineEdit::wheelScroll, this, [this, add, reduce](int delta) {
            if (delta > 0)
                (this->*add)();
            else if (delta < 0)
                (this->*reduce)();
        });
    };
    wire(m_year, &CustomDateChooseWidghet::year_add, &CustomDateChooseWidghet::year_reduce,
         &CustomDateChooseWidghet::year_change);
    wire(m_month, &CustomDateChooseWidghet::month_add, &CustomDateChooseWidghet::month_reduce,
         &CustomDateChooseWidghet::month_change);
    wire(m_day, &CustomDateChooseWidghet::day_add, &CustomDateChooseWidghet::day_reduce,
         &CustomDateChooseWidghet::day_change);
    wire(m_hour, &CustomDateChooseWidghet::hour_add, &CustomDateChooseWidghet::hour_reduce,
         &CustomDateChooseWidghet::hour_change);
    wire(m_minute, &CustomDateChooseWidghet::minute_add, &CustomDateChooseWidghet::minute_reduce,
         &CustomDateChooseWidghet::minute_change);
    connect(m_submit, &QPushButton::clicked, this, &CustomDateChooseWidghet::submitClick);
    connect(m_reset, &QPushButton::clicked, this, &CustomDateChooseWidghet::cancleClick);

    // The fields start at the current time; setDisplayFormat then applies the default format's
    // visibility, which shows all five fields.
    setDateTime(QDateTime::currentDateTime());
    setDisplayFormat(m_format);
}

// Lays out one field in its own holder widget: ▲ above the edit, the unit label to its right, ▼
// below. Stores the holder through box so setDisplayFormat can hide the whole field, and returns
// the edit.
WhleeLineEdit *CustomDateChooseWidghet::addField(const QString &name, const QString &unit, QWidget **box)
{
    auto *holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("box_%1").arg(name));
    auto *grid = new QGridLayout(holder);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(4);
    auto *edit = new WhleeLineEdit(holder);
    edit->setObjectName(QStringLiteral("lineEdit_%1").arg(name));
    edit->setAlignment(Qt::AlignCenter);
    edit->setFixedSize(44, 32);
    // Only digits can be typed, so a field never holds a sign; values below the range arrive only
    // from ▼ or the wheel.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]+$")), edit));
    auto *up = new QPushButton(QStringLiteral("▲"), holder);
    up->setObjectName(edit->objectName() + QStringLiteral("_add"));
    auto *down = new QPushButton(QStringLiteral("▼"), holder);
    down->setObjectName(edit->objectName() + QStringLiteral("_reduce"));
    for (QPushButton *b : {up, down}) {
        b->setFixedHeight(18);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(arrowStyle());
        // The arrows take no focus, so a click leaves keyboard focus where it was.
        b->setFocusPolicy(Qt::NoFocus);
    }
    auto *label = new QLabel(unit, holder);
    label->setObjectName(QStringLiteral("label_%1").arg(name));
    grid->addWidget(up, 0, 0);
    grid->addWidget(edit, 1, 0);
    grid->addWidget(label, 1, 1);
    grid->addWidget(down, 2, 0);
    *box = holder;
    return edit;
}

// Shows a field only when its letter appears in format: y for year, M for month, d or D for day, h
// or H for hour, and lowercase m for minute. For example "yyyy-MM-dd" hides hour and minute.
// Hidden fields keep their values and still go into submitClick's text.
void CustomDateChooseWidghet::setDisplayFormat(const QString &format)
{
    m_format = format;
    m_yearBox->setVisible(format.contains(QLatin1Char('y')));
    m_monthBox->setVisible(format.contains(QLatin1Char('M')));
    m_dayBox->setVisible(format.contains(QLatin1Char('d')) || format.contains(QLatin1Char('D')));
    m_hourBox->setVisible(format.contains(QLatin1Char('h')) || format.contains(QLatin1Char('H')));
    m_minuteBox->setVisible(format.contains(QLatin1Char('m')));
}

void CustomDateChooseWidghet::setDateTime(const QDateTime &dateTime)
{
    const QDate d = dateTime.date();
    // A null or invalid date reads back 0 for year, month and day, so it leaves the fields
    // unchanged.
    if (d.year() > 0 && d.month() > 0 && d.day() > 0) {
        setField(m_year, d.year());
        setField(m_month, d.month());
        setField(m_day, d.day());
        setField(m_hour, dateTime.time().hour());
        setField(m_minute, dateTime.time().minute());
    }
}

void CustomDateChooseWidghet::setField(WhleeLineEdit *edit, int value)
{
    // Writes the plain number with no leading zero, so 5 shows as "5".
    edit->setText(QString::number(value));
}

int CustomDateChooseWidghet::fieldValue(const WhleeLineEdit *edit)
{
    // An empty field reads as 0.
    return edit->text().toInt();
}

int CustomDateChooseWidghet::year() const { return fieldValue(m_year); }
int CustomDateChooseWidghet::month() const { return fieldValue(m_month); }
int CustomDateChooseWidghet::day() const { return fieldValue(m_day); }
int CustomDateChooseWidghet::hour() const { return fieldValue(m_hour); }
int CustomDateChooseWidghet::minute() const { return fieldValue(m_minute); }

// Gives the length of a month in a year under the Gregorian leap rule. February has 29 days when
// the year divides by 400, or by 4 but not by 100, so 2000 gives 29 and 1900 gives 28. A month
// outside 1 to 12 gives 30.
int CustomDateChooseWidghet::monthDays(int year, int month)
{
    static const int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 30;
    if (month == 2 && (year % 400 == 0 || (year % 4 == 0 && year % 100 != 0)))
        return 29;
    return lengths[month - 1];
}

int CustomDateChooseWidghet::getMonthDays(int year, int month)
{
    return monthDays(year, month);
}

// Each step only offers the neighbouring value to the change slot, which does the wrapping;
// month_add on 12 calls month_change("13").
void CustomDateChooseWidghet::year_add() { year_change(QString::number(year() + 1)); }
void CustomDateChooseWidghet::year_reduce() { year_change(QString::number(year() - 1)); }
void CustomDateChooseWidghet::month_add() { month_change(QString::number(month() + 1)); }
void CustomDateChooseWidghet::month_reduce() { month_change(QString::number(month() - 1)); }
void CustomDateChooseWidghet::day_add() { day_change(QString::number(day() + 1)); }
void CustomDateChooseWidghet::day_reduce() { day_change(QString::number(day() - 1)); }
void CustomDateChooseWidghet::hour_add() { hour_change(QString::number(hour() + 1)); }
void CustomDateChooseWidghet::hour_reduce() { hour_change(QString::number(hour() - 1)); }
void CustomDateChooseWidghet::minute_add() { minute_change(QString::number(minute() + 1)); }
void CustomDateChooseWidghet::minute_reduce() { minute_change(QString::number(minute() - 1)); }

void CustomDateChooseWidghet::year_change(QString value)
{
    setField(m_year, value.toInt());
    // 29 February of a leap year must not survive into a common year.
    if (day() > monthDays(year(), month()))
        setField(m_day, monthDays(year(), month()));
}

void CustomDateChooseWidghet::month_change(QString value)
{
    // Any value above 12 becomes month 1 of the next year, and any value below 1 becomes month 12
    // of the previous year.
    int m = value.toInt();
    if (m > 12) {
        m = 1;
        // The month is written before year_change, so year_change's own day clamp already measures
        // against the new month.
        setField(m_month, m);
        year_change(QString::number(year() + 1));
    } else if (m < 1) {
        m = 12;
        setField(m_month, m);
        year_change(QString::number(year() - 1));
    } else {
        setField(m_month, m);
    }
    // 31 January plus one month is the last day of February, not an
    // impossible date that "确定" could not read back.
    if (day() > monthDays(year(), month()))
        setField(m_day, monthDays(year(), month()));
}

void CustomDateChooseWidghet::day_change(QString value)
{
    // Above the month's length the day becomes 1 of the next month; below 1 it becomes the last
    // day of the previous month. For example ▼ on day 1 of March in a common year leads to
    // February 28.
    const int d = value.toInt();
    if (d > monthDays(year(), month())) {
        // Day 1 is written before month_change, so month_change's clamp leaves the day alone.
        setField(m_day, 1);
        month_change(QString::number(month() + 1));
    } else if (d < 1) {
        // The month moves first, so the day is set to the new month's length, even when
        // month_change has wrapped into the previous year.
        month_change(QString::number(month() - 1));
        setField(m_day, monthDays(year(), month()));
    } else {
        setField(m_day, d);
    }
}

void CustomDateChooseWidghet::hour_change(QString value)
{
    // Outside 0 to 23 the hour wraps and carries a day: 23 plus one gives hour 0 and the next day,
    // which can cascade further through day_change.
    const int h = value.toInt();
    if (h > 23) {
        setField(m_hour, 0);
        day_change(QString::number(day() + 1));
    } else if (h < 0) {
        setField(m_hour, 23);
        day_change(QString::number(day() - 1));
    } else {
        setField(m_hour, h);
    }
}

void CustomDateChooseWidghet::minute_change(QString value)
{
    // Outside 0 to 59 the minute wraps and carries an hour. ▲ at 23:59 on 31 December gives minute
    // 0, hour 0, day 1, month 1 and the next year, through the whole chain of change slots.
    const int m = value.toInt();
    if (m >= 60) {
        setField(m_minute, 0);
        hour_change(QString::number(hour() + 1));
    } else if (m < 0) {
        setField(m_minute, 59);
        hour_change(QString::number(hour() - 1));
    } else {
        setField(m_minute, m);
    }
}

void CustomDateChooseWidghet::submitClick()
{
    // Every field, visible or not, joins the text parsed with kParseFormat, and the result is
    // reformatted with m_format. Month 3, day 5, hour 7 and minute 9 come out as 03, 05, 07 and 09
    // under the default format.
    const QString text = QStringLiteral("%1-%2-%3 %4:%5")
                             .arg(m_year->text(), m_month->text(), m_day->text(), m_hour->text(), m_minute->text());
    const QDateTime dt = QDateTime::fromString(text, QString::fromLatin1(kParseFormat));
    emit resultDate(dt.toString(m_format));
}

void CustomDateChooseWidghet::cancleClick()
{
    emit resultDate(QString());
}
