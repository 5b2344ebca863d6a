/*
 * Shows and edits one staff member's record in a form built in code. The constructor builds the
 * form disabled and starts the job-list and detail downloads together; fillJobs runs after each
 * reply, so the job combo ends on the staff member's job whichever reply comes first. When the
 * detail lands, showContent fills the fields, enables the form and lets applyRights narrow what
 * may be edited. saveData sends only fields that differ from m_detail, uploads a newly compressed
 * photo first when there is one, and then reloads the detail. Department, main department and
 * deletion each go through their own dialog.
 */
#include "PersonManagerStaffBaseMessageWidget.h"

#include "AlertWidget.h"
#include "Base_URL.h"
#include "CheckedNumber.h"
#include "CityChooseWidget.h"
#include "CommonAddWidget.h"
#include "CommonSignalTool.h"
#include "CustomDateChooseWidghet.h"
#include "DataCenter.h"
#include "MoreCityManagerListWidget.h"
#include "OmitLabel.h"
#include "PageRequest.h"
#include "PersonDeleteWidget.h"
#include "PersonalManagerChangeBumenWidget.h"
#include "PhotoCompression.h"
#include "PhotosUploadObject.h"
#include "StaffDetailTools.h"
#include "StaffFormStyle.h"
#include "UserMessage_DataSqlTable.h"
#include "WaitingOverlay.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QThread>
#include <QVBoxLayout>

namespace {

// Every caption label takes the same StaffFormStyle caption style.
QLabel *caption(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setStyleSheet(StaffFormStyle::caption());
    return l;
}

// A bordered value field that reports clicks; its disabled style greys text and background when
// applyRights locks it.
OmitLabel *clickable(const QString &name, QWidget *parent)
{
    auto *l = new OmitLabel(parent);
    l->setObjectName(name);
    l->setCursor(Qt::PointingHandCursor);
    l->setFixedHeight(32);
    l->setStyleSheet(
        QStringLiteral("QLabel{font: 14px \"微软雅黑\"; color: rgb(60, 60, 60); padding-left: 8px;"
                       "border: 1px solid rgb(221, 221, 221); border-radius: 4px;}"
                       "QLabel:disabled{color: rgb(160, 160, 160); background-color: rgb(245, 245, 245);}"));
    return l;
}

QLabel *link(const QString &name, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setCursor(Qt::PointingHandCursor);
    l->setStyleSheet(QStringLiteral("QLabel{font: 13px \"微软雅黑\"; color: rgb(12, 147, 237);}"
                                    "QLabel:disabled{color: rgb(180, 180, 180);}"));
    return l;
}

// A label that reports clicks (links beside the fields).
void onClick(QLabel *label, QObject *context, const std::function<void()> &fn)
{
    // The filter is parented to context and is deleted with it. A mouse release on an enabled
    // label runs fn and consumes the event; on a disabled label the event passes on and nothing
    // runs.
    struct Filter : QObject
    {
        std::function<void()> fn;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() == QEvent::MouseButtonRelease && static_cast<QWidget *>(o)->isEnabled()) {
                fn();
                return true;
            }
            return false;
        }
    };
    auto *f = new Filter;
    f->setParent(context);
    f->fn = fn;
    label->installEventFilter(f);
}

// The choices of the editable level combo. A stored level outside this list still shows through
// setCurrentText.
const QStringList &levels()
{
    static const QStringList list = {QStringLiteral("初级"), QStringLiteral("中级"), QStringLiteral("高级"),
                                     QStringLiteral("资深"), QStringLiteral("专家")};
    return list;
}

} // namespace

PersonManagerStaffBaseMessageWidget::PersonManagerStaffBaseMessageWidget(int staffid, int userid, QWidget *parent)
    : QWidget(parent), m_staffid(staffid), m_userid(userid)
{
    setObjectName(QStringLiteral("PersonManagerStaffBaseMessageWidget"));
    setAttribute(Qt::WA_StyledBackground);
    buildForm();
    downloadJobs();
    downloadDetailData();
}

void PersonManagerStaffBaseMessageWidget::buildForm()
{
    // The page style is filled in with this widget's object name, so the constructor must set the
    // object name before buildForm runs.
    setStyleSheet(
        StaffFormStyle::page().arg(objectName()) +
        QStringLiteral(
            "QLineEdit, QComboBox{font: 14px \"微软雅黑\"; color: rgb(60, 60, 60); min-height: 30px;"
            "border: 1px solid rgb(221, 221, 221); border-radius: 4px; padding-left: 6px;}"
            "QLineEdit:focus, QComboBox:focus{border-color: rgb(12, 147, 237);}"
            "QComboBox::drop-down{border: 0px; width: 26px;}"
            "QComboBox::down-arrow{image: url(:/res/icon_combo_arrow.png);}"
            "QLineEdit:disabled, QComboBox:disabled{color: rgb(160, 160, 160); background-color: rgb(245, 245, 245);}"
            "QCheckBox{font: 14px \"微软雅黑\"; color: rgb(60, 60, 60);}"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    // The form sits in a resizable scroll area, so both columns scroll together when the page is
    // short.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea{background: white;} QScrollBar:vertical{width: 4px; background: white;}"
                       "QScrollBar::handle:vertical{background: rgb(181, 181, 181); border-radius: 2px;}"));
    widget_form = new QWidget(scroll);
    widget_form->setObjectName(QStringLiteral("widget_form"));
    widget_form->setStyleSheet(QStringLiteral("QWidget#widget_form{background-color: white;}"));
    scroll->setWidget(widget_form);
    outer->addWidget(scroll);

    auto *v = new QVBoxLayout(widget_form);
    v->setContentsMargins(60, 24, 60, 24);
    label_not_join = new QLabel(QStringLiteral("该员工不在您的公司，暂时不能修改信息！"), widget_form);
    label_not_join->setObjectName(QStringLiteral("label_not_join"));
    label_not_join->setStyleSheet(QStringLiteral("font: 14px \"微软雅黑\"; color: rgb(240, 80, 70);"));
    label_not_join->hide();
    v->addWidget(label_not_join);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(16);
    v->addLayout(grid);

    lineEdit_name = new QLineEdit(widget_form);
    lineEdit_name->setObjectName(QStringLiteral("lineEdit_name"));
    lineEdit_name->setMaxLength(30);
    lineEdit_gonghao = new QLineEdit(widget_form);
    lineEdit_gonghao->setObjectName(QStringLiteral("lineEdit_gonghao"));
    lineEdit_gonghao->setMaxLength(30);
    comboBox_level = new QComboBox(widget_form);
    comboBox_level->setObjectName(QStringLiteral("comboBox_level"));
    comboBox_level->setEditable(true);
    comboBox_level->addItems(levels());
    comboBox_job = new QComboBox(widget_form);
    comboBox_job->setObjectName(QStringLiteral("comboBox_job"));
    label_job_boss = new QLabel(QStringLiteral("管理员"), widget_form);
    label_job_boss->setObjectName(QStringLiteral("label_job_boss"));
    label_job_boss->setStyleSheet(StaffFormStyle::value());
    label_job_boss->hide();
    lineEdit_email = new QLineEdit(widget_form);
    lineEdit_email->setObjectName(QStringLiteral("lineEdit_email"));
    lineEdit_email->setMaxLength(60);
    label_join_time = clickable(QStringLiteral("label_join_time"), widget_form);
    label_city = clickable(QStringLiteral("label_city"), widget_form);
    label_moreCity = link(QStringLiteral("label_moreCity"), QStringLiteral("多城市管理"), widget_form);
    label_store = clickable(QStringLiteral("label_store"), widget_form);
    // The main-department field only displays a value; changes go through the 更换主部门 link, hence
    // the plain cursor.
    label_store->setCursor(Qt::ArrowCursor);
    label_changeStore = link(QStringLiteral("label_changeStore"), QStringLiteral("更换主部门"), widget_form);
    label_depts = clickable(QStringLiteral("label_depts"), widget_form);
    label_changeDepts = link(QStringLiteral("label_changeDepts"), QStringLiteral("修改部门"), widget_form);
    label_recommender = clickable(QStringLiteral("label_recommender"), widget_form);
    lineEdit_remark = new QLineEdit(widget_form);
    lineEdit_remark->setObjectName(QStringLiteral("lineEdit_remark"));
    lineEdit_remark->setMaxLength(100);
    checkBox_pc = new QCheckBox(QStringLiteral("锁定电脑端登录"), widget_form);
    checkBox_pc->setObjectName(QStringLiteral("checkBox_pc"));
    checkBox_mobile = new QCheckBox(QStringLiteral("锁定手机端登录"), widget_form);
    checkBox_mobile->setObjectName(QStringLiteral("checkBox_mobile"));
    checkBox_hidephone = new QCheckBox(QStringLiteral("对同事隐藏手机号码"), widget_form);
    checkBox_hidephone->setObjectName(QStringLiteral("checkBox_hidephone"));
    pushButton_photo = new QPushButton(QStringLiteral("更换头像"), widget_form);
    pushButton_photo->setObjectName(QStringLiteral("pushButton_photo"));
    pushButton_photo->setFixedSize(100, 32);
    pushButton_photo->setCursor(Qt::PointingHandCursor);
    pushButton_photo->setStyleSheet(StaffFormStyle::whiteButton(4, 13));

    // Two columns of fields: the record on the left, contact and locks on the right.
    auto fieldRow = [&](int row, int col, const QString &text, QWidget *field, QWidget *extra = nullptr,
                        bool required = false) {
        // Each column spans four grid columns: the caption at col*4, the field at +1 and an
        // optional link at +2. The right-hand fields therefore start at grid column 4, column 3 is
        // the 30-pixel gap and column 8 takes the spare width. A required caption gets a red
        // asterisk.
        auto *c = caption(required ? text + QStringLiteral("<span style=\"color:rgb(240,80,70)\">*</span>") : text,
                          widget_form);
        grid->addWidget(c, row, col * 4, Qt::AlignRight | Qt::AlignVCenter);
        field->setFixedWidth(300);
        grid->addWidget(field, row, col * 4 + 1);
        if (extra)
            grid->addWidget(extra, row, col * 4 + 2);
    };
    auto *jobBox = new QWidget(widget_form);
    auto *jobLayout = new QHBoxLayout(jobBox);
    jobLayout->setContentsMargins(0, 0, 0, 0);
    jobLayout->addWidget(comboBox_job);
    jobLayout->addWidget(label_job_boss);
    auto *locks = new QWidget(widget_form);
    auto *lockRow = new QHBoxLayout(locks);
    lockRow->setContentsMargins(0, 0, 0, 0);
    lockRow->setSpacing(16);
    checkBox_pc->setParent(locks);
    checkBox_mobile->setParent(locks);
    lockRow->addWidget(checkBox_pc);
    lockRow->addWidget(checkBox_mobile);
    lockRow->addStretch();
    int row = 0;
    fieldRow(row++, 0, QStringLiteral("姓名："), lineEdit_name, nullptr, true);
    fieldRow(row++, 0, QStringLiteral("工号："), lineEdit_gonghao);
    fieldRow(row++, 0, QStringLiteral("职位："), jobBox, nullptr, true);
    fieldRow(row++, 0, QStringLiteral("级别："), comboBox_level, nullptr, true);
    fieldRow(row++, 0, QStringLiteral("城市："), label_city, label_moreCity, true);
    fieldRow(row++, 0, QStringLiteral("主部门："), label_store, label_changeStore);
    fieldRow(row++, 0, QStringLiteral("所属部门："), label_depts, label_changeDepts);
    row = 0;
    fieldRow(row++, 1, QStringLiteral("头像："), pushButton_photo);
    // fieldRow fixes every field at 300 pixels, so the photo button is set back to its own 100.
    pushButton_photo->setFixedWidth(100);
    fieldRow(row++, 1, QStringLiteral("邮箱："), lineEdit_email);
    fieldRow(row++, 1, QStringLiteral("入职日期："), label_join_time);
    fieldRow(row++, 1, QStringLiteral("推荐人："), label_recommender);
    fieldRow(row++, 1, QStringLiteral("备注："), lineEdit_remark);
    fieldRow(row++, 1, QStringLiteral("号码隐藏："), checkBox_hidephone);
    fieldRow(row++, 1, QStringLiteral("登录锁定："), locks);
    grid->setColumnMinimumWidth(3, 30);
    grid->setColumnStretch(8, 1);
    v->addSpacing(20);
    auto *buttons = new QHBoxLayout;
    pushButton_save = new QPushButton(QStringLiteral("保存"), widget_form);
    pushButton_save->setObjectName(QStringLiteral("pushButton_save"));
    pushButton_delete = new QPushButton(QStringLiteral("删除员工"), widget_form);
    pushButton_delete->setObjectName(QStringLiteral("pushButton_delete"));
    for (QPushButton *b : {pushButton_save, pushButton_delete}) {
        b->setFixedSize(160, 40);
        b->setCursor(Qt::PointingHandCursor);
    }
    pushButton_save->setStyleSheet(StaffFormStyle::blueButton());
    pushButton_delete->setStyleSheet(StaffFormStyle::whiteButton());
    buttons->addStretch();
    buttons->addWidget(pushButton_save);
    buttons->addSpacing(30);
    buttons->addWidget(pushButton_delete);
    buttons->addStretch();
    v->addLayout(buttons);
    v->addStretch();

    // Nothing can be changed before the record is known.
    widget_form->setEnabled(false);
    connect(label_join_time, &OmitLabel::click, this, &PersonManagerStaffBaseMessageWidget::chooseJoinTime);
    connect(label_city, &OmitLabel::click, this, &PersonManagerStaffBaseMessageWidget::chooseCity);
    connect(label_recommender, &OmitLabel::click, this, &PersonManagerStaffBaseMessageWidget::changeTuJianPeople);
    // These links are plain QLabels, so their clicks arrive through onClick's event filter, which
    // ignores them while the label is disabled.
    onClick(label_moreCity, this, [this] { moreCityMgr(); });
    onClick(label_changeStore, this, [this] { changeStore(); });
    onClick(label_changeDepts, this, [this] { changeBuMen(); });
    connect(pushButton_photo, &QPushButton::clicked, this, &PersonManagerStaffBaseMessageWidget::choosePhoto);
    connect(pushButton_save, &QPushButton::clicked, this, &PersonManagerStaffBaseMessageWidget::saveData);
    connect(pushButton_delete, &QPushButton::clicked, this, &PersonManagerStaffBaseMessageWidget::deleteStaff);
}

int PersonManagerStaffBaseMessageWidget::userId() const
{
    // Staff opened from the joint-sale view arrive without a user id; the
    // detail carries the real one.
    return m_loaded && m_detail.userid > 0 ? m_detail.userid : m_userid;
}

void PersonManagerStaffBaseMessageWidget::downloadDetailData()
{
    const int staffid = m_staffid;
    PageRequest::create(
        this,
        [this, staffid](const QJsonValue &v) {
            // The reply is applied only if m_staffid still equals the id captured when the request
            // went out.
            if (staffid == m_staffid)
                dealStaffData(v);
        },
        PageRequest::dark(this))
        ->request(Base_URL::omp_emp_dept_staff_detail(),
                  QVariantMap{{QStringLiteral("staffid"), QString::number(staffid)}}, NetRequestObjecet::Get,
                  NetRequestObjecet::Form, true);
}

void PersonManagerStaffBaseMessageWidget::dealStaffData(QJsonValue value)
{
    // m_loaded is set before showContent so that fillJobs can match the job id. backBaseMessage
    // and nameChange go out before the form refills.
    m_detail = PersonManagerStaffMessageDetail_Model::fromJson(value);
    m_loaded = true;
    emit backBaseMessage(m_detail);
    emit nameChange(m_detail.name);
    showContent();
}

void PersonManagerStaffBaseMessageWidget::downloadJobs()
{
    PageRequest::create(this, &PersonManagerStaffBaseMessageWidget::dealJobsList)
        ->requestBody(Base_URL::workcenter_jobposts(), QByteArray(), NetRequestObjecet::Post);
}

void PersonManagerStaffBaseMessageWidget::dealJobsList(QJsonValue resultValue)
{
    UserMessage_DataSqlTable cache;
    const UserPermissionRecord record = cache.permission(1);
    m_jobs.clear();
    for (const QJsonValue &v : resultValue.toArray()) {
        const QVariantMap job = v.toObject().toVariantMap();
        const QString name = job.value(QStringLiteral("name")).toString();
        // The same job filter as the add form: managers get every job, others only permitted job
        // names when they may assign jobs.
        if (DataCenter::isManager || (record.canAssignJobs && record.jobNames.contains(name)))
            m_jobs << job;
    }
    fillJobs();
}

void PersonManagerStaffBaseMessageWidget::fillJobs()
{
    // The combo's signals are blocked while it is refilled. The index stays -1 until the detail is
    // loaded, or when no listed job has the staff member's jobid, for example a job the viewer may
    // not assign.
    const QSignalBlocker block(comboBox_job);
    comboBox_job->clear();
    int current = -1;
    for (int i = 0; i < m_jobs.size(); ++i) {
        comboBox_job->addItem(m_jobs.at(i).value(QStringLiteral("name")).toString());
        if (m_loaded && checked::intOr(m_jobs.at(i).value(QStringLiteral("id"))) == m_detail.jobid)
            current = i;
    }
    comboBox_job->setCurrentIndex(current);
}

void PersonManagerStaffBaseMessageWidget::showContent()
{
    const auto &d = m_detail;
    lineEdit_name->setText(d.name);
    lineEdit_gonghao->setText(d.gonghao);
    comboBox_level->setCurrentText(d.level);
    // An empty stored level also clears the selection index.
    if (d.level.isEmpty())
        comboBox_level->setCurrentIndex(-1);
    lineEdit_email->setText(d.email);
    m_joinTime = d.ruzhishijian;
    label_join_time->setText(d.ruzhishijian);
    lineEdit_remark->setText(d.remark);
    m_recommender.clear();
    // The recommender map is rebuilt only for a positive id, under the yonghuid key that changeMap
    // reads back through StaffDetailTools::yonghuidOf. Otherwise it stays empty and the label
    // shows the add prompt.
    if (checked::int64Or(QVariant(d.recommenderid)) > 0)
        m_recommender = QVariantMap{{QStringLiteral("yonghuid"), checked::int64Or(QVariant(d.recommenderid))},
                                    {QStringLiteral("name"), d.recommender}};
    label_recommender->setText(d.recommender.isEmpty() ? QStringLiteral("点击添加>") : d.recommender);
    // m_city holds the cityid that changeMap compares and saveData requires to be positive;
    // chooseCity replaces it.
    m_city = {{QStringLiteral("cityid"), d.cityid}, {QStringLiteral("city"), d.cityname}};
    label_city->setText(d.cityname);
    label_store->setText(d.storename);
    QStringList names;
    for (const auto &dept : d.dept)
        names << dept.name;
    label_depts->setText(names.join(QStringLiteral("；")));
    // A boss gets the fixed 管理员 label instead of the job combo, and changeMap never sends a job
    // for a boss.
    comboBox_job->setVisible(!d.isboss);
    label_job_boss->setVisible(d.isboss);
    fillJobs();
    checkBox_pc->setChecked(d.pcstatus);
    checkBox_mobile->setChecked(d.mobilestatus);
    checkBox_hidephone->setChecked(d.hidephone);
    // Any photo picked before the reload is dropped, so it is not uploaded with the next save.
    m_photoPath.clear();
    widget_form->setEnabled(true);
    applyRights();
}

void PersonManagerStaffBaseMessageWidget::applyRights()
{
    const QList<QWidget *> all = {
        lineEdit_name, lineEdit_gonghao, comboBox_level,     comboBox_job,      lineEdit_email,    label_join_time,
        label_city,    label_moreCity,   label_changeStore,  label_changeDepts, label_recommender, lineEdit_remark,
        checkBox_pc,   checkBox_mobile,  checkBox_hidephone, pushButton_photo,  pushButton_save,   pushButton_delete};
    // A record not joined to the company is read-only: the notice appears and save and delete are
    // hidden. For a manager every field of a joined record is editable. Anyone else may edit only
    // when the staff member's job name is among their permission record's job names.
    const bool joined = m_detail.isJoined();
    label_not_join->setVisible(!joined);
    pushButton_save->setVisible(joined);
    pushButton_delete->setVisible(joined);
    bool editable = joined;
    bool self = false;
    if (joined && !DataCenter::isManager) {
        UserMessage_DataSqlTable cache;
        const UserPermissionRecord record = cache.permission(1);
        self = !m_detail.phone.isEmpty() && m_detail.phone == DataCenter::UserPhoneNumber;
        editable = record.jobNames.contains(m_detail.job);
    }
    for (QWidget *w : all)
        w->setEnabled(editable);
    // When the viewer may not edit but the record is their own, matched by phone number, the
    // personal fields and the save button are enabled again.
    if (joined && !editable && self) {
        // One's own record: the personal fields only.
        for (QWidget *w : QList<QWidget *>{lineEdit_name, lineEdit_email, label_join_time, lineEdit_remark,
                                           checkBox_hidephone, pushButton_photo, pushButton_save})
            w->setEnabled(true);
    }
    // The second argument of hideMsg is false only for a joined record that the viewer may edit
    // and that is not their own.
    const bool mayReset = joined && editable && !self;
    emit hideMsg(false, !mayReset);
}

QVariantMap PersonManagerStaffBaseMessageWidget::changeMap() const
{
    const auto &d = m_detail;
    // The map always holds userid and staffid, which is why saveData treats a size of exactly 2 as
    // no change. Every other key is added only when its value differs from m_detail; changing only
    // the email, for example, gives three keys.
    QVariantMap map{{QStringLiteral("userid"), userId()}, {QStringLiteral("staffid"), m_staffid}};
    const QString name = lineEdit_name->text().trimmed();
    if (name != d.name)
        map.insert(QStringLiteral("username"), name);
    if (lineEdit_gonghao->text().trimmed() != d.gonghao)
        map.insert(QStringLiteral("gonghao"), lineEdit_gonghao->text().trimmed());
    const int index = comboBox_job->currentIndex();
    // The job is compared only for a non-boss with a valid combo index, so an index of -1 sends no
    // jobid.
    if (!d.isboss && index >= 0 && index < m_jobs.size()) {
        const int jobid = checked::intOr(m_jobs.at(index).value(QStringLiteral("id")));
        if (jobid != d.jobid)
            map.insert(QStringLiteral("jobid"), jobid);
    }
    if (comboBox_level->currentText().trimmed() != d.level)
        map.insert(QStringLiteral("level"), comboBox_level->currentText().trimmed());
    const int cityid = checked::intOr(m_city.value(QStringLiteral("cityid")));
    if (cityid != d.cityid)
        map.insert(QStringLiteral("cityid"), cityid);
    if (lineEdit_email->text().trimmed() != d.email)
        map.insert(QStringLiteral("email"), lineEdit_email->text().trimmed());
    if (m_joinTime != d.ruzhishijian)
        map.insert(QStringLiteral("ruzhishijian"), m_joinTime);
    const qint64 recommender = StaffDetailTools::yonghuidOf(m_recommender);
    if (recommender != checked::int64Or(QVariant(d.recommenderid)))
        map.insert(QStringLiteral("recommender"), recommender);
    // Check boxes are sent as 1 or 0, and only when they differ from the loaded flags.
    if (checkBox_mobile->isChecked() != d.mobilestatus)
        map.insert(QStringLiteral("mobilestate"), checkBox_mobile->isChecked() ? 1 : 0);
    if (checkBox_pc->isChecked() != d.pcstatus)
        map.insert(QStringLiteral("pcstate"), checkBox_pc->isChecked() ? 1 : 0);
    if (checkBox_hidephone->isChecked() != d.hidephone)
        map.insert(QStringLiteral("hidephone"), checkBox_hidephone->isChecked() ? 1 : 0);
    if (lineEdit_remark->text().trimmed() != d.remark)
        map.insert(QStringLiteral("remark"), lineEdit_remark->text().trimmed());
    return map;
}

void PersonManagerStaffBaseMessageWidget::saveData()
{
    // Does nothing before the detail arrives or while a save or photo upload is still running.
    if (!m_loaded || m_saving)
        return;
    if (lineEdit_name->text().trimmed().isEmpty()) {
        AlertWidget::warn(QStringLiteral("请填写姓名，姓名不能为空！"));
        return;
    }
    if (!m_detail.isboss && comboBox_job->currentIndex() < 0) {
        AlertWidget::warn(QStringLiteral("请选择员工职位！"));
        return;
    }
    if (comboBox_level->currentText().trimmed().isEmpty()) {
        AlertWidget::warn(QStringLiteral("请选择员工级别！"));
        return;
    }
    if (checked::intOr(m_city.value(QStringLiteral("cityid"))) <= 0) {
        AlertWidget::warn(QStringLiteral("请选择员工所在城市！"));
        return;
    }
    QVariantMap map = changeMap();
    // A new photo on its own counts as a change, even when no field was edited.
    if (map.size() == 2 && m_photoPath.isEmpty()) {
        AlertWidget::tip(QStringLiteral("您尚未修改任何信息！"));
        return;
    }
    if (!m_photoPath.isEmpty()) {
        uploadPhotoThenSave(map);
        return;
    }
    realSubmitData(map);
}

void PersonManagerStaffBaseMessageWidget::uploadPhotoThenSave(QVariantMap map)
{
    // m_saving blocks further saves during the upload. It is cleared when the upload reports back
    // and set again by realSubmitData.
    m_saving = true;
    m_uploadOverlay = WaitingOverlay::show(this, true, QStringLiteral("头像上传中..."));
    auto *upload = new PhotosUploadObject(this);
    PhotosUploadObject::PhotosModel photo;
    photo.path = m_photoPath;
    photo.isNew = true;
    connect(upload, &PhotosUploadObject::singlePhotoUpFinish, this,
            [this, upload, map](PhotosUploadObject::PhotosModel done) mutable {
                upload->deleteLater();
                WaitingOverlay::close(m_uploadOverlay);
                m_saving = false;
                const QString address = done.address();
                // Without the uploaded address the save would drop the photo
                // silently: stop here and send nothing.
                if (address.isEmpty() || !PhotosUploadObject::isWebAddress(address)) {
                    AlertWidget::error(QStringLiteral("头像上传失败，请重新保存！"));
                    return;
                }
                map.insert(QStringLiteral("headerphoto"), address);
                realSubmitData(map);
            });
    upload->upload({photo}, Base_URL::app_upphoto(), QVariantMap{{QStringLiteral("type"), QStringLiteral("11")}});
}

void PersonManagerStaffBaseMessageWidget::realSubmitData(QVariantMap &map)
{
    m_saving = true;
    // Worked out before sending. A city change on the viewer's own record forces a new login once
    // the alert is acknowledged; any other success just shows 保存成功.
    const bool cityChanged = map.contains(QStringLiteral("cityid"));
    const bool self = !m_detail.phone.isEmpty() && m_detail.phone == DataCenter::UserPhoneNumber;
    auto *request = PageRequest::create(
        this,
        [this, cityChanged, self](const QJsonValue &) {
            // On success the list is refreshed, the pending photo is dropped and the detail is
            // reloaded, which refills the form and reapplies rights.
            emit refreshStaffList();
            m_photoPath.clear();
            downloadDetailData();
            if (cityChanged && self) {
                AlertWidget *alert = AlertWidget::tip(QStringLiteral("由于您的所在城市发生改变，需要重新登录！"));
                connect(alert, &AlertWidget::knowClick, alert, [] {
                    CommonSignalTool::Instance()->send_lostLogin(
                        QVariantMap{{QStringLiteral("use"), QStringLiteral("must_again_login")}}, nullptr);
                });
            } else {
                AlertWidget::tip(QStringLiteral("保存成功！"));
            }
        },
        PageRequest::dark(this));
    // m_saving is cleared on loadFinish rather than in the success handler.
    connect(request, &NetRequestObjecet::loadFinish, this, [this] { m_saving = false; });
    request->request(Base_URL::omp_emp_save_staff(), map, NetRequestObjecet::Post, NetRequestObjecet::Json, true);
}

void PersonManagerStaffBaseMessageWidget::changeBuMen()
{
    QStringList ids;
    // The chooser opens only when StaffDetailTools::departmentRange returns true, and the ids it
    // fills limit which departments can be chosen.
    if (StaffDetailTools::departmentRange(&ids))
        openChooseBumen(ids);
}

void PersonManagerStaffBaseMessageWidget::openChooseBumen(QStringList ids)
{
    StaffDetailTools::DeptChoice choice;
    choice.title = QStringLiteral("选择所属部门");
    choice.multiple = true;
    choice.limitIds = ids;
    // The staff member's current departments are preselected, in the dept_id/dept_name form the
    // chooser uses.
    for (const auto &d : m_detail.dept)
        choice.current << QVariantMap{{QStringLiteral("dept_id"), d.deptid}, {QStringLiteral("dept_name"), d.name}};
    StaffDetailTools::chooseDepartments(this, choice,
                                        [this](const QList<QVariantMap> &entries) { submitBuMenModifyData(entries); });
}

void PersonManagerStaffBaseMessageWidget::submitBuMenModifyData(QList<QVariantMap> list)
{
    // An empty choice is refused here and nothing is sent.
    if (list.isEmpty()) {
        AlertWidget::tip(QStringLiteral("请至少选择一个部门"));
        return;
    }
    QStringList ids;
    for (const QVariantMap &m : list)
        ids << QString::number(checked::intOr(m.value(QStringLiteral("dept_id"))));
    // The ids are sent joined with commas, e.g. deptIds=3,7. On success both the list and the
    // detail are reloaded.
    auto *request = PageRequest::create(
        this,
        [this](const QJsonValue &) {
            emit refreshStaffList();
            downloadDetailData();
        },
        PageRequest::dark(this, QStringLiteral("修改中...")));
    request->request(Base_URL::omp_emp_selectdept(),
                     QVariantMap{{QStringLiteral("staffid"), m_staffid},
                                 {QStringLiteral("userid"), userId()},
                                 {QStringLiteral("deptIds"), ids.join(QLatin1Char(','))}},
                     NetRequestObjecet::Post, NetRequestObjecet::Form, true);
}

void PersonManagerStaffBaseMessageWidget::changeStore()
{
    auto *form = new PersonalManagerChangeBumenWidget(
        QVariantMap{{QStringLiteral("userid"), userId()}, {QStringLiteral("storename"), m_detail.storename}}, nullptr);
    QPointer<CommonAddWidget> frame =
        StaffDetailTools::openFrame(this, QStringLiteral("员工修改主部门"), 500, 450, form);
    // The new main department is written into m_detail and the label directly, without reloading
    // the detail. frame is a QPointer, so a frame that is already gone is skipped.
    connect(form, &PersonalManagerChangeBumenWidget::changeStoreSuccess, this,
            [this, frame](int storeid, QString name) {
                if (frame)
                    frame->closeWidget();
                m_detail.storeid = storeid;
                m_detail.storename = name;
                label_store->setText(name);
                emit refreshStaffList();
            });
}

void PersonManagerStaffBaseMessageWidget::deleteStaff()
{
    auto *form = new PersonDeleteWidget(QVariantMap{{QStringLiteral("id"), m_staffid},
                                                    {QStringLiteral("userid"), userId()},
                                                    {QStringLiteral("name"), m_detail.name},
                                                    {QStringLiteral("phone"), m_detail.phone},
                                                    {QStringLiteral("storename"), m_detail.storename}},
                                        nullptr);
    QPointer<CommonAddWidget> frame =
        StaffDetailTools::openFrame(this, QStringLiteral("删除<%1>").arg(m_detail.name), 500, 480, form);
    // After a delete, the list refreshes and closeWidget asks the owner to close this detail.
    connect(form, &PersonDeleteWidget::deleteStaffSuccess, this, [this, frame] {
        if (frame)
            frame->closeWidget();
        emit refreshStaffList();
        emit closeWidget();
    });
}

void PersonManagerStaffBaseMessageWidget::setJoinTime(const QString &date)
{
    m_joinTime = date;
    label_join_time->setText(date);
}

void PersonManagerStaffBaseMessageWidget::chooseJoinTime()
{
    auto *chooser = new CustomDateChooseWidghet(nullptr);
    chooser->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // A join date that is unset or unreadable opens the chooser on today.
    const QDate current = QDate::fromString(m_joinTime, QStringLiteral("yyyy-MM-dd"));
    chooser->setDate(current.isValid() ? current : QDate::currentDate());
    QPointer<CommonAddWidget> frame =
        StaffDetailTools::openFrame(this, QStringLiteral("选择入职日期"), 462, 262, chooser);
    connect(chooser, &CustomDateChooseWidghet::resultDate, this, [this, frame](QString date) {
        // Only the first ten characters are parsed, so a date with a time part still yields
        // yyyy-MM-dd. An invalid result leaves the date unchanged but still closes the dialog.
        const QDate d = QDate::fromString(date.left(10), QStringLiteral("yyyy-MM-dd"));
        if (d.isValid())
            setJoinTime(d.toString(QStringLiteral("yyyy-MM-dd")));
        if (frame)
            frame->closeWidget();
    });
}

void PersonManagerStaffBaseMessageWidget::setCity(const QVariantMap &city)
{
    // The chosen map must carry cityid and city: changeMap and saveData read cityid, and the label
    // shows city.
    m_city = city;
    label_city->setText(city.value(QStringLiteral("city")).toString());
}

void PersonManagerStaffBaseMessageWidget::chooseCity()
{
    auto *chooser = new CityChooseWidget(nullptr);
    QPointer<CommonAddWidget> frame = StaffDetailTools::openFrame(this, QStringLiteral("选择城市"), 400, 450, chooser);
    connect(chooser, &CityChooseWidget::backCity, this, [this, frame](QVariantMap city) {
        setCity(city);
        if (frame)
            frame->closeWidget();
    });
}

void PersonManagerStaffBaseMessageWidget::moreCityMgr()
{
    // The dialog is opened and left alone; nothing here reads a result from it.
    StaffDetailTools::openFrame(this, QStringLiteral("多城市管理"), 700, 550, new MoreCityManagerListWidget(nullptr));
}

void PersonManagerStaffBaseMessageWidget::setRecommender(const QVariantMap &entry)
{
    m_recommender = entry;
    const QString name = entry.value(QStringLiteral("name")).toString();
    // An empty name, for example after the recommender is cleared, shows the add prompt again.
    label_recommender->setText(name.isEmpty() ? QStringLiteral("点击添加>") : name);
}

void PersonManagerStaffBaseMessageWidget::changeTuJianPeople()
{
    // Nobody recommends himself.
    StaffDetailTools::choosePerson(this, QStringLiteral("选择推荐人"), m_recommender, userId(),
                                   [this](const QVariantMap &entry) { setRecommender(entry); });
}

void PersonManagerStaffBaseMessageWidget::choosePhoto()
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("选取头像"), QString(),
                                                      QStringLiteral("Image Files(*.jpg *.png *.jpeg)"));
    // A cancelled dialog returns an empty path, and then nothing happens.
    if (!path.isEmpty())
        compressPhoto(path);
}

void PersonManagerStaffBaseMessageWidget::compressPhoto(const QString &path)
{
    // Picking again while a compression runs reuses the overlay already shown.
    if (!m_compressOverlay)
        m_compressOverlay = WaitingOverlay::show(this, true, QStringLiteral("图片压缩处理中..."));
    auto *thread = new QThread;
    auto *job = new PhotoCompression;
    job->setParameters(path, QVariant(), 204800, QString(), 1.0);
    // The job runs on its own thread. The thread quits when the result arrives or when this widget
    // is destroyed, and once it finishes both the job and the thread are deleted.
    job->moveToThread(thread);
    connect(thread, &QThread::started, job, &PhotoCompression::startCompression);
    connect(job, &PhotoCompression::compression_address, this,
            [this](QString address, QVariant) { compressionResult(address); });
    connect(job, &PhotoCompression::compression_address, thread, &QThread::quit);
    connect(this, &QObject::destroyed, job, &PhotoCompression::stopCompresssion);
    connect(this, &QObject::destroyed, thread, &QThread::quit);
    connect(thread, &QThread::finished, job, &QObject::deleteLater);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

void PersonManagerStaffBaseMessageWidget::compressionResult(QString path)
{
    // The compressed file's path becomes m_photoPath, which the next save uploads; headImage lets
    // the owner show the new picture in the meantime.
    WaitingOverlay::close(m_compressOverlay);
    m_photoPath = path;
    emit headImage(path);
}
