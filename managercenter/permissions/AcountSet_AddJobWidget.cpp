/*
 * Drives the add / edit job form. setData fills both fields and the job id, and the sure button
 * runs deal_addJob. deal_addJob checks the input with problemOf, then posts the body from
 * requestBodyFor to the add or the edit address. On success it emits the matching signal and shows
 * a tip.
 */
#include "AcountSet_AddJobWidget.h"
#include "ui_AcountSet_AddJobWidget.h"

#include "AlertWidget.h"
#include "Base_URL.h"
#include "NetRequestObjecet.h"
#include "PageRequest.h"

AcountSet_AddJobWidget::AcountSet_AddJobWidget(QWidget *parent) : QWidget(parent), ui(new Ui::AcountSet_AddJobWidget)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_StyledBackground);
    connect(ui->sureToolButton, &QToolButton::clicked, this, &AcountSet_AddJobWidget::deal_addJob);
}

AcountSet_AddJobWidget::~AcountSet_AddJobWidget()
{
    delete ui;
}

void AcountSet_AddJobWidget::setData(const QString &name, const QString &describe, int id)
{
    ui->nameLineEdit->setText(name);
    ui->desLineEdit->setText(describe);
    m_jobId = id;
}

// The checks run in order and the first failure wins, so an empty name is reported before an empty
// description.
QString AcountSet_AddJobWidget::problemOf(const QString &name, const QString &describe)
{
    if (name.isEmpty())
        return QStringLiteral("请填写职位名称");
    if (name == QStringLiteral("管理员"))
        return QStringLiteral("职位名称不能与管理员同名，请修改职位名称!");
    if (describe.isEmpty())
        return QStringLiteral("请填写职位描述");
    return QString();
}

QString AcountSet_AddJobWidget::requestBodyFor(const QString &name, const QString &describe, int id)
{
    QString body = QStringLiteral("name=%1&describe=%2")
                       .arg(NetRequestObjecet::escapeFormText(name), NetRequestObjecet::escapeFormText(describe));
    // An id of 0 or below sends no id parameter; id 7 appends "&id=7".
    if (id > 0)
        body += QStringLiteral("&id=%1").arg(id);
    return body;
}

void AcountSet_AddJobWidget::deal_addJob()
{
    // Only the name goes through removeBlank; the description is sent as typed.
    const QString name = NetRequestObjecet::removeBlank(ui->nameLineEdit->text());
    const QString describe = ui->desLineEdit->text();
    const QString problem = problemOf(name, describe);
    if (!problem.isEmpty()) {
        AlertWidget::warn(problem);
        return;
    }
    const bool edit = isEditMode();
    const QString url = edit ? Base_URL::workcenter_jobedit() : Base_URL::workcenter_jobadd();
    const QString done = edit ? QStringLiteral("修改职位成功!") : QStringLiteral("添加职位成功!");
    NetRequestObjecet *request = PageRequest::create(static_cast<QObject *>(this), PageRequest::dark(this));
    // The mode and the message are captured at sending time, so the reply reports the mode the
    // request was made in.
    connect(request, &NetRequestObjecet::loadSuccess, this, [this, edit, done](QJsonValue) {
        if (edit)
            emit editSuccss();
        else
            emit addSuccess();
        AlertWidget::tip(done);
    });
    request->requestBody(url, requestBodyFor(name, describe, m_jobId).toUtf8(), 0);
}
