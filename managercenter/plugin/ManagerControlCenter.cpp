/*
 * Opens the manager-center pages as tabs of the shared tab bar and shows detail and editor views
 * as overlays over it. Each main page sits in a guarded pointer, so while it lives, asking again
 * only switches to its tab. The builders connect each page's signals back to this object: the main
 * page opens the other pages, and overlays close themselves and refresh the organization or field
 * pages only while those pages still exist. Nothing opens until the tab bar is set, and the
 * company verification form runs in a framed dialog of its own.
 */
#include "ManagerControlCenter.h"

#include "AlertFlashWidget.h"
#include "AlertWidget.h"
#include "CommonAddWidget.h"
#include "CommonSignalTool.h"
#include "ComputerAuthManagerWidget.h"
#include "CustomTabWidget.h"
#include "DataCenter.h"
#include "DiaoYuLogListWidget.h"
#include "EditManagerMessageWidget.h"
#include "FieldManagerEditMessageWidget.h"
#include "FieldManagerStackWidget.h"
#include "JointSale_PersonManagerStaffDetailMessageWidget.h"
#include "LogListWidget.h"
#include "ManagerMainPageWidget.h"
#include "PersonManagerDeptDetailMessageWidget.h"
#include "PersonManagerStaffDetailMessageWidget.h"
#include "PersonManagerWidget.h"
#include "UserMessage_DataSqlTable.h"

#include <QColor>

ManagerControlCenter::ManagerControlCenter(QObject *parent)
    : QObject(parent)
{
}

ManagerControlCenter::~ManagerControlCenter() = default;

// The center is parented to the widget, so it and its connection to the shared signal tool go away
// with that widget.
ManagerControlCenter *ManagerControlCenter::install(QWidget *parent)
{
    auto *center = new ManagerControlCenter(parent);
    connect(CommonSignalTool::Instance(), &CommonSignalTool::reviceMsg, center,
            &ManagerControlCenter::dealBaseMsg);
    return center;
}

// Both ids are compared as they are stored; the positive-id test keeps two empty or zero ids from
// counting as the joint-sale company.
bool ManagerControlCenter::isJointSaleView()
{
    return DataCenter::CompanyID == DataCenter::JointSaleCompanyId && DataCenter::CompanyID.toInt() > 0;
}

// Only the manager-center message is acted on; every other key and the value and sender are
// ignored.
void ManagerControlCenter::dealBaseMsg(QString key, QVariant v, QObject *obj)
{
    Q_UNUSED(v)
    Q_UNUSED(obj)
    if (key == QLatin1String("APP_ManagerCenter"))
        addMainPage();
}

// The pointer is taken by reference, so the built page is stored in the caller's member and reused
// on the next call.
void ManagerControlCenter::openMainPage(QPointer<QWidget> &page, const QString &title,
                                        const std::function<QWidget *()> &build)
{
    CustomTabWidget *tabs = DataCenter::KVTabBar;
    if (!tabs)
        return;
    // A page is built only when the pointer is null, so a page still alive is never added twice.
    if (!page) {
        page = build();
        // A builder returning null leaves the pointer null and no tab added, so the next call
        // tries again.
        if (!page) {
            // The page's class has not joined the module yet.
            AlertWidget::warn(QStringLiteral("即将开放，敬请期待！"));
            return;
        }
        tabs->addTabWidget(title, page);
    }
    tabs->setCurrentWidget(page);
}

void ManagerControlCenter::addMainPage()
{
    openMainPage(m_mainPage, QStringLiteral("管理中心"),
                 [this] { return buildMainPage(DataCenter::KVTabBar); });
}

void ManagerControlCenter::addPersonMangerPage()
{
    openMainPage(m_personManagerPage, QStringLiteral("组织架构"),
                 [this] { return buildPersonManagerPage(DataCenter::KVTabBar, isJointSaleView()); });
    // Recomputed after every open, so it is null when the page could not be built, and
    // refreshOrganization then does nothing.
    m_organizationPage = qobject_cast<PersonManagerWidget *>(m_personManagerPage.data());
}

void ManagerControlCenter::addComputerMangerPage()
{
    openMainPage(m_computerPage, QStringLiteral("绑定电脑"),
                 [this] { return buildComputerPage(DataCenter::KVTabBar); });
}

void ManagerControlCenter::loadFieldManager()
{
    openMainPage(m_fieldManagerPage, QStringLiteral("档案设置"),
                 [this] { return buildFieldManagerPage(DataCenter::KVTabBar); });
}

void ManagerControlCenter::loadLog()
{
    openMainPage(m_logPage, QStringLiteral("操作日志"), [this] { return buildLogPage(DataCenter::KVTabBar); });
}

void ManagerControlCenter::loadDiaoYuLog()
{
    openMainPage(m_diaoYuLogPage, QStringLiteral("钓鱼记录"),
                 [this] { return buildDiaoYuLogPage(DataCenter::KVTabBar); });
}

void ManagerControlCenter::openOverlay(QWidget *view)
{
    if (!view)
        return;
    // The overlay is sized to the tab bar when one exists, so it covers the page area.
    if (CustomTabWidget *tabs = DataCenter::KVTabBar)
        view->resize(tabs->size());
    view->show();
    view->raise();
}

void ManagerControlCenter::closeOverlay(QWidget *view)
{
    if (!view)
        return;
    view->hide();
    // Deleted later rather than at once, because this is reached from the overlay's own signals
    // and the object must outlive the emitting call.
    view->deleteLater();
}

// The name is ignored; each overlay needs the tab bar, since its builder parents the view to it.
void ManagerControlCenter::showStaffDetail(int id, int yongid, QString name)
{
    Q_UNUSED(name)
    if (DataCenter::KVTabBar)
        openOverlay(buildStaffDetail(DataCenter::KVTabBar, id, yongid));
}

void ManagerControlCenter::showOtherCompanyDetail(int comid, int id)
{
    if (DataCenter::KVTabBar)
        openOverlay(buildOtherCompanyDetail(DataCenter::KVTabBar, comid, id));
}

void ManagerControlCenter::loadDeptDetail(int deptid)
{
    if (DataCenter::KVTabBar)
        openOverlay(buildDeptDetail(DataCenter::KVTabBar, deptid));
}

// A new field starts with an empty map; editField passes the existing map and false instead.
void ManagerControlCenter::addField(int type, QString groupName, QString groupId)
{
    if (DataCenter::KVTabBar)
        openOverlay(buildFieldEditor(DataCenter::KVTabBar, type, groupName, groupId, QVariantMap(), true));
}

void ManagerControlCenter::editField(int type, QString groupName, QString groupId, QVariantMap map)
{
    if (DataCenter::KVTabBar)
        openOverlay(buildFieldEditor(DataCenter::KVTabBar, type, groupName, groupId, map, false));
}

// --- page builders --------------------------------------------------------

QWidget *ManagerControlCenter::buildMainPage(QWidget *parent)
{
    // Each entry on the main page goes back through this object, so a page opened from it is
    // reused while alive.
    auto *page = new ManagerMainPageWidget(parent);
    connect(page, &ManagerMainPageWidget::clickPersonManager, this, &ManagerControlCenter::addPersonMangerPage);
    connect(page, &ManagerMainPageWidget::clickComputerAuth, this, &ManagerControlCenter::addComputerMangerPage);
    connect(page, &ManagerMainPageWidget::clickFieldManager, this, &ManagerControlCenter::loadFieldManager);
    connect(page, &ManagerMainPageWidget::loadLog, this, &ManagerControlCenter::loadLog);
    return page;
}

QWidget *ManagerControlCenter::buildPersonManagerPage(QWidget *parent, bool jointSale)
{
    // The joint-sale flag chosen in addPersonMangerPage decides which organization the page shows.
    auto *page = new PersonManagerWidget(parent, jointSale);
    connect(page, &PersonManagerWidget::staffDetail, this, &ManagerControlCenter::showStaffDetail);
    connect(page, &PersonManagerWidget::otherStaffDetail, this, &ManagerControlCenter::showOtherCompanyDetail);
    connect(page, &PersonManagerWidget::deptDetail, this, &ManagerControlCenter::loadDeptDetail);
    return page;
}

QWidget *ManagerControlCenter::buildComputerPage(QWidget *parent)
{
    return new ComputerAuthManagerWidget(parent);
}

QWidget *ManagerControlCenter::buildFieldManagerPage(QWidget *parent)
{
    auto *page = new FieldManagerStackWidget(parent);
    connect(page, &FieldManagerStackWidget::addItem, this, &ManagerControlCenter::addField);
    connect(page, &FieldManagerStackWidget::editClick, this, &ManagerControlCenter::editField);
    return page;
}

QWidget *ManagerControlCenter::buildLogPage(QWidget *parent)
{
    auto *page = new LogListWidget(parent);
    // The log page opens the fishing-record page through loadDiaoYuLog, which also keeps it as a
    // single tab.
    connect(page, &LogListWidget::showSelfDiaoYuLogs, this, &ManagerControlCenter::loadDiaoYuLog);
    return page;
}

QWidget *ManagerControlCenter::buildDiaoYuLogPage(QWidget *parent)
{
    return new DiaoYuLogListWidget(parent);
}

// --- overlay builders ----------------------------------------------------
// Each overlay wires closeWidget() with wireOverlayClose(); refreshStaffList()
// and deleteItemSuccess() reach the organization page only while its
// guarded pointer is alive.

QWidget *ManagerControlCenter::buildStaffDetail(QWidget *parent, int id, int yongid)
{
    // Any change reported by the detail refreshes the organization page without changing its
    // chosen department.
    auto *view = new PersonManagerStaffDetailMessageWidget(id, yongid, parent);
    wireOverlayClose(view);
    connect(view, &PersonManagerStaffDetailMessageWidget::refreshStaffList, this, [this] { refreshOrganization(); });
    return view;
}

QWidget *ManagerControlCenter::buildOtherCompanyDetail(QWidget *parent, int comid, int id)
{
    auto *view = new JointSale_PersonManagerStaffDetailMessageWidget(comid, id, parent);
    wireOverlayClose(view);
    connect(view, &JointSale_PersonManagerStaffDetailMessageWidget::refreshStaffList, this,
            [this] { refreshOrganization(); });
    return view;
}

QWidget *ManagerControlCenter::buildDeptDetail(QWidget *parent, int deptid)
{
    auto *view = new PersonManagerDeptDetailMessageWidget(deptid, parent);
    wireOverlayClose(view);
    connect(view, &PersonManagerDeptDetailMessageWidget::refreshStaffList, this, [this] { refreshOrganization(); });
    // The guard lets closeOverlay get null instead of a dangling pointer if the view is already
    // gone when the signal arrives.
    QPointer<PersonManagerDeptDetailMessageWidget> guard(view);
    connect(view, &PersonManagerDeptDetailMessageWidget::deleteItemSuccess, this, [this, guard] {
        closeOverlay(guard);
        // After a delete the view closes itself and -1 goes to refreshOrganization, which sets it
        // as the chosen department unless it equals NoDeptChange.
        refreshOrganization(-1);
    });
    return view;
}

// The details work whether or not the organization page is open; nothing
// happens while its tab is closed.
void ManagerControlCenter::refreshOrganization(int chooseDeptId)
{
    // Reads the guarded pointer once, so a closed organization tab turns the call into a no-op.
    PersonManagerWidget *page = m_organizationPage.data();
    if (!page)
        return;
    // Calls made without an argument use the declared default, and the page's chosen department is
    // then left as it is.
    if (chooseDeptId != NoDeptChange)
        page->setChooseDeptId(chooseDeptId);
    page->refreshContent();
}

QWidget *ManagerControlCenter::buildFieldEditor(QWidget *parent, int type, const QString &groupName,
                                                const QString &groupId, const QVariantMap &map, bool isNew)
{
    auto *editor = new FieldManagerEditMessageWidget(type, parent);
    editor->setData(isNew, FieldGroupId(groupId), FieldGroupName(groupName), map);
    wireOverlayClose(editor);
    // Only a field-manager page still alive is refreshed; a closed tab or another type leaves the
    // save unnoticed here.
    connect(editor, &FieldManagerEditMessageWidget::modifySuccess, this, [this] {
        if (auto *page = qobject_cast<FieldManagerStackWidget *>(m_fieldManagerPage.data()))
            page->refresh();
    });
    return editor;
}

// --- company verification -----------------------------------------------

CommonAddWidget *ManagerControlCenter::companyHeyan(QWidget *parent)
{
    // The frame is created, titled with a translucent shade and shown at once, and returned to the
    // caller.
    auto *frame = new CommonAddWidget(parent, QStringLiteral("main"), true);
    frame->resize(600, 600);
    frame->setTitleAndShade(QStringLiteral("申请公司核验资质"), nullptr, QColor(0, 0, 0, 30), 1, true);
    // The editor is placed only when one is built; the frame is shown either way.
    if (QWidget *editor = buildHeyanEditor(parent, frame))
        frame->setContentWidget(0, editor);
    frame->show();
    return frame;
}

QWidget *ManagerControlCenter::buildHeyanEditor(QWidget *parent, CommonAddWidget *frame)
{
    auto *editor = new EditManagerMessageWidget(parent);
    QPointer<CommonAddWidget> guard(frame);
    // The editor is the connection's context, so the handler dies with the editor, while the guard
    // covers the frame being closed first.
    connect(editor, &EditManagerMessageWidget::editSuccess, editor, [guard] {
        if (guard)
            guard->closeWidget();
        // The table object has no parent and deletes itself once allLoadFinish is emitted after
        // the reload started here.
        auto *user = new UserMessage_DataSqlTable(nullptr);
        connect(user, &UserMessage_DataSqlTable::allLoadFinish, user, &QObject::deleteLater);
        user->updataSqlData(5);
        AlertFlashWidget::success(QStringLiteral("提交成功！"), 2000, nullptr);
    });
    return editor;
}
