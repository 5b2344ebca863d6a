/*
 * Shows the company's department tree on the left, a paged, searchable list of recorded computers
 * for the selected department on the right, and a two-button switch for the company's computer
 * authorisation. The tree is built lazily. m_bindings ties each tree item to its department data
 * and is kept in step as levels load or reload. Selecting an item resets the page and requests
 * that department's list. Because replies arrive later, the tree generation and the list and
 * switch serials let each handler drop a reply meant for a state no longer shown. A row's delete
 * removes it in place, while a bind or remark change reloads the page.
 */
#include "ComputerAuthManagerWidget.h"

#include "ui_ComputerAuthManagerWidget.h"

#include "AlertWidget.h"
#include "Base_URL.h"
#include "CheckedNumber.h"
#include "CommonAddWidget.h"
#include "ComputerAuthorizeListView.h"
#include "ComputerBindRemarkAddWidget.h"
#include "DataCenter.h"
#include "ListPages.h"
#include "ManagerCenterTopOperateView.h"
#include "NetRequestObjecet.h"
#include "PageRequest.h"
#include "UserMessage_DataSqlTable.h"

#include <QColor>
#include <QHeaderView>
#include <QIcon>
#include <QJsonArray>
#include <QJsonObject>
#include <QPalette>
#include <QPointer>
#include <QTreeWidget>

namespace {

// Filled blue marks the button matching the current switch state; idleStyle gives the other button
// white with blue text, and authSwitch hands one to each.
QString activeStyle()
{
    return QStringLiteral("QPushButton{background:rgb(68,153,255);color:white;font:13px \"微软雅黑\";"
                          "border:1px solid rgb(68,153,255);}");
}

QString idleStyle()
{
    return QStringLiteral("QPushButton{background:white;color:rgb(68,153,255);font:13px \"微软雅黑\";"
                          "border:1px solid rgb(68,153,255);}");
}

// A department reads as its name followed by its member count, e.g. "Sales(12)".
QString itemText(const DepartmentDataList_Model::ListData &d)
{
    return QStringLiteral("%1(%2)").arg(d.name).arg(d.memberCount);
}

} // namespace

ComputerAuthManagerWidget::ComputerAuthManagerWidget(QWidget *parent)
    : QWidget(parent), ui(new Ui::ComputerAuthManagerWidget)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral(
        "ComputerAuthManagerWidget{background:white;}"
        "#widget_left{background:white;border-right:1px solid rgb(221,221,221);}"
        "#widget_right{background:white;}"
        "#label_title{color:rgb(60,60,60);font:bold 15px \"微软雅黑\";}"
        "#label_switch,#label_page{color:rgb(80,80,80);font:13px \"微软雅黑\";}"
        "#lineEdit_staff_name{border:1px solid rgb(221,221,221);border-radius:4px;padding-left:8px;"
        "font:13px \"微软雅黑\";}"
        "#lineEdit_staff_name:focus{border:1px solid rgb(12,147,237);}"
        "#widget_head{background:rgb(244,246,248);}"
        "#widget_head QLabel{color:rgb(80,80,80);font:bold 14px \"微软雅黑\";}"
        "#pushButton_last,#pushButton_next{background:white;color:rgb(60,60,60);font:13px \"微软雅黑\";"
        "border:1px solid rgb(221,221,221);border-radius:3px;}"
        "#pushButton_last:hover,#pushButton_next:hover{color:rgb(12,147,237);border-color:rgb(12,147,237);}"));
    // The tree's own rules and the shared scroll bar rules are joined into one sheet.
    ui->treeWidget->setStyleSheet(
        QStringLiteral(
            "QTreeWidget{border:none;background:white;font:13px \"微软雅黑\";color:rgb(60,60,60);outline:0px;}"
            "QTreeWidget::item{height:32px;}"
            "QTreeWidget::item:hover{background:rgb(245,245,245);}"
            "QTreeWidget::item:selected{background:rgb(232,244,253);color:rgb(12,147,237);}") +
        ListPages::scrollBarStyle());
    // The branch area of a selected item takes the palette's highlight; a
    // styled branch would lose its arrow.
    QPalette treePalette = ui->treeWidget->palette();
    treePalette.setColor(QPalette::Highlight, QColor(232, 244, 253));
    treePalette.setColor(QPalette::HighlightedText, QColor(12, 147, 237));
    ui->treeWidget->setPalette(treePalette);
    ui->label_title->setTextFormat(Qt::PlainText);
    QPalette searchPalette = ui->lineEdit_staff_name->palette();
    // A style sheet colour would paint the placeholder as dark as the text.
    searchPalette.setColor(QPalette::Text, QColor(60, 60, 60));
    searchPalette.setColor(QPalette::PlaceholderText, QColor(170, 170, 170));
    ui->lineEdit_staff_name->setPalette(searchPalette);

    auto *strip = new ManagerCenterTopOperateView(ui->widget_top);
    ui->topLayout->addWidget(strip);
    connect(strip, &ManagerCenterTopOperateView::refreshData, this, &ComputerAuthManagerWidget::refresh);

    connect(ui->pushButton_last, &QPushButton::clicked, this, &ComputerAuthManagerWidget::lastPage);
    connect(ui->pushButton_next, &QPushButton::clicked, this, &ComputerAuthManagerWidget::nextPage);
    connect(ui->pushButton_open, &QPushButton::clicked, this, [this] { setOpen(true); });
    connect(ui->pushButton_close, &QPushButton::clicked, this, [this] { setOpen(false); });
    // The shared search box reports once typing pauses.
    connect(ui->lineEdit_staff_name, &CustomLineEdit::valueChange, this, &ComputerAuthManagerWidget::searchChanged);
    // Columns size to their contents and the last one does not stretch, so a long department name
    // widens the column instead of being fitted to the view's width.
    ui->treeWidget->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ui->treeWidget->header()->setStretchLastSection(false);
    // Expanding a branch may load its children, and clicking an item loads its department's
    // computers.
    connect(ui->treeWidget, &QTreeWidget::itemExpanded, this, &ComputerAuthManagerWidget::itemClickExpaned);
    connect(ui->treeWidget, &QTreeWidget::itemClicked, this, &ComputerAuthManagerWidget::updateRightView);

    // The switch area is shown to managers, or to users whose cached rights allow managing
    // computers.
    m_rights = ComputerRights::fromCache();
    ui->widget_switch->setVisible(DataCenter::isManager || m_rights.mayManageComputers());
    // Until the server's answer arrives, the pair shows the switch as off.
    authSwitch(false);
    updatePageLine();

    // initCompanyName runs last: it builds the root and, through updateRightView, issues the first
    // list request.
    downLoad_switch();
    initCompanyName();
}

ComputerAuthManagerWidget::~ComputerAuthManagerWidget()
{
    delete ui;
}

QList<ComputerAuthorizeListView *> ComputerAuthManagerWidget::rowViews() const
{
    QList<ComputerAuthorizeListView *> out;
    for (QWidget *w : ui->customListWidget->itemWidgets()) {
        if (auto *row = qobject_cast<ComputerAuthorizeListView *>(w))
            out << row;
    }
    return out;
}

QTreeWidgetItem *ComputerAuthManagerWidget::itemOf(int deptId) const
{
    // A linear scan over all loaded items that returns the first whose department id matches.
    for (auto it = m_bindings.constBegin(); it != m_bindings.constEnd(); ++it) {
        if (it.value().data.deptId == deptId)
            return it.key();
    }
    return nullptr;
}

QString ComputerAuthManagerWidget::searchKey() const
{
    return NetRequestObjecet::removeBlank(ui->lineEdit_staff_name->text());
}

// --- tree --------------------------------------------------------------

void ComputerAuthManagerWidget::initCompanyName()
{
    // Bumping the generation first makes any child reply still in flight for the old tree fail its
    // check, since the items it captured are deleted by clear().
    ++m_treeGeneration;
    m_bindings.clear();
    ui->treeWidget->clear();
    UserMessage_DataSqlTable user;
    QString company = user.companyName();
    // An empty company name falls back to a generic label, and a long one is cut to 60 characters.
    if (company.isEmpty())
        company = QStringLiteral("公司");
    DepartmentDataList_Model::ItemBindData root = DepartmentDataList_Model::companyRoot(company.left(60), 0);
    m_rootItem = new QTreeWidgetItem(ui->treeWidget);
    m_rootItem->setText(0, root.data.name);
    m_rootItem->setIcon(0, QIcon(QStringLiteral(":/res/icon_company_blue.png")));
    root.item = m_rootItem;
    m_bindings.insert(m_rootItem, root);
    m_rootItem->setExpanded(true);
    // The page opens on the whole company.
    m_rootItem->setSelected(true);
    ui->treeWidget->setCurrentItem(m_rootItem);
    // Requests the first level for the item bound to department id -1; if no item has that id,
    // nothing is requested.
    downloadSonItemData(-1);
    // The root is current, so this fills the right side for the whole company at page 1.
    updateRightView();
}

void ComputerAuthManagerWidget::itemClickExpaned(QTreeWidgetItem *item)
{
    if (!m_bindings.contains(item))
        return;
    // A level whose reply held no departments stays childless, so expanding it again asks the
    // server again.
    const DepartmentDataList_Model::ItemBindData &b = m_bindings[item];
    // Children are loaded once, when the branch first opens.
    if (b.data.hasSubDept && item->childCount() == 0)
        downloadSonItemData(b.data.deptId);
}

void ComputerAuthManagerWidget::downloadSonItemData(int id)
{
    QTreeWidgetItem *item = itemOf(id);
    if (!item)
        return;
    // A reloaded parent level deletes its items and recreates new ones under the same ids.
    // Comparing a fresh itemOf lookup with the captured pointer catches that before the pointer is
    // used.
    const int generation = m_treeGeneration;
    PageRequest::create(this,
                        [this, item, generation, id](QJsonValue value) {
                            // The item may belong to a tree rebuilt since.
                            if (generation == m_treeGeneration && itemOf(id) == item)
                                dealSonDepartmentMessage(value, item);
                        })
        ->request(Base_URL::omp_dept_get_sub_depts(), QVariantMap{{QStringLiteral("deptId"), QString::number(id)}},
                  NetRequestObjecet::Get);
}

void ComputerAuthManagerWidget::dropBindings(QTreeWidgetItem *item)
{
    // Descendants are unbound depth first while the item itself stays bound. They must be unbound
    // before they are deleted so m_bindings never keeps a deleted item as a key.
    for (int i = 0; i < item->childCount(); ++i) {
        dropBindings(item->child(i));
        m_bindings.remove(item->child(i));
    }
}

void ComputerAuthManagerWidget::dealSonDepartmentMessage(QJsonValue value, QTreeWidgetItem *item)
{
    // A reply for an item no longer bound, or one that is not an array, changes nothing.
    if (!m_bindings.contains(item) || !value.isArray())
        return;
    const QList<DepartmentDataList_Model::ListData> sons = DepartmentDataList_Model::listFromJson(value);
    // value() returns a copy, so the updated sons list must be inserted back.
    DepartmentDataList_Model::ItemBindData parent = m_bindings.value(item);
    parent.sons = sons;
    m_bindings.insert(item, parent);

    // True when the current item is a descendant of item, not item itself. For a grandchild G
    // under child C, G's parent is C, then C's parent is item. The old children are about to be
    // deleted, taking that selection with them.
    const bool selectedInside = [&] {
        for (QTreeWidgetItem *i = ui->treeWidget->currentItem(); i; i = i->parent()) {
            if (i->parent() == item)
                return true;
        }
        return false;
    }();
    dropBindings(item);
    // takeChildren detaches the old level and qDeleteAll frees it, after its bindings were already
    // removed.
    qDeleteAll(item->takeChildren());
    for (const DepartmentDataList_Model::ListData &d : sons) {
        auto *child = new QTreeWidgetItem(item);
        child->setText(0, itemText(d));
        child->setIcon(0, QIcon(QStringLiteral(":/res/jiagou_file.png")));
        // Departments reported to have sub-departments show an arrow before any child exists, so
        // expanding them reaches itemClickExpaned.
        child->setChildIndicatorPolicy(d.hasSubDept ? QTreeWidgetItem::ShowIndicator
                                                    : QTreeWidgetItem::DontShowIndicatorWhenChildless);
        DepartmentDataList_Model::ItemBindData b;
        b.item = child;
        b.data = d;
        // Each child's path is its parent's plus its own id: parent ["5"] and id 12 give ["5",
        // "12"].
        b.idPath = parent.idPath;
        b.idPath << QString::number(d.deptId);
        m_bindings.insert(child, b);
    }
    // A reloaded level that held the selection leaves the item itself selected.
    if (selectedInside) {
        ui->treeWidget->setCurrentItem(item);
        item->setSelected(true);
    }
}

void ComputerAuthManagerWidget::bumenClick(DepartmentDataList_Model::ItemBindData before_model,
                                           DepartmentDataList_Model::ListData now_model)
{
    // Only direct, loaded children of before_model's department are searched; if none has
    // now_model's id, nothing changes.
    QTreeWidgetItem *parent = itemOf(before_model.data.deptId);
    if (!parent)
        return;
    for (int i = 0; i < parent->childCount(); ++i) {
        QTreeWidgetItem *child = parent->child(i);
        if (m_bindings.value(child).data.deptId != now_model.deptId)
            continue;
        if (QTreeWidgetItem *old = ui->treeWidget->currentItem())
            old->setSelected(false);
        if (!parent->isExpanded())
            parent->setExpanded(true);
        ui->treeWidget->setCurrentItem(child);
        child->setSelected(true);
        // Reloads the list for the chosen child at page 1, as a click would.
        updateRightView();
        return;
    }
}

void ComputerAuthManagerWidget::selectDepartment(int deptId)
{
    QTreeWidgetItem *item = itemOf(deptId);
    if (!item)
        return;
    ui->treeWidget->setCurrentItem(item);
    item->setSelected(true);
    updateRightView();
}

void ComputerAuthManagerWidget::updateRightView()
{
    QTreeWidgetItem *item = ui->treeWidget->currentItem();
    if (!item || !m_bindings.contains(item))
        return;
    const DepartmentDataList_Model::ItemBindData &b = m_bindings[item];
    ui->label_title->setText(b.data.name);
    // m_deptId is set before the request so the department check in dealComputerListData matches.
    // A new department always starts at page 1.
    m_deptId = b.data.deptId;
    m_page = 1;
    download_AuthComputerList(m_deptId);
}

// --- list --------------------------------------------------------------

void ComputerAuthManagerWidget::download_AuthComputerList(int id)
{
    // Numbers go as text, and the name filter is added only when the stripped search text is not
    // empty.
    QVariantMap params{{QStringLiteral("pageindex"), QString::number(m_page)},
                       {QStringLiteral("deptid"), QString::number(id)}};
    const QString key = searchKey();
    if (!key.isEmpty())
        params.insert(QStringLiteral("name"), key);
    // The serial, search text and page are captured so the reply can be matched against the state
    // when it arrives. For example, a page-2 request followed by a new search takes a new serial
    // and resets to page 1, so the late page-2 reply is dropped.
    const int serial = ++m_listSerial;
    const int page = m_page;
    PageRequest::create(
        this,
        [this, serial, id, key, page](QJsonValue value) {
            // Only the reply for the department, search text and page now
            // shown may fill the list; an older one arriving late is dropped.
            if (serial != m_listSerial || key != searchKey() || page != m_page)
                return;
            dealComputerListData(id, value);
        },
        PageRequest::light(this))
        ->request(Base_URL::omp_base_pcauthposts(), params, NetRequestObjecet::Get);
    // The page label shows the requested page at once, before its reply arrives.
    updatePageLine();
}

void ComputerAuthManagerWidget::dealComputerListData(int id, QJsonValue resultValue)
{
    // A reply for a department other than the one shown, or one that is not an array, is ignored
    // and the old rows stay.
    if (id != m_deptId || !resultValue.isArray())
        return;
    m_records.clear();
    for (const QJsonValue &v : resultValue.toArray()) {
        if (v.isObject())
            m_records << v.toObject().toVariantMap();
    }
    showRightListView();
}

void ComputerAuthManagerWidget::showRightListView()
{
    ui->customListWidget->clearItems();
    // One reading of the rights for the whole page of rows.
    m_rights = ComputerRights::fromCache();
    for (const QVariantMap &record : qAsConst(m_records)) {
        auto *row = new ComputerAuthorizeListView;
        // Rights are given before data, so setData uses this reading instead of reading the cache
        // for each row.
        row->setRights(m_rights);
        row->setData(record);
        // Handlers reach the row only through this guard, since clearItems or removeRow can delete
        // a row while its signals are still pending.
        QPointer<ComputerAuthorizeListView> guard(row);
        connect(row, &ComputerAuthorizeListView::remarkEdit, this, [this, guard] {
            if (guard)
                editRemark(guard->data());
        });
        // Queued: the row is deleted only after its own handler returned.
        connect(
            row, &ComputerAuthorizeListView::deleteItemSuccess, this,
            [this, guard] {
                if (guard)
                    removeRow(guard);
            },
            Qt::QueuedConnection);
        // A bind or unbind reloads the current page. It is queued like the delete, so the row's
        // handler finishes before the list is rebuilt.
        connect(
            row, &ComputerAuthorizeListView::resetComputerSuccess, this,
            [this] { download_AuthComputerList(m_deptId); }, Qt::QueuedConnection);
        ui->customListWidget->addItemWidget(row);
    }
    if (m_records.isEmpty())
        ui->customListWidget->showNoDataPage();
    updatePageLine();
}

void ComputerAuthManagerWidget::removeRow(ComputerAuthorizeListView *row)
{
    // Drops the first record with the row's id so m_records matches the rows shown; nextPage later
    // compares this shorter count with PageSize.
    const int id = row->recordId();
    for (int i = 0; i < m_records.size(); ++i) {
        if (checked::intOr(m_records.at(i).value(QStringLiteral("id")), 0) == id) {
            m_records.removeAt(i);
            break;
        }
    }
    ui->customListWidget->removeItemWidget(row);
    // Removing the last row of a page shows the empty page without a reload.
    if (ui->customListWidget->count() == 0)
        ui->customListWidget->showNoDataPage();
}

void ComputerAuthManagerWidget::updatePageLine()
{
    ui->label_page->setText(QStringLiteral("第%1页").arg(m_page));
}

void ComputerAuthManagerWidget::lastPage()
{
    // Page 1 is the floor: going back from it only warns.
    if (m_page <= 1) {
        AlertWidget::warn(QStringLiteral("当前已是第一页，无法向前翻页了！"));
        return;
    }
    --m_page;
    download_AuthComputerList(m_deptId);
}

void ComputerAuthManagerWidget::nextPage()
{
    // A page with fewer than PageSize records counts as the last. With exactly 20 records, the
    // next page is still requested and may come back empty.
    if (m_records.size() < PageSize) {
        AlertWidget::warn(QStringLiteral("当前已是最后一页！"));
        return;
    }
    ++m_page;
    download_AuthComputerList(m_deptId);
}

void ComputerAuthManagerWidget::searchChanged()
{
    m_page = 1;
    download_AuthComputerList(m_deptId);
}

void ComputerAuthManagerWidget::refresh()
{
    downLoad_switch();
    download_AuthComputerList(m_deptId);
}

// --- switch ------------------------------------------------------------

void ComputerAuthManagerWidget::downLoad_switch()
{
    // Each read takes a new serial, and setOpen also bumps it, so only the latest read can restyle
    // the pair.
    const int serial = ++m_switchSerial;
    PageRequest::create(this, [this, serial](QJsonValue value) {
        if (serial == m_switchSerial)
            dealSwitchData(value);
    })->requestBody(Base_URL::workcenter_authmenulist(), QByteArray(), NetRequestObjecet::Post);
}

void ComputerAuthManagerWidget::dealSwitchData(QJsonValue resultValue)
{
    const QJsonValue auth = resultValue.toObject().value(QStringLiteral("auth"));
    // The "auth" field may be a boolean or a number: true or any nonzero number reads as on. A
    // missing field or a string reads as 0 and so off.
    m_auth = auth.isBool() ? auth.toBool() : auth.toInt() != 0;
    authSwitch(m_auth);
}

void ComputerAuthManagerWidget::authSwitch(bool open)
{
    // Only the look and the "active" properties change; m_auth keeps the server's last answer.
    ui->pushButton_open->setStyleSheet(open ? activeStyle() : idleStyle());
    ui->pushButton_close->setStyleSheet(open ? idleStyle() : activeStyle());
    ui->pushButton_open->setProperty("active", open);
    ui->pushButton_close->setProperty("active", !open);
}

void ComputerAuthManagerWidget::setOpen(bool open)
{
    authSwitch(open);
    // A switch read in flight would restyle the pair with the old state.
    ++m_switchSerial;
    NetRequestObjecet *request = PageRequest::create(static_cast<QObject *>(this), PageRequest::none());
    // After success, the state is read back from the server rather than assumed.
    connect(request, &NetRequestObjecet::loadSuccess, this, [this] { downLoad_switch(); });
    connect(request, &NetRequestObjecet::loadFail, this, [this](int code, QString message) {
        // The pair shows what the server holds, not what was asked for.
        authSwitch(m_auth);
        downLoad_switch();
        // Refusals (405) and lost logins (400) are already reported.
        if (code != 405 && code != 400)
            AlertWidget::error(message.isEmpty() ? QStringLiteral("设置失败，请稍后重试！") : message);
    });
    // The body is form text: status=1 turns the switch on, status=0 turns it off.
    request->requestBody(Base_URL::workcenter_setauth(), QStringLiteral("status=%1").arg(open ? 1 : 0).toUtf8(),
                         NetRequestObjecet::Post);
}

// --- remark ------------------------------------------------------------

void ComputerAuthManagerWidget::editRemark(QVariantMap map)
{
    auto *form = new ComputerBindRemarkAddWidget(nullptr);
    // The form gets the record's id, falling back to 0, and its current remark.
    form->setData(checked::intOr(map.value(QStringLiteral("id")), 0), map.value(QStringLiteral("remark")).toString());
    auto *frame = new CommonAddWidget(this, QStringLiteral("main"), true);
    frame->resizeContent(362, 312);
    frame->setTitleAndShade(QStringLiteral("权限设置"), nullptr, QColor(0, 0, 0, 30), 1, true);
    frame->setContentWidget(0, form);
    QPointer<CommonAddWidget> guard(frame);
    // On success the frame closes, if it is still open, and the current page reloads to show the
    // new remark.
    connect(form, &ComputerBindRemarkAddWidget::setSuccess, this, [this, guard] {
        if (guard)
            guard->closeWidget();
        download_AuthComputerList(m_deptId);
    });
    frame->show();
}
