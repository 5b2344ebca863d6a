/*
 * Shows one operation-log record in a fixed-height row. setItemData keeps the data and fills time,
 * operator, type and content from LogList_Model's formatters, and a click on the content link
 * emits showItemDetail.
 */
#include "LogListItemView.h"

#include "ui_LogListItemView.h"

LogListItemView::LogListItemView(QWidget *parent) : QWidget(parent), ui(new Ui::LogListItemView)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_StyledBackground);
    setObjectName(QStringLiteral("LogListItemView"));
    setStyleSheet(QStringLiteral("#LogListItemView{background:white;border-bottom:1px solid rgb(211,211,211);}"
                                 "QLabel{color:rgb(40,40,40);font:14px \"微软雅黑\";}"));
    for (QLabel *l : {ui->label_time, ui->label_people, ui->label_type})
        l->setTextFormat(Qt::PlainText);
    ui->label_content->setTextFormat(Qt::RichText);
    // One line a record, so every row has the same height; the whole text
    // is in the tooltip.
    ui->label_content->setWordWrap(false);
    // With the Ignored horizontal policy and a minimum width of 1, long content never widens the
    // row; it is clipped instead.
    ui->label_content->setMinimumWidth(1);
    ui->label_content->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setFixedHeight(48);
    ui->label_content->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    connect(ui->label_content, &QLabel::linkActivated, this, [this] { emit showItemDetail(); });
}

LogListItemView::~LogListItemView()
{
    delete ui;
}

void LogListItemView::setItemData(const LogList_Model::ItemData &data)
{
    m_data = data;
    ui->label_time->setText(data.time);
    ui->label_people->setText(LogList_Model::peopleText(data));
    // The operator's phone is reachable only by hovering the name.
    ui->label_people->setToolTip(data.agentPhone);
    ui->label_type->setText(data.typeName);
    ui->label_content->setText(LogList_Model::contentHtml(data));
    ui->label_content->setToolTip(LogList_Model::contentText(data).toHtmlEscaped());
}
