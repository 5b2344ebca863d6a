#include "ManagerControlCenter.h"

#include "CommonAddWidget.h"
#include "CommonSignalTool.h"
#include "CustomTabWidget.h"
#include "DataCenter.h"
#include "ManagerCenterTopOperateView.h"

#include <QColor>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Stands in for a page whose class has not joined the module yet.
QWidget *placeholderPage(QWidget *parent, const QString &objectName, const QString &text, bool withRefresh)
{
    auto *page = new QWidget(parent);
    page->setObjectName(objectName);
    page->setAttribute(Qt::WA_StyledBackground);
    page->setStyleSheet(QStringLiteral("#%1{background-color:white;}").arg(objectName));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (withRefresh)
        layout->addWidget(new ManagerCenterTopOperateView(page));
    auto *label = new QLabel(text, page);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("font: 15px \"微软雅黑\";color:rgb(80,80,80);"));
    layout->addWidget(label, 1);
    return page;
}

} // namespace

ManagerControlCenter::ManagerControlCenter(QObject *parent)
    : QObject(parent)
{
}

ManagerControlCenter::~ManagerControlCenter() = default;

ManagerControlCenter *ManagerControlCenter::install(QWidget *parent)
{
    auto *center = new ManagerControlCenter(parent);
    connect(CommonSignalTool::Instance(), &CommonSignalTool::reviceMsg, center,
            &ManagerControlCenter::dealBaseMsg);
    return center;
}

bool ManagerControlCenter::isJointSaleView()
{
    return DataCenter::CompanyID == DataCenter::JointSaleCompanyId && DataCenter::CompanyID.toInt() > 0;
}

void ManagerControlCenter::dealBaseMsg(QString key, QVariant v, QObject *obj)
{
    Q_UNUSED(v)
    Q_UNUSED(obj)
    if (key == QLatin1String("APP_ManagerCenter"))
        addMainPage();
}

void ManagerControlCenter::openMainPage(QPointer<QWidget> &page, const QString &title,
                                        const std::function<QWidget *()> &build)
{
    CustomTabWidget *tabs = DataCenter::KVTabBar;
    if (!tabs)
        return;
    if (!page) {
        page = build();
        if (!page)
            return;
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
    view->deleteLater();
}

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
    // The home page joins here; its clickPersonManager(), clickComputerAuth(),
    // clickFieldManager() and loadLog() lead to the other main pages.
    return placeholderPage(parent, QStringLiteral("ManagerMainPagePlaceholder"), QStringLiteral("管理中心"), true);
}

QWidget *ManagerControlCenter::buildPersonManagerPage(QWidget *parent, bool jointSale)
{
    // The organization page joins here, built with the joint-sale flag; its
    // staffDetail, otherStaffDetail and deptDetail open the overlays.
    Q_UNUSED(parent)
    Q_UNUSED(jointSale)
    return nullptr;
}

QWidget *ManagerControlCenter::buildComputerPage(QWidget *parent)
{
    // The computer binding page joins here.
    Q_UNUSED(parent)
    return nullptr;
}

QWidget *ManagerControlCenter::buildFieldManagerPage(QWidget *parent)
{
    // The archive settings page joins here; addItem and editClick open the
    // field editor.
    Q_UNUSED(parent)
    return nullptr;
}

QWidget *ManagerControlCenter::buildLogPage(QWidget *parent)
{
    // The operation log joins here; showSelfDiaoYuLogs opens the fishing log.
    Q_UNUSED(parent)
    return nullptr;
}

QWidget *ManagerControlCenter::buildDiaoYuLogPage(QWidget *parent)
{
    // The fishing log joins here.
    Q_UNUSED(parent)
    return nullptr;
}

// --- overlay builders ----------------------------------------------------
// Each overlay wires closeWidget() with wireOverlayClose(); refreshStaffList()
// and deleteItemSuccess() reach the organization page only while its
// guarded pointer is alive.

QWidget *ManagerControlCenter::buildStaffDetail(QWidget *parent, int id, int yongid)
{
    // The staff detail joins here.
    Q_UNUSED(parent)
    Q_UNUSED(id)
    Q_UNUSED(yongid)
    return nullptr;
}

QWidget *ManagerControlCenter::buildOtherCompanyDetail(QWidget *parent, int comid, int id)
{
    // The joint-sale staff detail joins here.
    Q_UNUSED(parent)
    Q_UNUSED(comid)
    Q_UNUSED(id)
    return nullptr;
}

QWidget *ManagerControlCenter::buildDeptDetail(QWidget *parent, int deptid)
{
    // The department detail joins here.
    Q_UNUSED(parent)
    Q_UNUSED(deptid)
    return nullptr;
}

QWidget *ManagerControlCenter::buildFieldEditor(QWidget *parent, int type, const QString &groupName,
                                                const QString &groupId, const QVariantMap &map, bool isNew)
{
    // The archive field editor joins here.
    Q_UNUSED(parent)
    Q_UNUSED(type)
    Q_UNUSED(groupName)
    Q_UNUSED(groupId)
    Q_UNUSED(map)
    Q_UNUSED(isNew)
    return nullptr;
}

// --- company verification -----------------------------------------------

CommonAddWidget *ManagerControlCenter::companyHeyan(QWidget *parent)
{
    auto *frame = new CommonAddWidget(parent, QStringLiteral("main"), true);
    frame->resize(600, 600);
    frame->setTitleAndShade(QStringLiteral("申请公司核验资质"), nullptr, QColor(0, 0, 0, 30), 1, true);
    if (QWidget *editor = buildHeyanEditor(parent, frame))
        frame->setContentWidget(0, editor);
    frame->show();
    return frame;
}

QWidget *ManagerControlCenter::buildHeyanEditor(QWidget *parent, CommonAddWidget *frame)
{
    // The company record editor joins here; its editSuccess() closes the
    // frame, refreshes the cached company settings and says "提交成功！".
    Q_UNUSED(frame)
    return placeholderPage(parent, QStringLiteral("CompanyHeyanPlaceholder"), QStringLiteral("申请公司核验资质"),
                           false);
}
