/*
 * Offers date ranges as quick buttons or as a custom start and end, and emits the chosen range
 * through chooseData as a DateSection. Quick buttons compute their range from today() in
 * quickSection and emit it at once. Each custom button keeps its chosen text in a dynamic
 * property. It opens a CustomDateChooseWidghet in a CommonAddWidget frame, and the chooser's
 * result writes that property. 确定 checks the pair and emits it. m_format is both the chooser's
 * display format and the format used to read the dates back.
 */
#include "HomePageDateChooseWidget.h"

#include "AlertWidget.h"
#include "CommonAddWidget.h"
#include "CustomDateChooseWidghet.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Dynamic property holding a button's chosen date text; kPlaceholderProperty holds the text shown
// while that is empty.
const char kDateProperty[] = "chosenDate";
const char kPlaceholderProperty[] = "placeholder";

QString quickStyle()
{
    return QStringLiteral("QPushButton{border:1px solid rgb(221,221,221);border-radius:4px;background:white;"
                          "color:rgb(60,60,60);font:13px \"微软雅黑\";}"
                          "QPushButton:hover{border-color:rgb(12,147,237);color:rgb(12,147,237);}");
}
} // namespace

HomePageDateChooseWidget::HomePageDateChooseWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("HomePageDateChooseWidget"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#HomePageDateChooseWidget{background:white;}"
                                 "QLabel{font:13px \"微软雅黑\";color:rgb(80,80,80);}"));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 16, 20, 16);
    outer->setSpacing(14);

    auto *quickTitle = new QLabel(QStringLiteral("快捷选择："), this);
    outer->addWidget(quickTitle);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    const QStringList labels = quickLabels();
    for (int i = 0; i < labels.size(); ++i) {
        auto *button = new QPushButton(labels.at(i), this);
        button->setObjectName(QStringLiteral("quick_%1").arg(i));
        button->setFixedHeight(30);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(quickStyle());
        // Four buttons per row, so the eight labels fill two rows.
        grid->addWidget(button, i / 4, i % 4);
        const QString label = labels.at(i);
        connect(button, &QPushButton::clicked, this,
                [this, label] { emit chooseData(quickSection(label, today(), m_format)); });
    }
    outer->addLayout(grid);

    auto *customRow = new QHBoxLayout;
    customRow->setSpacing(8);
    customRow->addWidget(new QLabel(QStringLiteral("自定义："), this));
    m_startButton = new QPushButton(this);
    m_startButton->setObjectName(QStringLiteral("pushButton_start"));
    m_startButton->setProperty(kPlaceholderProperty, QStringLiteral("开始日期"));
    m_endButton = new QPushButton(this);
    m_endButton->setObjectName(QStringLiteral("pushButton_end"));
    m_endButton->setProperty(kPlaceholderProperty, QStringLiteral("结束日期"));
    for (QPushButton *b : {m_startButton, m_endButton}) {
        b->setFixedSize(120, 30);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(quickStyle());
        b->setText(b->property(kPlaceholderProperty).toString());
    }
    customRow->addWidget(m_startButton);
    customRow->addWidget(new QLabel(QStringLiteral("至"), this));
    customRow->addWidget(m_endButton);
    customRow->addStretch();
    outer->addLayout(customRow);
    outer->addStretch();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *sure = new QPushButton(QStringLiteral("确定"), this);
    sure->setObjectName(QStringLiteral("pushButton_sure"));
    sure->setStyleSheet(QStringLiteral("QPushButton{border:0px;border-radius:4px;background:rgb(12,147,237);"
                                       "color:white;font:13px \"微软雅黑\";}"
                                       "QPushButton:hover{background:rgb(10,130,215);}"));
    auto *clear = new QPushButton(QStringLiteral("清空"), this);
    clear->setObjectName(QStringLiteral("pushButton_clear"));
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("pushButton_cancel"));
    for (QPushButton *b : {clear, cancel})
        b->setStyleSheet(quickStyle());
    for (QPushButton *b : {sure, clear, cancel}) {
        b->setFixedSize(72, 30);
        b->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(b);
    }
    outer->addLayout(buttons);

    connect(m_startButton, &QPushButton::clicked, this, [this] { openDateDialog(m_startButton); });
    connect(m_endButton, &QPushButton::clicked, this, [this] { openDateDialog(m_endButton); });
    connect(sure, &QPushButton::clicked, this, &HomePageDateChooseWidget::submitCustom);
    connect(clear, &QPushButton::clicked, this, &HomePageDateChooseWidget::clearCustom);
    connect(cancel, &QPushButton::clicked, this, &HomePageDateChooseWidget::closeWidget);
}

void HomePageDateChooseWidget::setDateFormat(const QString &format)
{
    m_format = format;
}

QDate HomePageDateChooseWidget::today() const
{
    // Falls back to the current date whenever m_today is not a valid date.
    return m_today.isValid() ? m_today : QDate::currentDate();
}

QStringList HomePageDateChooseWidget::quickLabels()
{
    return {QStringLiteral("今天"),   QStringLiteral("昨天"),   QStringLiteral("本周"),     QStringLiteral("上周"),
            QStringLiteral("本月"),   QStringLiteral("上月"),   QStringLiteral("最近七天"), QStringLiteral("最近一个月")};
}

// Computes start and end as days around today. Any label not matched below, including "今天", gives
// today to today. The label and format are passed back in the section.
HomePageDateChooseWidget::DateSection HomePageDateChooseWidget::quickSection(const QString &label, const QDate &today,
                                                                             const QString &format)
{
    QDate start = today;
    QDate end = today;
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so this is the week's Monday; on a Sunday
    // it lies six days back.
    const QDate monday = today.addDays(-(today.dayOfWeek() - 1));
    const QDate firstOfMonth(today.year(), today.month(), 1);
    if (label == QStringLiteral("昨天")) {
        start = end = today.addDays(-1);
    } else if (label == QStringLiteral("本周")) {
        start = monday;
    } else if (label == QStringLiteral("上周")) {
        // On a Wednesday, Monday is two days back, so "上周" runs from nine days back to three days
        // back, Monday to Sunday.
        start = monday.addDays(-7);
        end = monday.addDays(-1);
    } else if (label == QStringLiteral("本月")) {
        start = firstOfMonth;
    } else if (label == QStringLiteral("上月")) {
        // The day before the first of this month is the last day of the previous month.
        start = firstOfMonth.addMonths(-1);
        end = firstOfMonth.addDays(-1);
    } else if (label == QStringLiteral("最近七天")) {
        // Counts today, so seven days in all; "最近一个月" likewise gives thirty days.
        start = today.addDays(-6);
    } else if (label == QStringLiteral("最近一个月")) {
        start = today.addDays(-29);
    }
    return DateSection{start.toString(format), end.toString(format), format, label};
}

void HomePageDateChooseWidget::setCustomDates(const QString &start, const QString &end)
{
    // An empty text clears the date and brings the placeholder back.
    for (auto pair : {qMakePair(m_startButton, start), qMakePair(m_endButton, end)}) {
        pair.first->setProperty(kDateProperty, pair.second);
        pair.first->setText(pair.second.isEmpty() ? pair.first->property(kPlaceholderProperty).toString()
                                                  : pair.second);
    }
}

QString HomePageDateChooseWidget::customStart() const
{
    return m_startButton->property(kDateProperty).toString();
}

QString HomePageDateChooseWidget::customEnd() const
{
    return m_endButton->property(kDateProperty).toString();
}

void HomePageDateChooseWidget::openDateDialog(QPushButton *target)
{
    // Only one chooser frame is open at a time.
    if (m_dialog)
        m_dialog->closeWidget();
    auto *dialog = new CommonAddWidget(this, QStringLiteral("main"), true);
    m_dialog = dialog;
    dialog->resize(462, 262);
    dialog->setTitleAndShade(QStringLiteral("选择日期"), nullptr, QColor(0, 0, 0, 30), 1, true);
    auto *chooser = new CustomDateChooseWidghet(dialog);
    chooser->setDisplayFormat(m_format);
    // The stored text is in m_format, the chooser's own output format, so it parses back. An empty
    // or unreadable text starts the chooser at today instead.
    const QDate preset = QDate::fromString(target->property(kDateProperty).toString(), m_format);
    chooser->setDate(preset.isValid() ? preset : today());
    dialog->setContentWidget(0, chooser);
    QPointer<CommonAddWidget> guard(dialog);
    // The chooser's empty result from "重置" clears only the side that opened it. guard skips the
    // close when the frame is already gone.
    connect(chooser, &CustomDateChooseWidghet::resultDate, this, [this, target, guard](const QString &date) {
        if (target == m_startButton)
            setCustomDates(date, customEnd());
        else
            setCustomDates(customStart(), date);
        if (guard)
            guard->closeWidget();
    });
    dialog->show();
}

void HomePageDateChooseWidget::submitCustom()
{
    const QString start = customStart();
    const QString end = customEnd();
    // With either side unset, nothing is emitted and no warning is shown.
    if (start.isEmpty() || end.isEmpty())
        return;
    const QDate startDate = QDate::fromString(start, m_format);
    const QDate endDate = QDate::fromString(end, m_format);
    if (endDate < startDate) {
        AlertWidget::warn(QStringLiteral("结束日期不能小于开始日期！"));
        return;
    }
    // A custom range carries an empty label, which sets it apart from a quick choice.
    emit chooseData(DateSection{start, end, m_format, QString()});
}

void HomePageDateChooseWidget::clearCustom()
{
    setCustomDates(QString(), QString());
}
