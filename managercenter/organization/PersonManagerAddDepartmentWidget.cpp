/*
 * Drives the department form for adding a department under a parent, or for editing one when
 * m_editId is positive. Choosing the parent runs chooseBuMen, then openChooseBumen, then
 * showChooser: the user's permission limits which departments can be picked, and in edit mode a
 * request first fetches the departments below the edited one so they can be disabled. The map link
 * opens a web map whose bridge reports a "longitude,latitude" mark to annotateDataDeal. submitData
 * posts the name, parent and position to the add or edit endpoint and emits addSuccess with the
 * parent id. Both dialogs are held through QPointer and closed before reopening and in the
 * destructor.
 */
#include "PersonManagerAddDepartmentWidget.h"
#include "ui_PersonManagerAddDepartmentWidget.h"

#include "AlertWidget.h"
#include "Base_URL.h"
#include "Bridge.h"
#include "CheckedNumber.h"
#include "CommonAddWidget.h"
#include "MyWeb.h"
#include "MyWebWidget.h"
#include "NetRequestObjecet.h"
#include "PageRequest.h"
#include "PersonOrDepartmentChooseWidget.h"
#include "StaffDetailTools.h"
#include "UserMessage_DataSqlTable.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QJsonArray>
#include <QJsonObject>
#include <QScreen>
#include <QUrl>

PersonManagerAddDepartmentWidget::PersonManagerAddDepartmentWidget(QWidget *parent)
    : QWidget(parent), ui(new Ui::PersonManagerAddDepartmentWidget)
{
    ui->setupUi(this);
    // Shows the "请选择位置" prompt, since no position is known yet.
    updateMapLabel();
    connect(ui->label_bumen, &OmitLabel::click, this, &PersonManagerAddDepartmentWidget::chooseBuMen);
    connect(ui->label_map, &OmitLabel::click, this, &PersonManagerAddDepartmentWidget::mapMark);
    connect(ui->pushButton_submit, &QPushButton::clicked, this, &PersonManagerAddDepartmentWidget::submitData);
}

PersonManagerAddDepartmentWidget::~PersonManagerAddDepartmentWidget()
{
    // A QPointer becomes null once its frame is destroyed, so only dialogs still alive are closed
    // here.
    if (m_chooserFrame)
        m_chooserFrame->closeWidget();
    if (m_mapFrame)
        m_mapFrame->closeWidget();
    delete ui;
}

PersonOrDepartmentChooseBase *PersonManagerAddDepartmentWidget::chooser() const
{
    return m_chooserFrame ? qobject_cast<PersonOrDepartmentChooseBase *>(m_chooserFrame->contentWidgetPtr()) : nullptr;
}

void PersonManagerAddDepartmentWidget::setParentDept(int id, const QString &name)
{
    m_parentId = id;
    ui->label_bumen->setText(name);
}

void PersonManagerAddDepartmentWidget::setEditDept(int id, const QString &name, const QString &longitude,
                                                   const QString &latitude)
{
    m_editId = id;
    ui->lineEdit_name->setText(name);
    m_longitude = longitude;
    m_latitude = latitude;
    updateMapLabel();
}

void PersonManagerAddDepartmentWidget::updateMapLabel()
{
    // Both coordinates must be non-empty to count as marked. Having only one still shows the
    // prompt.
    const bool marked = !m_longitude.isEmpty() && !m_latitude.isEmpty();
    ui->label_map->setText(marked ? QStringLiteral("已标注位置") : QStringLiteral("请选择位置"));
    ui->label_map->setStyleSheet(marked ? QStringLiteral("color: rgb(44,137,255);")
                                        : QStringLiteral("color: rgb(145,145,145);"));
}

void PersonManagerAddDepartmentWidget::chooseBuMen()
{
    UserMessage_DataSqlTable user(nullptr);
    const UserPermissionRecord rec = user.permission(1);
    // Without whole-company scope and with no department ids, the user gets a tip and no chooser
    // opens.
    if (!rec.isWholeCompany() && rec.deptIds.isEmpty()) {
        AlertWidget::tip(QStringLiteral("您没有管理部门的权限！"));
        return;
    }
    QStringList ids;
    // Whole-company scope passes an empty list, which showChooser treats as no limit on choosable
    // departments.
    if (!rec.isWholeCompany()) {
        for (int id : rec.deptIds)
            ids << QString::number(id);
    }
    openChooseBumen(ids);
}

void PersonManagerAddDepartmentWidget::openChooseBumen(QStringList ids)
{
    // Edit ids of 0 or below skip the lookup. An edit id of -1 disables the -1 entry, and 0
    // disables nothing.
    if (m_editId <= 0) {
        showChooser(ids, m_editId == -1 ? QList<int>{-1} : QList<int>{});
        return;
    }
    // A department cannot stand under itself, nor under anything below it:
    // learn the departments below first, and offer nothing if that fails.
    auto *request = new NetRequestObjecet(this);
    connect(request, &NetRequestObjecet::loadFinish, request, &QObject::deleteLater);
    const int editId = m_editId;
    // A reply is dropped if setEditDept has switched to another department since the request
    // began. A failed request opens no chooser at all.
    connect(request, &NetRequestObjecet::loadSuccess, this, [this, ids, editId](QJsonValue value) {
        if (editId != m_editId)
            return;
        QList<int> excluded{editId};
        // Example: editing 7 with a reply listing dept ids 7, 12, 0 and 12 gives excluded [7, 12],
        // since zero and duplicates are skipped.
        for (const QJsonValue &d : value.toObject().value(QStringLiteral("dept")).toArray()) {
            const int id = checked::intOr(d.toObject().value(QStringLiteral("deptId")), 0);
            if (id != 0 && !excluded.contains(id))
                excluded << id;
        }
        showChooser(ids, excluded);
    });
    QVariantMap params{{QStringLiteral("deptids"), QString::number(editId)},
                       {QStringLiteral("appid"), 0},
                       {QStringLiteral("mdept"), 0}};
    request->request(Base_URL::omp_dept_lwpSub(), params, NetRequestObjecet::Get, NetRequestObjecet::Form);
}

void PersonManagerAddDepartmentWidget::showChooser(const QStringList &ids, const QList<int> &excluded)
{
    // Only one parent chooser stays open at a time.
    if (m_chooserFrame)
        m_chooserFrame->closeWidget();
    auto *chooser = new PersonOrDepartmentChooseWidget(nullptr, false);
    auto *frame = new CommonAddWidget(this, QStringLiteral("main"), true);
    m_chooserFrame = frame;
    frame->resizeContent(700, 550);
    frame->setTitleAndShade(QStringLiteral("选择上级部门"), nullptr, QColor(0, 0, 0, 30), 1, true);
    frame->setContentWidget(0, chooser);
    connect(chooser, &PersonOrDepartmentChooseBase::closeWidget, frame, &CommonAddWidget::closeWidget);
    // The selection callback may run after the frame is gone. The guard then skips closeWidget.
    QPointer<CommonAddWidget> guard(frame);
    connect(chooser, &PersonOrDepartmentChooseBase::backSingleChoose, this, [this, guard](QVariantMap map, QString) {
        if (guard)
            guard->closeWidget();
        // A reply without dept_id sets m_parentId to 0, which submitData rejects as no parent
        // chosen.
        m_parentId = checked::intOr(map.value(QStringLiteral("dept_id")), 0);
        ui->label_bumen->setText(map.value(QStringLiteral("dept_name")).toString());
    });
    // The current parent, positive or -1, is preselected and named by the label's full text rather
    // than its possibly shortened display.
    if (m_parentId > 0 || m_parentId == -1)
        chooser->setHadChooseData({QVariantMap{{QStringLiteral("dept_id"), m_parentId},
                                               {QStringLiteral("dept_name"), ui->label_bumen->fullText()}}});
    m_excluded = excluded;
    QList<QVariantMap> disabled;
    for (int id : excluded)
        disabled << QVariantMap{{QStringLiteral("dept_id"), id}};
    if (!disabled.isEmpty())
        chooser->setDisableChooseData(disabled);
    if (!ids.isEmpty()) {
        QList<QVariantMap> limited;
        for (const QString &id : ids)
            limited << QVariantMap{{QStringLiteral("dept_id"), id.toInt()}};
        chooser->setCanChooseDeptData(limited);
    }
    chooser->setChooseType(0, false, 0);
    frame->show();
}

QString PersonManagerAddDepartmentWidget::mapUrl() const
{
    return StaffDetailTools::mapMarkUrl(m_longitude, m_latitude);
}

void PersonManagerAddDepartmentWidget::mapMark()
{
    if (m_mapFrame)
        m_mapFrame->closeWidget();
    MyWebWidget *web = nullptr;
    m_mapFrame = StaffDetailTools::openMapFrame(this, m_longitude, m_latitude, &web);
    m_mapWidget = web;
    connect(web->webView()->bridge(), &Bridge::annotateData, this, &PersonManagerAddDepartmentWidget::annotateDataDeal);
}

void PersonManagerAddDepartmentWidget::annotateDataDeal(QString location)
{
    const QStringList parts = location.split(QLatin1Char(','));
    // A mark such as "116.40, 39.91" splits into two trimmed parts. Anything that is not exactly
    // two parts is ignored, and the map stays open.
    if (parts.size() != 2)
        return;
    m_longitude = parts.at(0).trimmed();
    m_latitude = parts.at(1).trimmed();
    updateMapLabel();
    // The mark is taken; the map has done its job.
    if (m_mapFrame)
        m_mapFrame->closeWidget();
}

void PersonManagerAddDepartmentWidget::submitData()
{
    // The name is checked after removeBlank, so input that leaves nothing is refused.
    const QString name = NetRequestObjecet::removeBlank(ui->lineEdit_name->text());
    if (name.isEmpty()) {
        AlertWidget::warn(QStringLiteral("请填写部门名称！"));
        return;
    }
    // Same parent rule as the preselection: a positive id or -1.
    if (!(m_parentId > 0 || m_parentId == -1)) {
        AlertWidget::warn(QStringLiteral("请选择上级部门！"));
        return;
    }
    QVariantMap params{{QStringLiteral("superId"), m_parentId},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("longitude"), m_longitude},
                       {QStringLiteral("latitude"), m_latitude}};
    // Only a positive edit id selects the edit endpoint and adds "id". An edit id of 0 or -1 adds
    // a new department.
    const bool edit = m_editId > 0;
    if (edit)
        params.insert(QStringLiteral("id"), m_editId);
    // The parent id is copied so the signal reports the parent as it was when submitted, even if
    // the pick changes before the reply.
    const int parentId = m_parentId;
    NetRequestObjecet *request =
        PageRequest::create(static_cast<QObject *>(this), PageRequest::dark(this, QStringLiteral("添加中...")));
    connect(request, &NetRequestObjecet::loadSuccess, this,
            [this, parentId](QJsonValue) { emit addSuccess(parentId); });
    // The position strings are sent as they are, empty when nothing was marked.
    request->request(edit ? Base_URL::omp_dept_edit() : Base_URL::omp_dept_Add(), params, NetRequestObjecet::Post,
                     NetRequestObjecet::Json, true);
}
