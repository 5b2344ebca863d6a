/*
 * Builds a small form that shows the current job and a combo box of new jobs, and asks the server
 * for the job list as soon as it is built. The reply goes to dealJobsList. It keeps only jobs of
 * the person's company that the user may assign, and stores them in m_jobs in the same order as
 * the combo rows. submitData maps the chosen row back to its m_jobs entry. It checks that the id
 * is real and differs from the current one, then posts the change. On success it emits
 * changeSuccess.
 */
#include "JointSale_PersonalManagerChangeJobWidget.h"

#include "AlertWidget.h"
#include "Base_URL.h"
#include "CheckedNumber.h"
#include "DataCenter.h"
#include "NetRequestObjecet.h"
#include "PageRequest.h"
#include "StaffFormStyle.h"
#include "UserMessage_DataSqlTable.h"

#include <QComboBox>
#include <QGridLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

JointSale_PersonalManagerChangeJobWidget::JointSale_PersonalManagerChangeJobWidget(int comid, int userid,
                                                                                   int currentJobId,
                                                                                   const QString &currentJob,
                                                                                   QWidget *parent)
    : QWidget(parent), m_comid(comid), m_userid(userid), m_currentJobId(currentJobId)
{
    setObjectName(QStringLiteral("JointSale_PersonalManagerChangeJobWidget"));
    setAttribute(Qt::WA_StyledBackground);
    // The page style is filled in with this widget's object name, so its rules apply to this form;
    // the combo rules are appended after it.
    setStyleSheet(
        StaffFormStyle::page().arg(objectName()) +
        QStringLiteral("QComboBox{border:1px solid rgb(221,221,221);border-radius:4px;padding:0 8px;"
                       "font:13px \"微软雅黑\";color:rgb(60,60,60);background:white;}"
                       "QComboBox:focus{border-color:rgb(12,147,237);}"
                       "QComboBox::drop-down{border:0;width:24px;}"
                       "QComboBox::down-arrow{image:url(:/res/icon_combo_arrow.png);width:10px;height:6px;}"));
    resize(400, 300);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(40, 40, 40, 30);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(24);
    auto *cap1 = new QLabel(QStringLiteral("当前职位："), this);
    auto *cap2 = new QLabel(QStringLiteral("新的职位："), this);
    for (QLabel *l : {cap1, cap2})
        l->setStyleSheet(StaffFormStyle::caption());
    label_job = new QLabel(this);
    label_job->setObjectName(QStringLiteral("label_job"));
    // Plain text format makes any markup in a job name show as typed rather than being rendered.
    label_job->setTextFormat(Qt::PlainText);
    label_job->setStyleSheet(StaffFormStyle::value());
    // Only the first 40 characters are shown; the full name is not kept here.
    label_job->setText(currentJob.left(40));
    comboBox_job = new QComboBox(this);
    comboBox_job->setObjectName(QStringLiteral("comboBox_job"));
    comboBox_job->setFixedHeight(32);
    grid->addWidget(cap1, 0, 0);
    grid->addWidget(label_job, 0, 1);
    grid->addWidget(cap2, 1, 0);
    grid->addWidget(comboBox_job, 1, 1);
    grid->setColumnStretch(1, 1);
    v->addLayout(grid);
    v->addStretch();
    pushButton_submit = new QPushButton(QStringLiteral("确定"), this);
    pushButton_submit->setObjectName(QStringLiteral("pushButton_submit"));
    pushButton_submit->setFixedSize(120, 36);
    pushButton_submit->setCursor(Qt::PointingHandCursor);
    pushButton_submit->setStyleSheet(StaffFormStyle::blueButton(18, 14));
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(pushButton_submit);
    row->addStretch();
    v->addLayout(row);
    connect(pushButton_submit, &QPushButton::clicked, this, &JointSale_PersonalManagerChangeJobWidget::submitData);
    // The combo stays empty until the reply reaches dealJobsList, and a click before then is
    // rejected by submitData.
    downloadJobs();
}

void JointSale_PersonalManagerChangeJobWidget::downloadJobs()
{
    // The request is tied to this widget, and its reply is handed to dealJobsList.
    PageRequest::create(this, &JointSale_PersonalManagerChangeJobWidget::dealJobsList)
        ->request(Base_URL::workcenter_jobposts(), QVariantMap{{QStringLiteral("redovov"), QStringLiteral("1")}},
                  NetRequestObjecet::Post, NetRequestObjecet::Form);
}

void JointSale_PersonalManagerChangeJobWidget::dealJobsList(QJsonValue value)
{
    // Permission record 1 is read once from the local user table and then checked against every
    // job.
    UserMessage_DataSqlTable user(nullptr);
    const UserPermissionRecord rec = user.permission(1);
    // Clearing first means a repeated reply replaces the list rather than appending duplicates.
    m_jobs.clear();
    for (const QJsonValue &v : value.toArray()) {
        const QVariantMap job = v.toObject().toVariantMap();
        // The alliance's jobs come together; the person can hold only one
        // of his own company's.
        const int company = checked::intOr(job.value(QStringLiteral("companyid")), 0);
        // A job is dropped only when both sides name a company and they differ. For example, with
        // m_comid 5, a job with companyid 7 is skipped. A job with no companyid reads as 0 and is
        // kept.
        if (company > 0 && m_comid > 0 && company != m_comid)
            continue;
        const QString name = job.value(QStringLiteral("name")).toString();
        // Managers see every job. Other users see only jobs whose name is in their permission
        // record, and only if that record allows assigning jobs.
        if (DataCenter::isManager || (rec.canAssignJobs && rec.jobNames.contains(name)))
            m_jobs << job;
    }
    comboBox_job->clear();
    // The combo rows follow m_jobs one to one, so a combo index is also an index into m_jobs. The
    // 40-character cut affects only the displayed text.
    for (const QVariantMap &job : qAsConst(m_jobs))
        comboBox_job->addItem(job.value(QStringLiteral("name")).toString().left(40));
    if (m_jobs.isEmpty())
        AlertWidget::tip(QStringLiteral("您当前的账户没有可管理的职位，如有需要请联系管理员进行设置！"));
}

void JointSale_PersonalManagerChangeJobWidget::submitData()
{
    const int index = comboBox_job->currentIndex();
    // An empty combo gives index -1. That index, or an entry whose id is missing or not a number,
    // yields 0 and is caught by the check below.
    const int jobId =
        index >= 0 && index < m_jobs.size() ? checked::intOr(m_jobs.at(index).value(QStringLiteral("id")), 0) : 0;
    if (jobId <= 0) {
        AlertWidget::warn(QStringLiteral("请选择职位"));
        return;
    }
    if (jobId == m_currentJobId) {
        AlertWidget::warn(QStringLiteral("请选择一个与当前职位不同的职位"));
        return;
    }
    // The success handler only emits changeSuccess, so closing the form and refreshing are left to
    // whoever listens. The body carries the user id and the new job id as JSON.
    PageRequest::create(
        this, [this](QJsonValue) { emit changeSuccess(); }, PageRequest::dark(this))
        ->request(Base_URL::omp_emp_redovov_staff_changejob(),
                  QVariantMap{{QStringLiteral("userid"), m_userid}, {QStringLiteral("jobid"), jobId}},
                  NetRequestObjecet::Post, NetRequestObjecet::Json, true);
}
