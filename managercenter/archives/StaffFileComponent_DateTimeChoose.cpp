/*
 * Shows a date field as a caption and a button carrying the date text. Clicking the button opens a
 * calendar in a new CommonAddWidget dialog. The calendar's result closes the dialog and passes
 * through setDate, which updates both the button and m_item.value.
 */
#include "StaffFileComponent_DateTimeChoose.h"

#include "ArchiveComponents.h"
#include "CommonAddWidget.h"
#include "CustomDateChooseWidghet.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {
const char *kDateFormat = "yyyy-MM-dd";
}

StaffFileComponent_DateTimeChoose::StaffFileComponent_DateTimeChoose(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("StaffFileComponent_DateTimeChoose"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#StaffFileComponent_DateTimeChoose,QLabel{%1}"
                                 "QPushButton{%2text-align:left;}")
                      .arg(ArchiveComponents::componentStyle(), ArchiveComponents::inputStyle()));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(10);
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("label_name"));
    m_name->setFixedWidth(ArchiveComponents::kCaptionWidth);
    m_name->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_button = new QPushButton(this);
    m_button->setObjectName(QStringLiteral("pushButton_date"));
    m_button->setFixedHeight(32);
    m_button->setCursor(Qt::PointingHandCursor);
    row->addWidget(m_name);
    row->addWidget(m_button, 1);
    connect(m_button, &QPushButton::clicked, this, &StaffFileComponent_DateTimeChoose::chooseTime);
}

void StaffFileComponent_DateTimeChoose::setItemData(const PersonalFileMessage_Model::ItemData &item)
{
    m_item = item;
    ArchiveComponents::applyCaption(m_name, item.fieldName, item.required);
    // An empty stored value leaves the button's text unchanged.
    if (!item.value.isEmpty())
        m_button->setText(item.value);
}

void StaffFileComponent_DateTimeChoose::chooseTime()
{
    // Button text that does not parse as yyyy-MM-dd, such as an empty one, gives an invalid date,
    // and the calendar keeps its own starting date.
    const QDate date = QDate::fromString(m_button->text(), QString::fromLatin1(kDateFormat));
    // Created with no parent, so it is a separate window; each click builds a new one and m_frame
    // tracks the latest.
    auto *frame = new CommonAddWidget(nullptr, QStringLiteral("main"), true);
    frame->resizeContent(462, 262);
    frame->setTitleAndShade(QStringLiteral("选择%1").arg(m_item.fieldName), nullptr, QColor(0, 0, 0, 30), 1, true);
    auto *calendar = new CustomDateChooseWidghet(nullptr);
    calendar->setDisplayFormat(QString::fromLatin1(kDateFormat));
    if (date.isValid())
        calendar->setDate(date);
    frame->setContentWidget(0, calendar);
    // The guard becomes null once the dialog is deleted, so neither lambda touches a freed dialog.
    QPointer<CommonAddWidget> guard(frame);
    connect(calendar, &CustomDateChooseWidghet::resultDate, this, [this, guard](const QString &text) {
        if (guard)
            guard->closeWidget();
        setDate(text);
    });
    // The form may close first; the dialog goes with it.
    connect(this, &QObject::destroyed, frame, [guard] {
        if (guard)
            guard->closeWidget();
    });
    m_frame = frame;
    frame->show();
}

void StaffFileComponent_DateTimeChoose::setDate(const QString &date)
{
    m_button->setText(date);
    // The text is stored as given, without checking its format.
    m_item.value = date;
}
