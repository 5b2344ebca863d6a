/*
 * Shows one staff member of a company in a detail frame with a single tab: a header with photo,
 * name, status and phone, and a body with company, main department and job. The constructor lays
 * out both parts, then downloadDetailData fetches the detail by company id and staff id;
 * dealDetailData fills the labels and decides whether the job can be changed. modifyJob opens a
 * job-change dialog and, on success, reloads the detail and emits refreshStaffList; the open
 * dialog is kept in m_dialog so the destructor can close it.
 */
#include "JointSale_PersonManagerStaffDetailMessageWidget.h"

#include "Base_URL.h"
#include "CommonAddWidget.h"
#include "ImageShowLabel.h"
#include "JointSale_PersonalManagerChangeJobWidget.h"
#include "NetRequestObjecet.h"
#include "PageRequest.h"
#include "PersonManagerStaffDetailMessageWidget.h"
#include "StaffDetailTools.h"
#include "StaffFormStyle.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

// The frame gets a one-entry tab title list; the company id and staff id are fixed for the
// widget's lifetime and used by every request.
JointSale_PersonManagerStaffDetailMessageWidget::JointSale_PersonManagerStaffDetailMessageWidget(int comid, int id,
                                                                                                 QWidget *parent)
    : OrgDetailFrame({QStringLiteral("基本信息")}, parent), m_comid(comid), m_id(id)
{
    setObjectName(QStringLiteral("JointSale_PersonManagerStaffDetailMessageWidget"));
    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("widget_header"));
    header->setFixedHeight(120);
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(QStringLiteral("QWidget#widget_header{background-color: rgb(246, 249, 252);"
                                         "border-bottom: 1px solid rgb(221, 221, 221);}"));
    auto *h = new QHBoxLayout(header);
    h->setContentsMargins(30, 15, 30, 15);
    h->setSpacing(16);
    label_photo = new ImageShowLabel(header);
    label_photo->setObjectName(QStringLiteral("label_photo"));
    label_photo->setFixedSize(80, 80);
    label_photo->setMode(1);
    label_photo->setStyleSheet(
        QStringLiteral("border: 1px solid rgb(221, 221, 221); border-radius: 4px; background: white;"));
    label_photo->showDefault();
    h->addWidget(label_photo);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(8);
    auto *nameRow = new QHBoxLayout;
    label_name = new QLabel(header);
    label_name->setObjectName(QStringLiteral("label_name"));
    label_name->setTextFormat(Qt::PlainText);
    label_name->setStyleSheet(QStringLiteral("font: bold 18px \"微软雅黑\"; color: rgb(60, 60, 60);"));
    label_status = new QLabel(header);
    label_status->setObjectName(QStringLiteral("label_status"));
    label_status->setTextFormat(Qt::PlainText);
    // Hidden until a reply brings a non-empty status name.
    label_status->hide();
    nameRow->addWidget(label_name);
    nameRow->addWidget(label_status);
    nameRow->addStretch();
    label_phone = new QLabel(header);
    label_phone->setObjectName(QStringLiteral("label_phone"));
    label_phone->setTextFormat(Qt::PlainText);
    label_phone->setStyleSheet(QStringLiteral("font: 13px \"微软雅黑\"; color: rgb(80, 80, 80);"));
    texts->addStretch();
    texts->addLayout(nameRow);
    texts->addWidget(label_phone);
    texts->addStretch();
    h->addLayout(texts, 1);
    headerArea()->addWidget(header);

    auto *body = new QWidget(this);
    body->setObjectName(QStringLiteral("widget_card"));
    body->setAttribute(Qt::WA_StyledBackground);
    body->setStyleSheet(StaffFormStyle::page().arg(body->objectName()));
    auto *grid = new QGridLayout(body);
    grid->setContentsMargins(40, 30, 40, 30);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(22);
    // Every body caption gets the same fixed 90px width so the values line up.
    auto caption = [body](const QString &text) {
        auto *l = new QLabel(text, body);
        l->setStyleSheet(StaffFormStyle::caption());
        l->setFixedWidth(90);
        return l;
    };
    label_company = new QLabel(body);
    label_company->setObjectName(QStringLiteral("label_company"));
    label_company->setTextFormat(Qt::PlainText);
    label_company->setStyleSheet(StaffFormStyle::value());
    label_store = new QLabel(body);
    label_store->setObjectName(QStringLiteral("label_store"));
    label_store->setTextFormat(Qt::PlainText);
    label_store->setStyleSheet(StaffFormStyle::value());
    label_job = new QLabel(body);
    label_job->setObjectName(QStringLiteral("label_job"));
    label_job->setTextFormat(Qt::PlainText);
    label_job->setStyleSheet(StaffFormStyle::value());
    pushButton_job = new QPushButton(QStringLiteral("修改职位"), body);
    pushButton_job->setObjectName(QStringLiteral("pushButton_job"));
    pushButton_job->setFixedSize(90, 30);
    pushButton_job->setCursor(Qt::PointingHandCursor);
    pushButton_job->setStyleSheet(StaffFormStyle::whiteButton(15, 13));
    // Hidden until dealDetailData confirms the job may be changed.
    pushButton_job->hide();
    grid->addWidget(caption(QStringLiteral("所属公司：")), 0, 0);
    grid->addWidget(label_company, 0, 1, 1, 2);
    grid->addWidget(caption(QStringLiteral("主部门：")), 1, 0);
    grid->addWidget(label_store, 1, 1, 1, 2);
    grid->addWidget(caption(QStringLiteral("职位：")), 2, 0);
    auto *jobRow = new QHBoxLayout;
    jobRow->setSpacing(16);
    jobRow->addWidget(label_job);
    jobRow->addWidget(pushButton_job);
    jobRow->addStretch();
    grid->addLayout(jobRow, 2, 1, 1, 2);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(3, 1);
    stack()->addWidget(body);
    setCurrentIndex(1);

    connect(pushButton_job, &QPushButton::clicked, this, &JointSale_PersonManagerStaffDetailMessageWidget::modifyJob);
    downloadDetailData();
}

// Closes a job dialog that is still open, so it does not outlive the window it reports to.
JointSale_PersonManagerStaffDetailMessageWidget::~JointSale_PersonManagerStaffDetailMessageWidget()
{
    if (m_dialog)
        m_dialog->closeWidget();
}

// Raising brings an already open window to the front as well as showing a hidden one.
void JointSale_PersonManagerStaffDetailMessageWidget::showMsg()
{
    show();
    raise();
}

// Both ids are sent as decimal strings in a GET request; the reply goes to dealDetailData.
void JointSale_PersonManagerStaffDetailMessageWidget::downloadDetailData()
{
    PageRequest::create(this, &JointSale_PersonManagerStaffDetailMessageWidget::dealDetailData, PageRequest::dark(this))
        ->request(Base_URL::omp_emp_redovov_staff_detail(),
                  QVariantMap{{QStringLiteral("companyid"), QString::number(m_comid)},
                              {QStringLiteral("staffid"), QString::number(m_id)}},
                  NetRequestObjecet::Get, NetRequestObjecet::Form, true);
}

// Every text is cut to a fixed length to keep the header and body in shape: name 40 characters,
// phone 20, status 10, company and department 60, job 40.
void JointSale_PersonManagerStaffDetailMessageWidget::dealDetailData(QJsonValue value)
{
    const PersonManagerStaffMessageDetail_Model::DetailData d = PersonManagerStaffMessageDetail_Model::fromJson(value);
    // A reply about someone else (a stale or mixed-up answer) changes nothing.
    if (d.staffid != m_id)
        return;
    m_detail = d;
    label_name->setText(d.name.left(40));
    label_phone->setText(QStringLiteral("手机号码：%1").arg(d.phone.left(20)));
    label_status->setText(d.statusname.left(10));
    label_status->setStyleSheet(PersonManagerStaffDetailMessageWidget::statusStyle(d.isJoined()));
    label_status->setVisible(!d.statusname.isEmpty());
    if (d.headerphoto.isEmpty())
        label_photo->showDefault();
    else
        label_photo->loadPicture(d.headerphoto);
    // The company name is read from the raw reply rather than from the parsed model.
    label_company->setText(value.toObject().value(QStringLiteral("companyname")).toString().left(60));
    label_store->setText(d.storename.left(60));
    // An administrator shows a fixed administrator title instead of the job field.
    label_job->setText(d.isboss ? QStringLiteral("管理员") : d.job.left(40));
    // An administrator's job and someone not (or no longer) in the company
    // are not changed from here.
    pushButton_job->setVisible(!d.isboss && d.isJoined());
}

// Does nothing until a detail has been loaded, because the stored staff id stays 0 or below until
// then.
void JointSale_PersonManagerStaffDetailMessageWidget::modifyJob()
{
    if (m_detail.staffid <= 0)
        return;
    // The form gets the company id, the user id (not the staff id) and the current job id and name
    // to start from.
    auto *form = new JointSale_PersonalManagerChangeJobWidget(m_comid, m_detail.userid, m_detail.jobid, m_detail.job);
    m_dialog = StaffDetailTools::openFrame(this, QStringLiteral("修改职位"), 400, 340, form);
    // A local QPointer is captured so the success handler checks that this dialog still exists
    // before closing it, even if m_dialog has since been replaced.
    QPointer<CommonAddWidget> guard(m_dialog);
    connect(form, &JointSale_PersonalManagerChangeJobWidget::changeSuccess, this, [this, guard] {
        if (guard)
            guard->closeWidget();
        downloadDetailData();
        emit refreshStaffList();
    });
}
