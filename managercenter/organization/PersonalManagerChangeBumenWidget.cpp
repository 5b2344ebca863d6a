/*
 * Form that moves one staff member to a new main department. It shows the old department from the
 * staff map and fetches a takeover record as soon as it is built. It lets the user pick a
 * department inside the range StaffDetailTools allows. On submit it posts the user id, the
 * takeover record's user id and the new department id. On success it emits changeStoreSuccess,
 * starts a local cache update and shows a tip; the form does not close itself.
 */
#include "PersonalManagerChangeBumenWidget.h"

#include "AlertWidget.h"
#include "BaseSqlObject.h"
#include "Base_URL.h"
#include "CheckedNumber.h"
#include "OmitLabel.h"
#include "PageRequest.h"
#include "StaffDetailTools.h"
#include "StaffFormStyle.h"

#include <QGridLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

PersonalManagerChangeBumenWidget::PersonalManagerChangeBumenWidget(const QVariantMap &staff, QWidget *parent)
    : QWidget(parent), m_staff(staff)
{
    setObjectName(QStringLiteral("PersonalManagerChangeBumenWidget"));
    setAttribute(Qt::WA_StyledBackground);
    // The page style uses the object name as its selector, so the name has to be set first.
    setStyleSheet(StaffFormStyle::page().arg(objectName()));
    resize(500, 450);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(50, 50, 50, 40);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(30);
    auto *oldCaption = new QLabel(QStringLiteral("旧主部门："), this);
    oldCaption->setStyleSheet(StaffFormStyle::caption());
    label_old = new QLabel(this);
    label_old->setObjectName(QStringLiteral("label_old"));
    label_old->setStyleSheet(StaffFormStyle::value());
    // Plain text keeps a department name that contains markup from being rendered as rich text.
    label_old->setTextFormat(Qt::PlainText);
    auto *newCaption = new QLabel(QStringLiteral("新主部门："), this);
    newCaption->setStyleSheet(StaffFormStyle::caption());
    label_bumen = new OmitLabel(QStringLiteral("请选择"), this);
    label_bumen->setObjectName(QStringLiteral("label_bumen"));
    label_bumen->setCursor(Qt::PointingHandCursor);
    label_bumen->setMinimumHeight(34);
    label_bumen->setStyleSheet(QStringLiteral("font: 14px \"微软雅黑\"; color: rgb(60, 60, 60); padding-left: 8px;"
                                              "border: 1px solid rgb(221, 221, 221); border-radius: 4px;"));
    grid->addWidget(oldCaption, 0, 0, Qt::AlignRight);
    grid->addWidget(label_old, 0, 1);
    grid->addWidget(newCaption, 1, 0, Qt::AlignRight);
    grid->addWidget(label_bumen, 1, 1);
    grid->setColumnStretch(1, 1);
    outer->addLayout(grid);
    outer->addStretch();
    pushButton_submit = new QPushButton(QStringLiteral("确定"), this);
    pushButton_submit->setObjectName(QStringLiteral("pushButton_submit"));
    pushButton_submit->setFixedSize(200, 40);
    pushButton_submit->setCursor(Qt::PointingHandCursor);
    pushButton_submit->setStyleSheet(StaffFormStyle::blueButton());
    outer->addWidget(pushButton_submit, 0, Qt::AlignHCenter);

    label_old->setText(m_staff.value(QStringLiteral("storename")).toString());
    // The takeover record is requested once, asynchronously; submitData reads m_takeover as it
    // stands when the button is pressed.
    download_mgrMsg();
    connect(label_bumen, &OmitLabel::click, this, &PersonalManagerChangeBumenWidget::chooseBumen);
    connect(pushButton_submit, &QPushButton::clicked, this, &PersonalManagerChangeBumenWidget::submitData);
}

void PersonalManagerChangeBumenWidget::setChosenDept(const QVariantMap &dept)
{
    m_newDept = dept;
    // The map is expected to carry dept_id and dept_name, the keys that submitData and
    // openChooseBumen read back.
    label_bumen->setText(dept.value(QStringLiteral("dept_name")).toString());
}

void PersonalManagerChangeBumenWidget::chooseBumen()
{
    QStringList ids;
    // The chooser opens only when departmentRange returns true, and the ids it fills limit which
    // departments can be picked.
    if (StaffDetailTools::departmentRange(&ids))
        openChooseBumen(ids);
}

void PersonalManagerChangeBumenWidget::openChooseBumen(QStringList ids)
{
    StaffDetailTools::DeptChoice choice;
    choice.title = QStringLiteral("选择主部门");
    choice.limitIds = ids;
    // A previous choice with a nonzero dept_id is passed as the current selection, so reopening
    // the chooser starts from it.
    if (checked::intOr(m_newDept.value(QStringLiteral("dept_id"))) != 0)
        choice.current = {m_newDept};
    StaffDetailTools::chooseDepartments(this, choice, [this](const QList<QVariantMap> &entries) {
        // Only the first chosen entry is used; an empty result keeps the earlier choice.
        if (!entries.isEmpty())
            setChosenDept(entries.first());
    });
}

void PersonalManagerChangeBumenWidget::download_mgrMsg()
{
    // The request is a GET form query with userid "-1", shown with a dark overlay on this form.
    PageRequest::create(this, &PersonalManagerChangeBumenWidget::dealMgrData, PageRequest::dark(this))
        ->request(Base_URL::omp_emp_dept_staff_info(), QVariantMap{{QStringLiteral("userid"), QStringLiteral("-1")}},
                  NetRequestObjecet::Get, NetRequestObjecet::Form, true);
}

void PersonalManagerChangeBumenWidget::dealMgrData(QJsonValue value)
{
    // The whole reply object becomes the takeover record; a reply that is not an object leaves it
    // empty.
    m_takeover = value.toObject().toVariantMap();
}

void PersonalManagerChangeBumenWidget::submitData()
{
    const int newdeptid = checked::intOr(m_newDept.value(QStringLiteral("dept_id")));
    // A missing, zero or negative dept_id stops here with a warning, so no request goes out
    // without a target department.
    if (newdeptid <= 0) {
        AlertWidget::warn(QStringLiteral("请选择员工要转入的主部门"));
        return;
    }
    const QString name = m_newDept.value(QStringLiteral("dept_name")).toString();
    auto *request = PageRequest::create(
        this,
        [this, newdeptid, name](const QJsonValue &) {
            // The signal carries the new department id and name, both captured when the request
            // was made.
            emit changeStoreSuccess(newdeptid, name);
            // The parentless BaseSqlObject outlives this form and deletes itself once
            // allLoadFinish fires.
            auto *cache = new BaseSqlObject(nullptr);
            connect(cache, &BaseSqlObject::allLoadFinish, cache, &QObject::deleteLater);
            cache->updataSqlData(9);
            AlertWidget::tip(QStringLiteral("该员工转主部门成功!"));
        },
        PageRequest::dark(this));
    // Both user ids are sent as 64-bit numbers and the department id as an int, in a JSON POST
    // body.
    const QVariantMap body{
        {QStringLiteral("userid"), checked::int64Or(m_staff.value(QStringLiteral("userid")))},
        {QStringLiteral("housetouserid"), checked::int64Or(m_takeover.value(QStringLiteral("userid")))},
        {QStringLiteral("newdeptid"), newdeptid}};
    request->request(Base_URL::omp_emp_zhuan_bumen(), body, NetRequestObjecet::Post, NetRequestObjecet::Json, true);
}
