/*
 * Edits and submits the remark of one recorded computer. setData() fills in the record id and its
 * current text, and the submit button posts both to the remark endpoint. The widget's setSuccess()
 * fires from the request's loadSuccess.
 */
#include "ComputerBindRemarkAddWidget.h"

#include "ui_ComputerBindRemarkAddWidget.h"

#include "Base_URL.h"
#include "NetRequestObjecet.h"
#include "PageRequest.h"

ComputerBindRemarkAddWidget::ComputerBindRemarkAddWidget(QWidget *parent)
    : QWidget(parent), ui(new Ui::ComputerBindRemarkAddWidget)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_StyledBackground);
    // The widget itself is styled by class name, and the text edit and submit button by object
    // name, so no other child picks up these rules.
    setStyleSheet(QStringLiteral("ComputerBindRemarkAddWidget{background:white;}"
                                 "#textEdit{border:1px solid rgb(211,211,211);border-radius:6px;padding:6px;"
                                 "font:13px \"微软雅黑\";color:rgb(60,60,60);background:white;}"
                                 "#pushButton_submit{background:rgb(12,145,235);color:white;font:16px \"微软雅黑\";"
                                 "border:none;border-radius:20px;}"
                                 "#pushButton_submit:hover{background:rgb(40,160,245);}"));
    connect(ui->pushButton_submit, &QPushButton::clicked, this, &ComputerBindRemarkAddWidget::submitdata);
}

ComputerBindRemarkAddWidget::~ComputerBindRemarkAddWidget()
{
    delete ui;
}

void ComputerBindRemarkAddWidget::setData(int id, const QString &remark)
{
    m_id = id;
    ui->textEdit->setPlainText(remark);
}

void ComputerBindRemarkAddWidget::submitdata()
{
    // While no id has been set, m_id keeps its starting value of 0, so there is no record to
    // update and nothing is sent.
    if (m_id <= 0)
        return;
    NetRequestObjecet *request = PageRequest::create(static_cast<QObject *>(this), PageRequest::dark(this));
    // A signal-to-signal connection forwards the request's loadSuccess as this widget's
    // setSuccess; nothing else in the widget emits it.
    connect(request, &NetRequestObjecet::loadSuccess, this, &ComputerBindRemarkAddWidget::setSuccess);
    // Through the request's form encoding: a remark holding "&" or "=" stays
    // one value.
    request->request(Base_URL::workcenter_UpdateRemark(),
                     QVariantMap{{QStringLiteral("id"), m_id}, {QStringLiteral("remark"), ui->textEdit->toPlainText()}},
                     NetRequestObjecet::Post, NetRequestObjecet::Form);
}
