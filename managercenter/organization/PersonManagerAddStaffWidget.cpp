/*
 * Collects a new staff member's name, mobile, job, city, departments and optional recommender,
 * then posts them as one form body. The constructor starts the city and job downloads. Their
 * replies fill m_cities and m_jobs and the two combo boxes in the same order, so a combo index
 * picks the matching map. Department and recommender choices go through one chooser dialog at a
 * time, tracked in m_chooserFrame. submitdata reads the combos through idAt, checks every field,
 * and emits addsuccess with the main department id once the server accepts.
 */
#include "PersonManagerAddStaffWidget.h"
#include "ui_PersonManagerAddStaffWidget.h"

#include "AlertWidget.h"
#include "Base_URL.h"
#include "CheckedNumber.h"
#include "CommonAddWidget.h"
#include "DataCenter.h"
#include "NetRequestObjecet.h"
#include "PageRequest.h"
#include "PersonOrDepartmentChooseWidget.h"
#include "UserMessage_DataSqlTable.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpressionValidator>

namespace {

// Turns a JSON array into a list of maps and skips entries that are not objects; a value that is
// not an array gives an empty list.
QList<QVariantMap> objectsOf(const QJsonValue &value)
{
    QList<QVariantMap> out;
    for (const QJsonValue &v : value.toArray()) {
        if (v.isObject())
            out << v.toObject().toVariantMap();
    }
    return out;
}

// Reads an integer id from the map at index and returns 0 for an index out of range, such as the
// -1 of a combo with no selection, so callers can reject any id of 0 or below.
int idAt(const QList<QVariantMap> &list, int index, const QString &key)
{
    if (index < 0 || index >= list.size())
        return 0;
    return checked::intOr(list.at(index).value(key), 0);
}

} // namespace

PersonManagerAddStaffWidget::PersonManagerAddStaffWidget(QWidget *parent)
    : QWidget(parent), ui(new Ui::PersonManagerAddStaffWidget)
{
    ui->setupUi(this);
    // The main-department picker stays hidden until two or more departments are chosen;
    // updateBuMenChoose toggles it.
    ui->widget_main_bumen->hide();
    // A mobile number is eleven digits, nothing else.
    ui->lineEdit_phone->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,11}")), ui->lineEdit_phone));
    connect(ui->label_bumen, &OmitLabel::click, this, &PersonManagerAddStaffWidget::chooseBuMen);
    connect(ui->label_tuiJianRen, &OmitLabel::click, this, &PersonManagerAddStaffWidget::chooseTuiJianRen);
    connect(ui->pushButton_submit, &QPushButton::clicked, this, &PersonManagerAddStaffWidget::submitdata);
    // The two downloads run independently, and either reply may arrive first.
    downloadCitys();
    downloadJobs();
}

PersonManagerAddStaffWidget::~PersonManagerAddStaffWidget()
{
    // A chooser dialog may still be open; it is closed here before ui is deleted.
    if (m_chooserFrame)
        m_chooserFrame->closeWidget();
    delete ui;
}

PersonOrDepartmentChooseBase *PersonManagerAddStaffWidget::chooser() const
{
    // Returns null both when no dialog is open and when its content is not a
    // PersonOrDepartmentChooseBase.
    return m_chooserFrame ? qobject_cast<PersonOrDepartmentChooseBase *>(m_chooserFrame->contentWidgetPtr()) : nullptr;
}

void PersonManagerAddStaffWidget::setChooseDept(const QVariantMap &dept)
{
    // Replaces any earlier selection with exactly this one department, so the main-department
    // picker stays hidden.
    m_chosenDepts = {dept};
    updateBuMenChoose();
}

void PersonManagerAddStaffWidget::downloadCitys()
{
    PageRequest::create(this, &PersonManagerAddStaffWidget::dealCitysList)->request(Base_URL::mcitys_getcityposts());
}

void PersonManagerAddStaffWidget::dealCitysList(QJsonValue value)
{
    m_cities = objectsOf(value);
    ui->comboBox_city->clear();
    for (const QVariantMap &c : m_cities)
        ui->comboBox_city->addItem(c.value(QStringLiteral("name")).toString().left(40));
}

void PersonManagerAddStaffWidget::downloadJobs()
{
    PageRequest::create(this, &PersonManagerAddStaffWidget::dealJobsList)->requestBody(Base_URL::workcenter_jobposts());
}

void PersonManagerAddStaffWidget::dealJobsList(QJsonValue value)
{
    UserMessage_DataSqlTable user(nullptr);
    const UserPermissionRecord rec = user.permission(1);
    m_jobs.clear();
    for (const QVariantMap &job : objectsOf(value)) {
        const QString name = job.value(QStringLiteral("name")).toString();
        // Managers see every job. Anyone else sees only jobs whose name is in the cached
        // permission record, and sees none unless that record allows assigning jobs.
        if (DataCenter::isManager || (rec.canAssignJobs && rec.jobNames.contains(name)))
            m_jobs << job;
    }
    ui->comboBox_job->clear();
    for (const QVariantMap &job : m_jobs)
        ui->comboBox_job->addItem(job.value(QStringLiteral("name")).toString().left(40));
    if (m_jobs.isEmpty())
        AlertWidget::tip(QStringLiteral("您当前的账户没有可管理的职位，如有需要请联系管理员进行设置！"));
}

void PersonManagerAddStaffWidget::chooseBuMen()
{
    UserMessage_DataSqlTable user(nullptr);
    const UserPermissionRecord rec = user.permission(1);
    // Without whole-company scope and without department ids the user may not choose departments
    // at all. An empty id list passed on means no limit; otherwise the ids restrict which
    // departments can be chosen.
    if (!rec.isWholeCompany() && rec.deptIds.isEmpty()) {
        AlertWidget::tip(QStringLiteral("您没有管理部门的权限！"));
        return;
    }
    QStringList ids;
    if (!rec.isWholeCompany()) {
        for (int id : rec.deptIds)
            ids << QString::number(id);
    }
    openChooseBumen(ids);
}

CommonAddWidget *PersonManagerAddStaffWidget::openChooser(const QString &title, PersonOrDepartmentChooseBase *chooser)
{
    // Only one chooser is open at a time, so a new one closes the previous frame first.
    // m_chooserFrame is a QPointer and reads null once the frame is gone.
    if (m_chooserFrame)
        m_chooserFrame->closeWidget();
    auto *frame = new CommonAddWidget(this, QStringLiteral("main"), true);
    m_chooserFrame = frame;
    frame->resizeContent(700, 550);
    frame->setTitleAndShade(title, nullptr, QColor(0, 0, 0, 30), 1, true);
    frame->setContentWidget(0, chooser);
    connect(chooser, &PersonOrDepartmentChooseBase::closeWidget, frame, &CommonAddWidget::closeWidget);
    return frame;
}

void PersonManagerAddStaffWidget::openChooseBumen(QStringList ids)
{
    auto *chooser = new PersonOrDepartmentChooseWidget(nullptr, false);
    CommonAddWidget *frame = openChooser(QStringLiteral("选择所属部门"), chooser);
    // The frame may be closed before the chooser answers; the guard keeps the lambda from touching
    // a deleted frame.
    QPointer<CommonAddWidget> guard(frame);
    connect(chooser, &PersonOrDepartmentChooseBase::backChoose, this, [this, guard](QList<QVariantMap> list, QString) {
        if (guard)
            guard->closeWidget();
        m_chosenDepts.clear();
        for (const QVariantMap &m : list) {
            // Entries without dept_id are dropped, and dept_id is stored as an int so later reads
            // through idAt and checked::intOr see the same type.
            if (m.contains(QStringLiteral("dept_id")))
                m_chosenDepts << QVariantMap{
                    {QStringLiteral("dept_id"), checked::intOr(m.value(QStringLiteral("dept_id")))},
                    {QStringLiteral("dept_name"), m.value(QStringLiteral("dept_name")).toString()}};
        }
        updateBuMenChoose();
    });
    // Preloads the current selection, so a reopened chooser shows what was picked before.
    chooser->setHadChooseData(m_chosenDepts);
    if (!ids.isEmpty()) {
        QList<QVariantMap> limited;
        for (const QString &id : ids)
            limited << QVariantMap{{QStringLiteral("dept_id"), id.toInt()}};
        chooser->setCanChooseDeptData(limited);
    }
    chooser->setChooseType(0, true, 0);
    frame->show();
}

void PersonManagerAddStaffWidget::updateBuMenChoose()
{
    QStringList names;
    for (const QVariantMap &m : m_chosenDepts)
        names << m.value(QStringLiteral("dept_name")).toString();
    ui->label_bumen->setText(names.join(QStringLiteral("；")));
    ui->comboBox_main_bumen->clear();
    // The combo lists departments in m_chosenDepts order, so its index matches that list in
    // submitdata. With one department the combo is hidden but still at index 0, so that department
    // becomes the main one.
    ui->comboBox_main_bumen->addItems(names);
    if (!names.isEmpty())
        ui->comboBox_main_bumen->setCurrentIndex(0);
    ui->widget_main_bumen->setVisible(m_chosenDepts.size() >= 2);
}

void PersonManagerAddStaffWidget::chooseTuiJianRen()
{
    auto *chooser = new PersonOrDepartmentChooseWidget(nullptr, false);
    CommonAddWidget *frame = openChooser(QStringLiteral("选择推荐人"), chooser);
    QPointer<CommonAddWidget> guard(frame);
    connect(chooser, &PersonOrDepartmentChooseBase::backSingleChoose, this, [this, guard](QVariantMap map, QString) {
        if (guard)
            guard->closeWidget();
        m_recommender = map;
        ui->label_tuiJianRen->setText(map.value(QStringLiteral("name")).toString());
    });
    chooser->setChooseType(2, false, 0);
    frame->show();
}

void PersonManagerAddStaffWidget::submitdata()
{
    const QString name = NetRequestObjecet::removeBlank(ui->lineEdit_name->text());
    const QString phone = NetRequestObjecet::removeBlank(ui->lineEdit_phone->text());
    const int jobId = idAt(m_jobs, ui->comboBox_job->currentIndex(), QStringLiteral("id"));
    const int cityId = idAt(m_cities, ui->comboBox_city->currentIndex(), QStringLiteral("id"));
    const int mainDeptId = idAt(m_chosenDepts, ui->comboBox_main_bumen->currentIndex(), QStringLiteral("dept_id"));

    // The checks run in order and only the first problem is shown; for example, an empty name
    // hides a bad phone number.
    QString problem;
    if (name.isEmpty())
        problem = QStringLiteral("请填写添加员工姓名！");
    else if (phone.size() != 11 || !QRegularExpression(QStringLiteral("^[0-9]{11}$")).match(phone).hasMatch())
        problem = QStringLiteral("请填写添加正确位数的员工手机号码！");
    else if (jobId <= 0)
        problem = QStringLiteral("请选择职位");
    else if (cityId <= 0)
        problem = QStringLiteral("请选择城市");
    else if (m_chosenDepts.isEmpty())
        problem = QStringLiteral("请选择所属部门");
    else if (mainDeptId <= 0)
        problem = QStringLiteral("请选择主部门");
    if (!problem.isEmpty()) {
        AlertWidget::warn(problem);
        return;
    }

    QStringList deptIds;
    for (const QVariantMap &m : m_chosenDepts)
        deptIds << QString::number(checked::intOr(m.value(QStringLiteral("dept_id"))));
    // Values go in as typed, escaped only where they could split a pair.
    const auto esc = &NetRequestObjecet::escapeFormText;
    // The numeric ids need no escaping. The main department goes in as storeid, and every chosen
    // department goes into deptIds joined with commas, e.g. deptIds=3,7.
    QString body =
        QStringLiteral("name=%1&phone=%2&storeid=%3&jobs=%4&cityid=%5")
            .arg(esc(name), esc(phone), QString::number(mainDeptId), QString::number(jobId), QString::number(cityId));
    body += QStringLiteral("&deptIds=%1").arg(deptIds.join(QLatin1Char(',')));
    const qint64 recommender = checked::int64Or(m_recommender.value(QStringLiteral("yonghuid")), 0);
    // The recommender key is sent only when a recommender with a positive yonghuid was chosen.
    if (recommender > 0)
        body += QStringLiteral("&recommender=%1").arg(recommender);

    NetRequestObjecet *request = PageRequest::create(static_cast<QObject *>(this), PageRequest::dark(this));
    QPointer<NetRequestObjecet> req(request);
    // req may be gone by the time the reply is handled; the default success text is then shown
    // instead of the server message.
    connect(request, &NetRequestObjecet::loadSuccess, this, [this, req, mainDeptId](QJsonValue) {
        const QString message = req ? req->message() : QString();
        emit addsuccess(mainDeptId);
        AlertWidget::tip(message.isEmpty() ? QStringLiteral("员工已添加成功！") : message);
    });
    request->requestBody(Base_URL::workcenter_addstaff(), body.toUtf8());
}
