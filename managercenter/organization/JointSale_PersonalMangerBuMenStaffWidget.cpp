/*
 * Wraps the shared organization page, created for the company in DataCenter::CompanyID, and adds
 * the joint-sale controls to it. An invite button goes into the left panel. Edit and delete
 * buttons go into the page's panel button row; they start hidden and panelShown switches them on.
 * The page's staffDetail and changeToStoreStaff signals are passed straight on. The public slots
 * drop the company id and forward the department id to the page. Edit and delete read the page's
 * selected tree item. Edit opens a department form in a single tracked dialog. Delete confirms,
 * posts the deletion, then reselects and refreshes the parent level.
 */
#include "JointSale_PersonalMangerBuMenStaffWidget.h"

#include "AlertFlashWidget.h"
#include "AlertWidget.h"
#include "Base_URL.h"
#include "CommonAddWidget.h"
#include "DataCenter.h"
#include "NetRequestObjecet.h"
#include "PageRequest.h"
#include "PersonManagerAddDepartmentWidget.h"
#include "PersonalMangerBuMenStaffWidget.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidgetItem>

namespace {

// These rules match only by object name, so the names given at 281 and 293 must stay the same.
const char *kInviteStyle =
    "QPushButton#pushButton_invite{border:0;border-radius:4px;background:rgb(12,147,237);color:white;"
    "font-family:\"微软雅黑\";font-size:13px;}"
    "QPushButton#pushButton_invite:hover{background:rgb(10,132,214);}";

const char *kDeleteStyle =
    "QPushButton#pushButton_deleteDept{border:1px solid rgb(255,96,96);border-radius:4px;color:rgb(255,96,96);"
    "background:white;padding:0 12px;font-family:\"微软雅黑\";font-size:13px;}"
    "QPushButton#pushButton_deleteDept:hover{background:rgb(255,96,96);color:white;}";

// Also used as the warning text when the entered number is rejected.
const QString kInvitePlaceholder = QStringLiteral("请输入要邀请公司管理员手机号码");

// Creates a button that starts hidden, so nothing shows until panelShown decides. It sets the
// dynamic property action to true, and the delete button resets it to false.
QPushButton *panelButton(const QString &name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setProperty("action", true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedHeight(30);
    b->hide();
    return b;
}

} // namespace

JointSale_PersonalMangerBuMenStaffWidget::JointSale_PersonalMangerBuMenStaffWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("JointSale_PersonalMangerBuMenStaffWidget"));
    resize(1400, 831);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // QString::toInt yields 0 when the stored company id is not numeric.
    m_page = new PersonalMangerBuMenStaffWidget(this, DataCenter::CompanyID.toInt());
    layout->addWidget(m_page);

    m_invite = new QPushButton(QStringLiteral("邀请新公司加入"), m_page);
    m_invite->setObjectName(QStringLiteral("pushButton_invite"));
    m_invite->setCursor(Qt::PointingHandCursor);
    m_invite->setFixedHeight(30);
    m_invite->setStyleSheet(QString::fromUtf8(kInviteStyle));
    // Below the search box, above the tree.
    m_page->leftPanelLayout()->insertWidget(1, m_invite);
    // As wide as the search box above it.
    m_invite->setFixedWidth(256);
    // Only the alliance's managers invite; the server checks it again.
    m_invite->setVisible(DataCenter::isManager);

    m_editDept = panelButton(QStringLiteral("pushButton_editDept"), QStringLiteral("编辑部门"), m_page);
    m_delete = panelButton(QStringLiteral("pushButton_deleteDept"), QStringLiteral("删除"), m_page);
    m_delete->setStyleSheet(QString::fromUtf8(kDeleteStyle));
    m_delete->setProperty("action", false);
    // Inserting at count() - 1 places each button before the row's last item. With three items,
    // edit goes in at index 2; delete then also goes in at index 3 of four, after edit and still
    // before the last item.
    m_page->panelButtonRow()->insertWidget(m_page->panelButtonRow()->count() - 1, m_editDept);
    m_page->panelButtonRow()->insertWidget(m_page->panelButtonRow()->count() - 1, m_delete);

    connect(m_invite, &QPushButton::clicked, this, &JointSale_PersonalMangerBuMenStaffWidget::inviteCompanyJoin);
    connect(m_editDept, &QPushButton::clicked, this, &JointSale_PersonalMangerBuMenStaffWidget::editDepartment);
    connect(m_delete, &QPushButton::clicked, this, &JointSale_PersonalMangerBuMenStaffWidget::deleteDepartment);
    connect(m_page, &PersonalMangerBuMenStaffWidget::panelShown, this,
            &JointSale_PersonalMangerBuMenStaffWidget::panelShown);
    // Signal-to-signal connections forward the page's requests to this widget's owners unchanged.
    connect(m_page, &PersonalMangerBuMenStaffWidget::companyStaffDetail, this,
            &JointSale_PersonalMangerBuMenStaffWidget::staffDetail);
    connect(m_page, &PersonalMangerBuMenStaffWidget::changeToStoreStaff, this,
            &JointSale_PersonalMangerBuMenStaffWidget::changeToStoreStaff);
}

JointSale_PersonalMangerBuMenStaffWidget::~JointSale_PersonalMangerBuMenStaffWidget()
{
    // A dialog that is still open is closed with its owner; the QPointer is null if the dialog is
    // already gone.
    if (m_dialog)
        m_dialog->closeWidget();
}

void JointSale_PersonalMangerBuMenStaffWidget::setChooseDeptId(int companyid, int id)
{
    Q_UNUSED(companyid)
    m_page->setChooseDeptId(id);
}

void JointSale_PersonalMangerBuMenStaffWidget::refreshContent()
{
    m_page->refreshContent();
}

void JointSale_PersonalMangerBuMenStaffWidget::refreshItemId(int companyid, int id)
{
    Q_UNUSED(companyid)
    m_page->refreshItemId(id);
}

void JointSale_PersonalMangerBuMenStaffWidget::panelShown(int companyid, int deptId, bool mayManage)
{
    // Only a real department of the own company, and only where the user
    // may manage it; the company items and partners' departments stay as
    // they are.
    const bool own = companyid == m_page->jointCompany();
    // For example, if the user may manage the item, its company equals jointCompany() and deptId
    // is 0 (a company row), the buttons stay hidden.
    const bool show = own && mayManage && deptId > 0;
    m_editDept->setVisible(show);
    m_delete->setVisible(show);
}

void JointSale_PersonalMangerBuMenStaffWidget::inviteCompanyJoin()
{
    // The alert has no parent and deletes itself on close. The QPointer guard stops the lambda
    // from reading input from an alert that has already been destroyed.
    auto *alert = new AlertWidget(nullptr);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setSureButton(QStringLiteral("发送邀请"));
    alert->showMessage(QString(), AlertWidget::Tip, AlertWidget::SureCancel);
    alert->setInputMode(QStringLiteral("邀请公司加入联卖："), kInvitePlaceholder, QString());
    QPointer<AlertWidget> guard(alert);
    connect(alert, &AlertWidget::sureClick, this, [this, guard] {
        if (guard)
            sendInvite(guard->inputText());
    });
}

void JointSale_PersonalMangerBuMenStaffWidget::sendInvite(const QString &phone)
{
    const QString number = NetRequestObjecet::removeBlank(phone);
    // A mobile number is 11 digits starting with 1; anything else would only
    // come back refused.
    static const QRegularExpression mobile(QStringLiteral("^1\\d{10}$"));
    // For example, 13800138000 (11 digits, starting with 1) passes, while a 10-digit number or one
    // starting with 2 is warned about and not sent.
    if (!mobile.match(number).hasMatch()) {
        AlertWidget::warn(kInvitePlaceholder);
        return;
    }
    PageRequest::create(
        this, [](QJsonValue) { AlertWidget::tip(QStringLiteral("发送邀请成功，等待对方同意!")); },
        PageRequest::dark(this))
        ->request(Base_URL::lmai_company_invite(), QVariantMap{{QStringLiteral("phone"), number}},
                  NetRequestObjecet::Post, NetRequestObjecet::Json, true);
}

void JointSale_PersonalMangerBuMenStaffWidget::editDepartment()
{
    QTreeWidgetItem *item = m_page->selectedItem();
    // The hidden check repeats panelShown's decision, so nothing happens without a selection or
    // for an item that may not be edited.
    if (!item || m_editDept->isHidden())
        return;
    const DepartmentDataList_Model::ItemBindData b = m_page->bindingOf(item);
    auto *form = new PersonManagerAddDepartmentWidget(nullptr);
    // A top-level item has no parent, so the form gets no parent department.
    if (QTreeWidgetItem *parent = item->parent())
        form->setParentDept(b.data.superId, m_page->bindingOf(parent).data.name);
    form->setEditDept(b.data.deptId, b.data.name, b.data.longitude, b.data.latitude);
    // Only one dialog is open at a time, because any earlier one is closed before the new one is
    // tracked.
    if (m_dialog)
        m_dialog->closeWidget();
    auto *frame = new CommonAddWidget(this, QStringLiteral("main"), true);
    m_dialog = frame;
    frame->resizeContent(450, 350);
    frame->setTitleAndShade(QStringLiteral("编辑部门"), nullptr, QColor(0, 0, 0, 30), 1, true);
    frame->setContentWidget(0, form);
    frame->show();
    // Company and department id are captured as plain values, so the success handler does not
    // depend on the tree item still existing.
    const int company = m_page->companyOf(item);
    const int deptId = b.data.deptId;
    QPointer<CommonAddWidget> guard(frame);
    connect(form, &PersonManagerAddDepartmentWidget::addSuccess, this, [this, guard, company, deptId](int) {
        if (guard)
            guard->closeWidget();
        // The refresh runs even if the dialog is already gone.
        refreshItemId(company, deptId);
    });
}

void JointSale_PersonalMangerBuMenStaffWidget::deleteDepartment()
{
    QTreeWidgetItem *item = m_page->selectedItem();
    if (!item || m_delete->isHidden())
        return;
    const DepartmentDataList_Model::ItemBindData b = m_page->bindingOf(item);
    QTreeWidgetItem *parent = item->parent();
    // A top-level department has no parent, so -1 is passed on to setChooseDeptId and
    // refreshItemId after the delete.
    const int parentId = parent ? m_page->bindingOf(parent).data.deptId : -1;
    const int company = m_page->companyOf(item);
    const int deptId = b.data.deptId;
    auto *alert = new AlertWidget(nullptr);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->showMessage(QStringLiteral("您确定要删除<%1>吗？").arg(b.data.name), AlertWidget::Warning,
                       AlertWidget::SureCancel);
    connect(alert, &AlertWidget::sureClick, this, [this, deptId, parentId, company] {
        // No reply handler is passed here; success is handled through the loadSuccess connection
        // below.
        auto *request = PageRequest::create(static_cast<QObject *>(this), PageRequest::dark(this));
        connect(request, &NetRequestObjecet::loadSuccess, this, [this, parentId, company](QJsonValue) {
            AlertFlashWidget::success(QStringLiteral("删除部门成功！"), 2000);
            // The level that held the department is rebuilt, its parent selected.
            m_page->setChooseDeptId(parentId);
            refreshItemId(company, parentId);
        });
        // The department id is sent as a string form field.
        request->request(Base_URL::omp_dept_delete(), QVariantMap{{QStringLiteral("deptId"), QString::number(deptId)}},
                         NetRequestObjecet::Post, NetRequestObjecet::Form, true);
    });
}
