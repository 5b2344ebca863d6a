/*
 * Organization page with a search box over a two-page stack on the left (department tree at index
 * 0, search hits at index 1) and a panel on the right with the selected department's
 * sub-departments, a paged staff list and action buttons. Tree levels load lazily per department
 * id, and m_bindings maps every tree item to its department data, which itemOf, companyOf and the
 * panel all read. m_expandedIds and m_selectedId survive rebuilds, so each level reply restores
 * expansion and selection and then refreshes the panel. Serial counters drop stale replies, and a
 * nonzero joint company id switches to the joint-sale endpoints and partner-company rules.
 */
#include "PersonalMangerBuMenStaffWidget.h"

#include "AcountPasswordCheckWidget.h"
#include "AlertFlashWidget.h"
#include "AlertWidget.h"
#include "Base_URL.h"
#include "CheckedNumber.h"
#include "CommonAddWidget.h"
#include "CustomLineEdit.h"
#include "DataCenter.h"
#include "HelpQuestionWidget.h"
#include "NetRequestObjecet.h"
#include "OmitLabel.h"
#include "PageRequest.h"
#include "PersonDepartmentListItemView.h"
#include "PersonManagerAddDepartmentWidget.h"
#include "PersonManagerAddStaffWidget.h"
#include "PersonManagerLeftSearchStaffItemView.h"
#include "PersonManagerStaffListItemView.h"
#include "SiblingLibrary.h"
#include "UserMessage_DataSqlTable.h"
#include "WaitingOverlay.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTreeWidget>
#include <QUrl>
#include <QUuid>
#include <QVBoxLayout>

namespace {

// A single sheet styles the whole page, including the row widgets by class name, so rows need no
// sheet of their own. Buttons and captions pick up their rules through the dynamic properties
// action, paging and caption.
const char *kPageStyle = R"(
PersonalMangerBuMenStaffWidget{background:white;}
QWidget#widget_left{background:white;border-right:1px solid rgb(221,221,221);}
QWidget#widget_right{background:white;}
QLabel{font-family:"微软雅黑";font-size:13px;color:rgb(80,80,80);}
QLabel#label_title{font-size:15px;color:rgb(60,60,60);font-weight:bold;}
QLabel#label_title:disabled{color:rgb(145,145,145);}
QLabel#label_noPermission{color:rgb(255,0,0);}
QLabel[caption="true"]{color:rgb(145,145,145);}
QLineEdit#lineEdit_search{border:1px solid rgb(221,221,221);border-radius:15px;padding:0 12px;font-family:"微软雅黑";font-size:13px;color:rgb(60,60,60);}
QLineEdit#lineEdit_search:focus{border:1px solid rgb(12,147,237);}
QTreeWidget{border:0;font-family:"微软雅黑";font-size:13px;color:rgb(60,60,60);outline:0;}
QTreeWidget::item{height:32px;}
QTreeWidget::item:hover{background:rgb(245,245,245);}
QTreeWidget::item:selected{background:rgb(230,243,253);color:rgb(12,147,237);}
QTreeWidget{show-decoration-selected:0;}
QWidget#page_search{background:white;}
QPushButton{font-family:"微软雅黑";font-size:13px;}
QPushButton[action="true"]{border:1px solid rgb(12,147,237);border-radius:4px;color:rgb(12,147,237);background:white;padding:0 12px;}
QPushButton[action="true"]:hover{background:rgb(12,147,237);color:white;}
QPushButton[paging="true"]{border:1px solid rgb(221,221,221);border-radius:4px;color:rgb(80,80,80);background:white;padding:0 12px;}
QPushButton[paging="true"]:hover{border-color:rgb(12,147,237);color:rgb(12,147,237);}
QWidget#widget_captions{background:rgb(247,248,250);border-top:1px solid rgb(221,221,221);border-bottom:1px solid rgb(221,221,221);}
QScrollArea{border:0;background:white;}
PersonDepartmentListItemView,PersonManagerLeftSearchStaffItemView,PersonManagerStaffListItemView{background:white;}
PersonDepartmentListItemView:hover,PersonManagerLeftSearchStaffItemView:hover,PersonManagerStaffListItemView:hover{background:rgb(245,245,245);}
PersonManagerStaffListItemView{border-bottom:1px solid rgb(238,238,238);}
PersonDepartmentListItemView QLabel,PersonManagerLeftSearchStaffItemView QLabel,PersonManagerStaffListItemView QLabel{color:rgb(60,60,60);background:transparent;}
QScrollBar:vertical{width:4px;background:transparent;margin:0;}
QScrollBar::handle:vertical{background:rgb(181,181,181);border-radius:2px;min-height:30px;}
QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical{height:0;}
)";

// The role property is set to true so that the sheet's [action="true"] or [paging="true"] rules
// match this button.
QPushButton *makeButton(const QString &name, const QString &text, const char *role, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setProperty(role, true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedHeight(30);
    return b;
}

QLabel *caption(const QString &text, int width, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setProperty("caption", true);
    // A width of zero or less leaves the label's width free.
    if (width > 0)
        l->setFixedWidth(width);
    return l;
}

// Entries that checked::toInt rejects are skipped, and a value that is not a list gives an empty
// result.
QList<int> intsOf(const QVariant &v)
{
    QList<int> out;
    for (const QVariant &e : v.toList()) {
        int n = 0;
        if (checked::toInt(e, &n))
            out << n;
    }
    return out;
}

// An xlsx file is a zip archive; anything else (or nothing) is a failed write.
bool looksLikeXlsx(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // The file passes only if it is larger than 22 bytes and starts with the four-byte zip
    // local-file signature. A file that cannot be opened has already failed above.
    return f.size() > 22 && f.read(4) == QByteArray("PK\x03\x04", 4);
}

} // namespace

// qMax turns a negative company id into 0, which means ordinary mode.
PersonalMangerBuMenStaffWidget::PersonalMangerBuMenStaffWidget(QWidget *parent, int jointCompanyId)
    : QWidget(parent), m_jointCompany(qMax(0, jointCompanyId))
{
    buildForm();
    // The permission label and the add buttons stay hidden until updateRightView decides for a
    // department. The switch row starts hidden.
    m_noPermission->hide();
    m_addDeptButton->hide();
    m_addStaffButton->hide();
    m_switchRow->hide();

    // With ResizeToContents and no stretched last section, the single column takes the width of
    // its longest name.
    m_tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_tree->header()->setStretchLastSection(false);
    // Expanding and collapsing keep m_expandedIds up to date, and a click rebuilds the right
    // panel.
    connect(m_tree, &QTreeWidget::itemExpanded, this, &PersonalMangerBuMenStaffWidget::itemClickExpaned);
    connect(m_tree, &QTreeWidget::itemCollapsed, this, &PersonalMangerBuMenStaffWidget::itemClickCollapsed);
    connect(m_tree, &QTreeWidget::itemClicked, this, &PersonalMangerBuMenStaffWidget::updateRightView);

    connect(m_addDeptButton, &QPushButton::clicked, this, &PersonalMangerBuMenStaffWidget::addDepartment);
    connect(m_addStaffButton, &QPushButton::clicked, this, &PersonalMangerBuMenStaffWidget::addStaff);
    connect(m_search, &CustomLineEdit::valueChange, this, &PersonalMangerBuMenStaffWidget::download_searchData);
    connect(m_storeButton, &QPushButton::clicked, this, &PersonalMangerBuMenStaffWidget::changeToStoreStaff);
    // The export button runs importDeptData, which checks permission and the account password
    // before any export request.
    connect(m_exportButton, &QPushButton::clicked, this, &PersonalMangerBuMenStaffWidget::importDeptData);
    connect(m_editButton, &QPushButton::clicked, this, &PersonalMangerBuMenStaffWidget::showDeptDetail);
    connect(m_title, &OmitLabel::click, this, &PersonalMangerBuMenStaffWidget::showDeptDetail);
    connect(m_prevButton, &QPushButton::clicked, this, &PersonalMangerBuMenStaffWidget::previousPage);
    connect(m_nextButton, &QPushButton::clicked, this, &PersonalMangerBuMenStaffWidget::nextPage);

    // The edit button starts visible only for managers in ordinary mode; updateRightView then sets
    // it again for each department shown.
    m_editButton->setVisible(DataCenter::isManager && !m_jointCompany);
    // The joint-sale page has no export and no department detail.
    if (m_jointCompany)
        m_exportButton->hide();
    // The count request and the tree build run independently. If the count arrives after the root
    // exists, dealCompanyStaffCountData rewrites the root label; otherwise initCompanyName uses
    // the stored count.
    downloadCompanyStaffCount();
    initCompanyName();
}

PersonalMangerBuMenStaffWidget::~PersonalMangerBuMenStaffWidget()
{
    // An open dialog frame is closed so it does not stay up after the page is gone.
    if (m_dialog)
        m_dialog->closeWidget();
}

void PersonalMangerBuMenStaffWidget::buildForm()
{
    setObjectName(QStringLiteral("PersonalMangerBuMenStaffWidget"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QString::fromUtf8(kPageStyle));
    resize(1400, 831);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Left: search box over the tree or the search hits.
    auto *left = new QWidget(this);
    left->setObjectName(QStringLiteral("widget_left"));
    left->setAttribute(Qt::WA_StyledBackground);
    left->setFixedWidth(280);
    auto *leftLayout = new QVBoxLayout(left);
    m_leftLayout = leftLayout;
    leftLayout->setContentsMargins(12, 12, 1, 0);
    leftLayout->setSpacing(10);
    m_search = new CustomLineEdit(left);
    m_search->setObjectName(QStringLiteral("lineEdit_search"));
    m_search->setPlaceholderText(QStringLiteral("搜索员工、部门"));
    m_search->setFixedHeight(30);
    m_search->setContentsMargins(0, 0, 11, 0);
    leftLayout->addWidget(m_search);
    m_switchRow = new QWidget(left);
    m_switchRow->setObjectName(QStringLiteral("widget_switch"));
    auto *switchLayout = new QHBoxLayout(m_switchRow);
    switchLayout->setContentsMargins(0, 0, 0, 0);
    m_bumenButton = makeButton(QStringLiteral("pushButton_bumen"), QStringLiteral("部门架构"), "paging", m_switchRow);
    m_storeButton = makeButton(QStringLiteral("pushButton_store"), QStringLiteral("门店"), "paging", m_switchRow);
    switchLayout->addWidget(m_bumenButton);
    switchLayout->addWidget(m_storeButton);
    leftLayout->addWidget(m_switchRow);
    m_leftStack = new QStackedWidget(left);
    m_leftStack->setObjectName(QStringLiteral("stackedWidget_left"));
    m_tree = new QTreeWidget(m_leftStack);
    m_tree->setObjectName(QStringLiteral("treeWidget"));
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    m_tree->setIconSize(QSize(18, 18));
    m_leftStack->addWidget(m_tree);
    // The search page is added second, so it sits at index 1, which isSearchPageShown and the
    // search code rely on.
    auto *searchScroll = new QScrollArea(m_leftStack);
    searchScroll->setObjectName(QStringLiteral("scrollArea_search"));
    searchScroll->setWidgetResizable(true);
    m_searchPage = new QWidget(searchScroll);
    m_searchPage->setObjectName(QStringLiteral("page_search"));
    m_searchLayout = new QVBoxLayout(m_searchPage);
    m_searchLayout->setContentsMargins(0, 0, 0, 0);
    m_searchLayout->setSpacing(0);
    // The trailing stretch stays last; rows are inserted at count() - 1 so they stack at the top.
    m_searchLayout->addStretch();
    searchScroll->setWidget(m_searchPage);
    m_leftStack->addWidget(searchScroll);
    leftLayout->addWidget(m_leftStack);
    outer->addWidget(left);

    // Right: the selected department.
    auto *rightScroll = new QScrollArea(this);
    rightScroll->setWidgetResizable(true);
    auto *right = new QWidget(rightScroll);
    right->setObjectName(QStringLiteral("widget_right"));
    right->setAttribute(Qt::WA_StyledBackground);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(20, 15, 20, 20);
    rightLayout->setSpacing(12);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    m_title = new OmitLabel(right);
    m_title->setObjectName(QStringLiteral("label_title"));
    m_title->setCursor(Qt::PointingHandCursor);
    m_title->setMinimumHeight(30);
    titleRow->addWidget(m_title, 1);
    m_noPermission = new QLabel(QStringLiteral("您没有管理该部门的权限！"), right);
    m_noPermission->setObjectName(QStringLiteral("label_noPermission"));
    titleRow->addWidget(m_noPermission);
    m_editButton = makeButton(QStringLiteral("pushButton_edit"), QStringLiteral("编辑"), "action", right);
    m_addDeptButton = makeButton(QStringLiteral("pushButton_addDept"), QStringLiteral("添加子部门"), "action", right);
    m_addStaffButton = makeButton(QStringLiteral("pushButton_addStaff"), QStringLiteral("添加成员"), "action", right);
    m_exportButton = makeButton(QStringLiteral("pushButton_export"), QStringLiteral("导出Excel"), "action", right);
    for (QPushButton *b : {m_editButton, m_addDeptButton, m_addStaffButton, m_exportButton})
        titleRow->addWidget(b);
    m_panelButtons = titleRow;
    rightLayout->addLayout(titleRow);

    rightLayout->addWidget(caption(QStringLiteral("下级部门"), 0, right));
    m_deptList = new QWidget(right);
    m_deptList->setObjectName(QStringLiteral("widget_deptList"));
    m_deptLayout = new QVBoxLayout(m_deptList);
    m_deptLayout->setContentsMargins(0, 0, 0, 0);
    m_deptLayout->setSpacing(0);
    m_deptLayout->addStretch();
    // A fixed vertical policy, with the minimum height set later at 35 px per row, keeps the list
    // exactly as tall as its rows inside the scroll area.
    m_deptList->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    rightLayout->addWidget(m_deptList);

    rightLayout->addWidget(caption(QStringLiteral("部门员工"), 0, right));
    auto *captions = new QWidget(right);
    captions->setObjectName(QStringLiteral("widget_captions"));
    captions->setAttribute(Qt::WA_StyledBackground);
    captions->setFixedHeight(35);
    auto *capLayout = new QHBoxLayout(captions);
    capLayout->setContentsMargins(15, 0, 15, 0);
    capLayout->setSpacing(10);
    // Builds a caption with a HelpQuestionWidget for the given tip id, in a box of fixed width so
    // it lines up with the plain captions.
    auto withHelp = [captions](const QString &text, int width, int tipId) {
        auto *box = new QWidget(captions);
        box->setFixedWidth(width);
        auto *l = new QHBoxLayout(box);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(4);
        l->addWidget(caption(text, 0, box));
        auto *help = new HelpQuestionWidget(box);
        help->setObjectName(QStringLiteral("help_%1").arg(tipId));
        help->setTipId(tipId);
        l->addWidget(help);
        l->addStretch();
        return box;
    };
    capLayout->addWidget(caption(QStringLiteral("姓名"), 110, captions));
    capLayout->addWidget(caption(QStringLiteral("电话"), 110, captions));
    capLayout->addWidget(withHelp(QStringLiteral("城市"), 80, 101));
    capLayout->addWidget(caption(QStringLiteral("主部门"), 150, captions));
    capLayout->addWidget(withHelp(QStringLiteral("职位"), 110, 102));
    capLayout->addWidget(withHelp(QStringLiteral("状态"), 80, 104));
    capLayout->addStretch();
    // Captions and rows read as one table.
    auto *staffBlock = new QVBoxLayout;
    staffBlock->setSpacing(0);
    staffBlock->addWidget(captions);
    rightLayout->addLayout(staffBlock);

    m_staffList = new QWidget(right);
    m_staffList->setObjectName(QStringLiteral("widget_staffList"));
    m_staffLayout = new QVBoxLayout(m_staffList);
    m_staffLayout->setContentsMargins(0, 0, 0, 0);
    m_staffLayout->setSpacing(0);
    m_staffLayout->addStretch();
    m_staffList->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    staffBlock->addWidget(m_staffList);

    auto *pageRow = new QHBoxLayout;
    pageRow->setSpacing(10);
    m_pageLabel = new QLabel(right);
    m_pageLabel->setObjectName(QStringLiteral("label_page"));
    pageRow->addWidget(m_pageLabel);
    pageRow->addStretch();
    m_prevButton = makeButton(QStringLiteral("pushButton_prev"), QStringLiteral("上一页"), "paging", right);
    m_nextButton = makeButton(QStringLiteral("pushButton_next"), QStringLiteral("下一页"), "paging", right);
    pageRow->addWidget(m_prevButton);
    pageRow->addWidget(m_nextButton);
    rightLayout->addLayout(pageRow);
    rightLayout->addStretch();
    rightScroll->setWidget(right);
    outer->addWidget(rightScroll, 1);
}

bool PersonalMangerBuMenStaffWidget::isSearchPageShown() const
{
    // Index 1 is the search scroll area added second in buildForm.
    return m_leftStack->currentIndex() == 1;
}

QString PersonalMangerBuMenStaffWidget::companyName() const
{
    // Each query builds a temporary UserMessage_DataSqlTable, so the page keeps no copy of the
    // user's data.
    UserMessage_DataSqlTable user(nullptr);
    return user.companyName();
}

bool PersonalMangerBuMenStaffWidget::mayManage(int deptId) const
{
    UserMessage_DataSqlTable user(nullptr);
    return user.mayManageDepartment(deptId);
}

// Managers may always export. With a staff department loaded, the rule for that department
// decides; with none, the whole-company permission decides.
bool PersonalMangerBuMenStaffWidget::mayExport() const
{
    UserMessage_DataSqlTable user(nullptr);
    if (user.isManager())
        return true;
    if (m_staffDeptId > 0)
        return user.mayManageDepartment(m_staffDeptId);
    return user.permission(1).isWholeCompany();
}

// Walks up from the item to the first binding with a positive companyid. The root carries
// m_jointCompany, so in ordinary mode the walk ends with 0. For example, a partner department
// under a company item with companyid 7 gives 7. A null item gives m_jointCompany.
int PersonalMangerBuMenStaffWidget::companyOf(QTreeWidgetItem *item) const
{
    for (QTreeWidgetItem *it = item; it; it = it->parent()) {
        const int c = m_bindings.value(it).data.companyid;
        if (c > 0)
            return c;
    }
    return m_jointCompany;
}

// Returns the first selected item, or null when nothing is selected.
QTreeWidgetItem *PersonalMangerBuMenStaffWidget::selectedItem() const
{
    const QList<QTreeWidgetItem *> selected = m_tree->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

// Search hits name their company when the server says so; otherwise the
// company of a department of the hit already in the tree, else our own.
int PersonalMangerBuMenStaffWidget::hitCompany(const QVariantMap &hit) const
{
    // A department hit (type 1) tries its own id and then its super_ids; other hits try
    // suozai_bumens. The first id found in the tree decides. For example, department hit 12 that
    // is not loaded, with super_ids [4] loaded under partner company 7, gives 7.
    const int named = checked::intOr(hit.value(QStringLiteral("companyid")), 0);
    if (named > 0)
        return named;
    QList<int> depts = intsOf(hit.value(QStringLiteral("suozai_bumens")));
    if (checked::intOr(hit.value(QStringLiteral("type")), 0) == 1)
        depts = QList<int>{checked::intOr(hit.value(QStringLiteral("id")), 0)} +
                intsOf(hit.value(QStringLiteral("super_ids")));
    for (int d : depts) {
        if (QTreeWidgetItem *item = d > 0 ? itemOf(d) : nullptr)
            return companyOf(item);
    }
    return m_jointCompany;
}

// Scans every binding for the department id; -1 finds the root. Returns null when that department
// is not in the tree at the moment.
QTreeWidgetItem *PersonalMangerBuMenStaffWidget::itemOf(int deptId) const
{
    for (auto it = m_bindings.cbegin(); it != m_bindings.cend(); ++it) {
        if (it.value().data.deptId == deptId)
            return it.key();
    }
    return nullptr;
}

// Keeps one dialog at a time: any earlier frame is closed before the new one opens. The frame is
// returned so callers can guard it with a QPointer.
CommonAddWidget *PersonalMangerBuMenStaffWidget::openFrame(const QString &title, int w, int h, QWidget *content)
{
    if (m_dialog)
        m_dialog->closeWidget();
    auto *frame = new CommonAddWidget(this, QStringLiteral("main"), true);
    m_dialog = frame;
    frame->resizeContent(w, h);
    frame->setTitleAndShade(title, nullptr, QColor(0, 0, 0, 30), 1, true);
    frame->setContentWidget(0, content);
    frame->show();
    return frame;
}

// --- company and tree ------------------------------------------------------

void PersonalMangerBuMenStaffWidget::downloadCompanyStaffCount()
{
    PageRequest::create(this, &PersonalMangerBuMenStaffWidget::dealCompanyStaffCountData)
        ->request(Base_URL::omp_emp_accountCount(), QVariantMap(), NetRequestObjecet::Post, NetRequestObjecet::Form,
                  true);
}

void PersonalMangerBuMenStaffWidget::dealCompanyStaffCountData(QJsonValue value)
{
    // The count is stored even before the tree exists; the root's label and memberCount are
    // updated only when a root is present.
    m_companyStaffCount = int(checked::count(value.toObject().value(QStringLiteral("count"))));
    if (m_rootItem) {
        m_rootItem->setText(0, QStringLiteral("%1(%2)").arg(companyName()).arg(m_companyStaffCount));
        m_bindings[m_rootItem].data.memberCount = m_companyStaffCount;
    }
}

// Resets everything: the page goes back to 1, all bindings and level bookkeeping are dropped, the
// tree is cleared and the tree page is shown. A new root is then built from the company name and
// current count, and level -1 is requested. m_expandedIds and m_selectedId are left alone, so the
// rebuilt tree can restore them.
void PersonalMangerBuMenStaffWidget::initCompanyName()
{
    m_pageIndex = 1;
    m_bindings.clear();
    m_levelSerial.clear();
    m_levelAsked.clear();
    m_rootItem = nullptr;
    m_tree->clear();
    m_leftStack->setCurrentIndex(0);
    const QString name = companyName();
    m_rootItem = new QTreeWidgetItem(m_tree);
    m_rootItem->setText(0, QStringLiteral("%1(%2)").arg(name).arg(m_companyStaffCount));
    m_rootItem->setIcon(0, QIcon(QStringLiteral("://res/icon_company_blue.png")));
    m_rootItem->setExpanded(true);
    DepartmentDataList_Model::ItemBindData root = DepartmentDataList_Model::companyRoot(name, m_companyStaffCount);
    root.item = m_rootItem;
    // The root's companyid is the joint company (0 in ordinary mode), the value companyOf stops
    // at.
    root.data.companyid = m_jointCompany;
    m_bindings.insert(m_rootItem, root);
    // -1 is the root's department id, so this asks for the top level.
    downloadSonItemData(-1);
}

void PersonalMangerBuMenStaffWidget::downloadSonItemData(int id)
{
    // Only departments that are in the tree right now are asked for.
    if (!itemOf(id))
        return;
    // The reply is keyed by the department id, never by the item: a refresh
    // may delete the item before the reply arrives.
    const int serial = ++m_serial;
    // A newer request for the same id replaces its serial, so only the latest reply is applied.
    // For example, if level 5 is asked with serials 8 and then 9, the reply carrying 8 finds 9 and
    // is dropped.
    m_levelSerial.insert(id, serial);
    // updateRightView reads m_levelAsked so it does not ask again for a level that was already
    // requested.
    m_levelAsked.insert(id);
    auto *request = new NetRequestObjecet(this);
    // The request deletes itself once it finishes, whether it succeeded or not.
    connect(request, &NetRequestObjecet::loadFinish, request, &QObject::deleteLater);
    connect(request, &NetRequestObjecet::loadSuccess, this, [this, id, serial](QJsonValue value) {
        if (m_levelSerial.value(id) != serial)
            return;
        m_levelSerial.remove(id);
        // The item is looked up again by id, because a rebuild may have replaced it while the
        // request was out.
        if (QTreeWidgetItem *item = itemOf(id))
            dealSonDepartmentMessage(value, item);
    });
    if (m_jointCompany) {
        // Joint mode sends the company found from the item, so a partner's level is asked from
        // that partner company.
        request->request(Base_URL::lmai_dept_get_sub_depts(),
                         QVariantMap{{QStringLiteral("companyId"), QString::number(companyOf(itemOf(id)))},
                                     {QStringLiteral("deptId"), QString::number(id)}},
                         NetRequestObjecet::Get, NetRequestObjecet::Form, true);
        return;
    }
    request->request(Base_URL::omp_dept_get_sub_depts(), QVariantMap{{QStringLiteral("deptId"), QString::number(id)}},
                     NetRequestObjecet::Get, NetRequestObjecet::Form, true);
}

void PersonalMangerBuMenStaffWidget::removeChildItems(QTreeWidgetItem *item)
{
    // takeChildren detaches the children first. The recursion removes the grandchildren's bindings
    // before each child is deleted, so no deleted item stays as a key in m_bindings.
    const QList<QTreeWidgetItem *> children = item->takeChildren();
    for (QTreeWidgetItem *child : children) {
        removeChildItems(child);
        m_bindings.remove(child);
        delete child;
    }
}

void PersonalMangerBuMenStaffWidget::dealSonDepartmentMessage(QJsonValue value, QTreeWidgetItem *item)
{
    // A reply for an item that is no longer bound is ignored.
    if (!item || !m_bindings.contains(item))
        return;
    const QList<DepartmentDataList_Model::ListData> sons = DepartmentDataList_Model::listFromJson(value);
    DepartmentDataList_Model::ItemBindData &binding = m_bindings[item];
    binding.sons = sons;
    // ownId and ownPath are copied now, because the loop below inserts into m_bindings while they
    // are still in use.
    const int ownId = binding.data.deptId;
    const QStringList ownPath = binding.idPath;

    // Expanding re-enters itemClickExpaned; the children are rebuilt here anyway.
    const QSignalBlocker blocker(m_tree);
    removeChildItems(item);
    // Expansion comes from m_expandedIds rather than the item's previous state, so rebuilt levels
    // match the remembered set.
    item->setExpanded(m_expandedIds.contains(ownId));
    if (ownId == m_selectedId) {
        m_tree->clearSelection();
        item->setSelected(true);
        m_tree->setCurrentItem(item);
    }

    // Repaints are off while the children are built, and they are added in one addChildren call.
    item->treeWidget()->setUpdatesEnabled(false);
    QList<int> toLoad;
    bool selectChild = false;
    QList<QTreeWidgetItem *> created;
    for (const DepartmentDataList_Model::ListData &d : sons) {
        auto *child = new QTreeWidgetItem;
        child->setText(0, QStringLiteral("%1(%2)").arg(d.name).arg(d.memberCount));
        // A joint sale's partner companies (ids below -1) show as companies.
        child->setIcon(0, QIcon(d.deptId < -1 ? QStringLiteral("://res/icon_company_blue.png")
                                              : QStringLiteral("://res/jiagou_file.png")));
        // ShowIndicator gives the item an expand arrow before it has children, so opening it
        // reaches itemClickExpaned, which loads the level.
        if (d.hasSubDept)
            child->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        created << child;
        DepartmentDataList_Model::ItemBindData b;
        b.item = child;
        b.data = d;
        // The path is the parent's path plus this id; for example, a parent path ["-1","3"] and id
        // 8 give ["-1","3","8"].
        b.idPath = ownPath;
        b.idPath << QString::number(d.deptId);
        m_bindings.insert(child, b);
    }
    item->addChildren(created);
    // Expansion and selection are set only after addChildren, since both need the items to be in
    // the tree.
    for (int i = 0; i < sons.size(); ++i) {
        const DepartmentDataList_Model::ListData &d = sons.at(i);
        QTreeWidgetItem *child = created.at(i);
        const bool expanded = m_expandedIds.contains(d.deptId);
        child->setExpanded(expanded);
        if (d.deptId == m_selectedId) {
            m_tree->clearSelection();
            child->setSelected(true);
            m_tree->setCurrentItem(child);
            selectChild = true;
        }
        // Expanded children with sub-departments are queued and loaded after repaints are back on.
        // Each reply repeats this step, so a saved expansion set reopens the tree one level at a
        // time.
        if (expanded && d.hasSubDept)
            toLoad << d.deptId;
    }
    item->treeWidget()->setUpdatesEnabled(true);
    for (int id : toLoad)
        downloadSonItemData(id);
    // The panel is refreshed only when the remembered selection was restored at this level.
    if (selectChild || ownId == m_selectedId)
        updateRightView();
}

void PersonalMangerBuMenStaffWidget::itemClickExpaned(QTreeWidgetItem *item)
{
    if (!m_bindings.contains(item))
        return;
    const DepartmentDataList_Model::ItemBindData b = m_bindings.value(item);
    // The id is recorded so later rebuilds expand this item again.
    if (!m_expandedIds.contains(b.data.deptId))
        m_expandedIds << b.data.deptId;
    // An item opened before its own level arrived loads that level first.
    if (item->childCount() == 0 && b.data.hasSubDept) {
        downloadSonItemData(b.data.deptId);
        return;
    }
    // Otherwise the next level is loaded ahead: each child with sub-departments has its own level
    // requested, so its arrow opens already filled.
    for (const DepartmentDataList_Model::ListData &d : b.sons) {
        if (d.hasSubDept)
            downloadSonItemData(d.deptId);
    }
}

void PersonalMangerBuMenStaffWidget::itemClickCollapsed(QTreeWidgetItem *item)
{
    if (!m_bindings.contains(item))
        return;
    // removeAll drops every copy of the id, so a later rebuild leaves the item closed.
    m_expandedIds.removeAll(m_bindings.value(item).data.deptId);
}

void PersonalMangerBuMenStaffWidget::bumenClick(DepartmentDataList_Model::ItemBindData before_model,
                                                DepartmentDataList_Model::ListData now_model)
{
    // Called from a right-panel sub-department row. It finds the child of the shown department
    // with the clicked id, selects it, expands the parent if needed and redraws the panel. If
    // either item is missing, nothing happens.
    QTreeWidgetItem *parent = itemOf(before_model.data.deptId);
    if (!parent)
        return;
    QTreeWidgetItem *target = nullptr;
    for (int i = 0; i < parent->childCount(); ++i) {
        if (m_bindings.value(parent->child(i)).data.deptId == now_model.deptId)
            target = parent->child(i);
    }
    if (!target)
        return;
    m_tree->clearSelection();
    target->setSelected(true);
    m_tree->setCurrentItem(target);
    if (!parent->isExpanded())
        parent->setExpanded(true);
    updateRightView();
}

// --- right-hand panel ----------------------------------------------------

void PersonalMangerBuMenStaffWidget::updateRightView()
{
    // With no usable selection the method returns here, and m_selectedId is left at -1.
    m_selectedId = -1;
    const QList<QTreeWidgetItem *> selected = m_tree->selectedItems();
    if (selected.isEmpty() || !m_bindings.contains(selected.first()))
        return;
    // Old rows go through deleteLater because this method can run from a row's own click handler,
    // by way of bumenClick.
    for (PersonDepartmentListItemView *row : qAsConst(m_deptRows))
        row->deleteLater();
    m_deptRows.clear();
    const DepartmentDataList_Model::ItemBindData binding = m_bindings.value(selected.first());
    m_selectedId = binding.data.deptId;
    m_title->setText(binding.data.name);
    for (PersonManagerStaffListItemView *row : qAsConst(m_staffRows))
        row->deleteLater();
    m_staffRows.clear();

    m_deptList->setUpdatesEnabled(false);
    for (const DepartmentDataList_Model::ListData &d : binding.sons) {
        auto *row = new PersonDepartmentListItemView(m_deptList);
        row->setText(QStringLiteral("%1(%2)").arg(d.name).arg(d.memberCount));
        m_deptLayout->insertWidget(m_deptLayout->count() - 1, row);
        m_deptRows << row;
        // binding and d are captured by value, so the row keeps working after a rebuild;
        // bumenClick looks the items up again by id.
        connect(row, &PersonDepartmentListItemView::clickItem, this, [this, binding, d] { bumenClick(binding, d); });
    }
    m_deptList->setMinimumHeight(m_deptRows.size() * 35);
    m_deptList->setUpdatesEnabled(true);

    // A partner company's departments are only looked at from here.
    const int company = companyOf(binding.item);
    // A partner department is never manageable here. Managers may still open its staff rows
    // through m_rowsOpen, while other users get the warning on click.
    const bool partner = m_jointCompany && company != m_jointCompany;
    const bool may = !partner && mayManage(binding.data.deptId);
    m_rowsOpen = may || (partner && DataCenter::isManager);
    m_noPermission->setVisible(!may);
    m_title->setEnabled(may);
    m_editButton->setVisible(may);
    m_addDeptButton->setVisible(may);
    m_addStaffButton->setVisible(may);
    // The edit button stays hidden for the root and for every department in joint mode.
    if (binding.data.deptId == -1 || m_jointCompany)
        m_editButton->hide();
    emit panelShown(company, binding.data.deptId, may);

    // A department shown before its own level was asked for (never opened)
    // learns its sub-departments now; the reply shows them.
    if (binding.data.hasSubDept && binding.sons.isEmpty() && !m_levelAsked.contains(binding.data.deptId))
        downloadSonItemData(binding.data.deptId);
    // The page index resets only when the department changes; paging keeps the department and
    // moves the page.
    if (binding.data.deptId != m_staffDeptId)
        m_pageIndex = 1;
    m_staffCompanyId = company;
    loadStaff(binding.data.deptId);
    // This closes the overlay opened by a department search hit once the panel for that department
    // is shown.
    if (m_busyOverlay)
        WaitingOverlay::close(m_busyOverlay);
}

void PersonalMangerBuMenStaffWidget::loadStaff(int deptId)
{
    m_staffDeptId = deptId;
    // Each load gets a new serial, so dealStaffData can tell the latest request from older ones.
    const int serial = ++m_staffSerial;
    NetRequestObjecet *request = PageRequest::create(
        static_cast<QObject *>(this), PageRequest::light(m_staffList, QStringLiteral("获取部门员工...")));
    connect(request, &NetRequestObjecet::loadSuccess, this,
            [this, deptId, serial](QJsonValue value) { dealStaffData(deptId, serial, value); });
    if (m_jointCompany) {
        // The joint endpoint also needs the company id that updateRightView stored.
        request->request(Base_URL::omp_emp_redovov_dept_staff(),
                         QVariantMap{{QStringLiteral("companyId"), QString::number(m_staffCompanyId)},
                                     {QStringLiteral("deptId"), QString::number(deptId)},
                                     {QStringLiteral("pageindex"), m_pageIndex},
                                     {QStringLiteral("pagesize"), m_pageSize}},
                         NetRequestObjecet::Get, NetRequestObjecet::Form, true);
        return;
    }
    request->request(Base_URL::omp_emp_dept_staff(),
                     QVariantMap{{QStringLiteral("deptId"), QString::number(deptId)},
                                 {QStringLiteral("pageindex"), m_pageIndex},
                                 {QStringLiteral("pagesize"), m_pageSize}},
                     NetRequestObjecet::Get, NetRequestObjecet::Form, true);
}

void PersonalMangerBuMenStaffWidget::dealStaffData(int deptId, int serial, const QJsonValue &value)
{
    // A reply is dropped if it is for another department, or is an older request for the same one,
    // such as an earlier page.
    if (deptId != m_staffDeptId || serial != m_staffSerial)
        return;
    int total = 0;
    const QList<StaffDataList_Model::ItemData> rows = StaffDataList_Model::listFromJson(value, &total);
    // Rounds up: a total of 45 with a page size of 20 gives 2 + 1 = 3 pages, and a total of 0
    // gives 0 pages.
    m_pageCount = total / m_pageSize + (total % m_pageSize ? 1 : 0);
    m_pageLabel->setText(
        QStringLiteral("当前第%1页，共%2页 部门员工总数：%3人").arg(m_pageIndex).arg(m_pageCount).arg(total));
    for (PersonManagerStaffListItemView *row : qAsConst(m_staffRows))
        row->deleteLater();
    m_staffRows.clear();
    m_staffData = rows;
    for (const StaffDataList_Model::ItemData &d : rows) {
        auto *row = new PersonManagerStaffListItemView(m_staffList);
        row->setData(d.name, d.phone, d.cityname, d.storename, d.isboss, d.job, d.apply, d.statusname);
        m_staffLayout->insertWidget(m_staffLayout->count() - 1, row);
        m_staffRows << row;
        // Each row uses its own company id when it is positive, and otherwise the panel's company.
        const int company = d.companyid > 0 ? d.companyid : m_staffCompanyId;
        connect(row, &PersonManagerStaffListItemView::clickItem, this, [this, d, company] {
            // m_rowsOpen is read at click time, so it reflects the panel shown at that moment.
            // Application rows do nothing, even with permission.
            if (!m_rowsOpen) {
                AlertWidget::warn(QStringLiteral("您没有管理该部门员工的权限，不能继续查看!"));
                return;
            }
            if (d.apply)
                return;
            if (m_jointCompany)
                emit companyStaffDetail(company, d.staffid, d.name);
            else
                emit staffDetail(d.staffid, d.userid, d.name);
        });
    }
    m_staffList->setMinimumHeight(int(m_staffRows.size()) * 35);
}

void PersonalMangerBuMenStaffWidget::nextPage()
{
    // The next page is allowed only up to m_pageCount; when there are 0 pages, this always warns.
    if (m_pageIndex + 1 <= m_pageCount) {
        ++m_pageIndex;
        updateRightView();
    } else {
        AlertWidget::warn(QStringLiteral("当前已是本部门员工列表最后一页！"));
    }
}

void PersonalMangerBuMenStaffWidget::previousPage()
{
    // Page 1 is the floor, so the index never goes below 1.
    if (m_pageIndex == 1) {
        AlertWidget::warn(QStringLiteral("当前已是本部门员工列表第一页，无法向前翻页了！"));
        return;
    }
    --m_pageIndex;
    updateRightView();
}

// --- search --------------------------------------------------------------

void PersonalMangerBuMenStaffWidget::download_searchData()
{
    const QString key = NetRequestObjecet::removeBlank(m_search->text());
    // The cleaned key is stored so that only the reply for the latest key is shown. An empty key
    // goes back to the tree without sending a request.
    m_searchKey = key;
    if (key.isEmpty()) {
        m_leftStack->setCurrentIndex(0);
        return;
    }
    // Typed text is percent-encoded here: a bare "+" would reach the
    // server as a space, "&" and "=" would split the query.
    const QString url =
        QStringLiteral("%1?appid=1&key=%2")
            .arg(Base_URL::omp_emp_dept_staff_search(), QString::fromLatin1(QUrl::toPercentEncoding(key)));
    auto *request = PageRequest::create(this);
    connect(request, &NetRequestObjecet::loadSuccess, this, [this, key](QJsonValue value) {
        // A reply for a key that has since changed is ignored.
        if (key != m_searchKey)
            return;
        dealSearchData(value);
    });
    request->request(url, QVariant(), NetRequestObjecet::Get, NetRequestObjecet::Form, true);
}

void PersonalMangerBuMenStaffWidget::clearSearchRows()
{
    for (PersonManagerLeftSearchStaffItemView *row : qAsConst(m_searchRows))
        row->deleteLater();
    m_searchRows.clear();
}

void PersonalMangerBuMenStaffWidget::dealSearchData(QJsonValue value)
{
    // A reply that arrives while an input method is still composing text is ignored.
    if (!m_search->compositionText().isEmpty())
        return;
    QList<QVariantMap> hits;
    for (const QJsonValue &v : value.toArray()) {
        if (v.isObject())
            hits << v.toObject().toVariantMap();
    }
    // If there are no hits, or the box was emptied in the meantime, the tree page is shown
    // instead.
    if (hits.isEmpty() || m_search->text().isEmpty()) {
        m_leftStack->setCurrentIndex(0);
        return;
    }
    m_leftStack->setCurrentIndex(1);
    clearSearchRows();
    for (const QVariantMap &hit : hits) {
        auto *row = new PersonManagerLeftSearchStaffItemView(m_searchPage);
        const int type = checked::intOr(hit.value(QStringLiteral("type")), 0);
        // Type 1 is labelled as a department and anything else as staff; names are cut to 100
        // characters.
        row->setText(QStringLiteral("【%1】%2")
                         .arg(type == 1 ? QStringLiteral("部门") : QStringLiteral("员工"),
                              hit.value(QStringLiteral("name")).toString().left(100)));
        m_searchLayout->insertWidget(m_searchLayout->count() - 1, row);
        m_searchRows << row;
        connect(row, &PersonManagerLeftSearchStaffItemView::clickItem, this, [this, hit] { searchHitClicked(hit); });
    }
}

void PersonalMangerBuMenStaffWidget::searchHitClicked(const QVariantMap &hit)
{
    const int id = checked::intOr(hit.value(QStringLiteral("id")), 0);
    if (checked::intOr(hit.value(QStringLiteral("type")), 0) == 1) {
        // For a department hit, the expansion set is replaced by the root, the partner company
        // item in joint mode, and the hit's ancestors. The hit becomes the remembered selection
        // and the tree reloads from the root. Each level reply opens the next ancestor, and the
        // level that holds the hit selects it, shows the panel and closes the overlay. The hit's
        // own id is left out, so it is selected but not expanded.
        m_expandedIds = {-1};
        // A partner's department lies below its company's item (-companyid).
        const int company = m_jointCompany ? hitCompany(hit) : 0;
        // A partner's company item has the negative company id as its department id.
        if (company > 0 && company != m_jointCompany)
            m_expandedIds << -company;
        for (int sup : intsOf(hit.value(QStringLiteral("super_ids")))) {
            if (!m_expandedIds.contains(sup) && sup != id)
                m_expandedIds << sup;
        }
        m_selectedId = id;
        if (m_busyOverlay)
            WaitingOverlay::close(m_busyOverlay);
        // Any earlier overlay is closed first, so only one is up at a time.
        m_busyOverlay = WaitingOverlay::show(this, true);
        m_leftStack->setCurrentIndex(0);
        downloadSonItemData(-1);
        return;
    }
    // Staff hit: a partner company's staff can be opened only by managers.
    UserMessage_DataSqlTable user(nullptr);
    const int company = m_jointCompany ? hitCompany(hit) : 0;
    if (company > 0 && company != m_jointCompany) {
        if (user.isManager())
            emit companyStaffDetail(company, id, hit.value(QStringLiteral("name")).toString());
        else
            AlertWidget::warn(QStringLiteral("您没有管理该部门员工的权限，不能继续查看!"));
        return;
    }
    // Own-company staff can be opened by managers, or by users who may manage any department
    // listed in the hit's suozai_bumens.
    if (user.isManager() || user.mayManageAnyDepartment(intsOf(hit.value(QStringLiteral("suozai_bumens"))))) {
        if (m_jointCompany) {
            emit companyStaffDetail(m_jointCompany, id, hit.value(QStringLiteral("name")).toString());
            return;
        }
        emit staffDetail(id, checked::intOr(hit.value(QStringLiteral("userid")), 0), hit.value(QStringLiteral("name")).toString());
    } else {
        AlertWidget::warn(QStringLiteral("您没有管理该部门员工的权限，不能继续查看!"));
    }
}

// --- department actions -------------------------------------------------

void PersonalMangerBuMenStaffWidget::setChooseDeptId(int id)
{
    // The id is only remembered; it takes effect at the next rebuild or level reply.
    m_selectedId = id;
}

void PersonalMangerBuMenStaffWidget::refreshContent()
{
    downloadCompanyStaffCount();
    // The selection is kept across the rebuild, so the new tree selects the same department again.
    const int selected = m_selectedId;
    initCompanyName();
    m_selectedId = selected;
}

void PersonalMangerBuMenStaffWidget::refreshItemId(int id)
{
    // The id becomes the remembered selection. The root rebuilds the whole tree; any other item
    // reloads its parent's level, which rebuilds it and its siblings. An id that is not in the
    // tree only sets the selection.
    m_selectedId = id;
    QTreeWidgetItem *item = itemOf(id);
    if (!item)
        return;
    if (item == m_rootItem) {
        initCompanyName();
        return;
    }
    if (QTreeWidgetItem *parent = item->parent())
        downloadSonItemData(m_bindings.value(parent).data.deptId);
}

void PersonalMangerBuMenStaffWidget::showDeptDetail()
{
    // Works only while the no-permission label is hidden; the root and unbound items are ignored.
    if (!m_noPermission->isHidden())
        return;
    const QList<QTreeWidgetItem *> selected = m_tree->selectedItems();
    if (selected.isEmpty() || selected.first() == m_rootItem || !m_bindings.contains(selected.first()))
        return;
    emit deptDetail(m_bindings.value(selected.first()).data.deptId);
}

void PersonalMangerBuMenStaffWidget::addDepartment()
{
    const QList<QTreeWidgetItem *> selected = m_tree->selectedItems();
    if (selected.isEmpty() || !m_bindings.contains(selected.first()))
        return;
    const DepartmentDataList_Model::ListData d = m_bindings.value(selected.first()).data;
    // The form is created without a parent and handed to openFrame as the frame's content.
    auto *form = new PersonManagerAddDepartmentWidget(nullptr);
    form->setParentDept(d.deptId, d.name);
    CommonAddWidget *frame = openFrame(QStringLiteral("添加部门"), 450, 350, form);
    // The QPointer guard covers the case where the frame is closed and gone before the success
    // signal arrives.
    QPointer<CommonAddWidget> guard(frame);
    connect(form, &PersonManagerAddDepartmentWidget::addSuccess, this, [this, guard](int id) {
        if (guard)
            guard->closeWidget();
        AlertFlashWidget::success(QStringLiteral("添加新部门成功！"), 1750);
        refreshItemId(id);
    });
}

void PersonalMangerBuMenStaffWidget::addStaff()
{
    const QList<QTreeWidgetItem *> selected = m_tree->selectedItems();
    if (selected.isEmpty() || !m_bindings.contains(selected.first()))
        return;
    auto *form = new PersonManagerAddStaffWidget(nullptr);
    // When the root is selected, the form gets no preset department.
    if (selected.first() != m_rootItem) {
        const DepartmentDataList_Model::ListData d = m_bindings.value(selected.first()).data;
        form->setChooseDept({{QStringLiteral("dept_id"), d.deptId}, {QStringLiteral("dept_name"), d.name}});
    }
    CommonAddWidget *frame = openFrame(QStringLiteral("添加员工"), 550, 535, form);
    QPointer<CommonAddWidget> guard(frame);
    // The form's own close request closes the frame.
    connect(form, &PersonManagerAddStaffWidget::closeAddWidget, frame, &CommonAddWidget::closeWidget);
    connect(form, &PersonManagerAddStaffWidget::addsuccess, this, [this, guard](int deptId) {
        if (guard)
            guard->closeWidget();
        AlertFlashWidget::success(QStringLiteral("添加新员工成功！"), 1800);
        // The company count is refetched, since a member was just added.
        downloadCompanyStaffCount();
        refreshItemId(deptId);
    });
}

// --- export --------------------------------------------------------------

void PersonalMangerBuMenStaffWidget::importDeptData()
{
    // The export carries every listed person's personal data: only for
    // departments the user may manage.
    if (!mayExport()) {
        AlertWidget::warn(QStringLiteral("您没有导出该部门员工的权限！"));
        return;
    }
    auto *check = new AcountPasswordCheckWidget(nullptr);
    CommonAddWidget *frame = openFrame(QStringLiteral("导出组织架构数据"), 400, 300, check);
    QPointer<CommonAddWidget> guard(frame);
    // The export request starts only after the account password check succeeds, and after the
    // check's frame has been closed.
    connect(check, &AcountPasswordCheckWidget::checkSuccess, this, [this, guard] {
        if (guard)
            guard->closeWidget();
        downloadImportData();
    });
}

void PersonalMangerBuMenStaffWidget::downloadImportData()
{
    QVariantMap params;
    // When no staff department is loaded, the export is requested without a deptid parameter.
    if (m_staffDeptId > 0)
        params.insert(QStringLiteral("deptid"), QString::number(m_staffDeptId));
    PageRequest::create(this, &PersonalMangerBuMenStaffWidget::dealImportData, PageRequest::dark(this))
        ->request(Base_URL::omp_dept_DepartmentExport(), params, NetRequestObjecet::Get, NetRequestObjecet::Form, true);
}

QString PersonalMangerBuMenStaffWidget::chooseExportFile(const QString &proposal)
{
    return QFileDialog::getSaveFileName(this, QStringLiteral("选择存储位置"), proposal,
                                        QStringLiteral("Microsoft Office Excel (*.xlsx)"));
}

void PersonalMangerBuMenStaffWidget::dealImportData(QJsonValue value)
{
    // A reply that is not an array, or an empty array, ends here with a warning.
    const QJsonArray items = value.toArray();
    if (items.isEmpty()) {
        AlertWidget::warn(QStringLiteral("没有可供导出的数据！"));
        return;
    }
    // titles and keys are parallel lists: column c takes title c and JSON key c, so both must keep
    // the same length and order.
    static const QStringList titles{
        QStringLiteral("员工UserID"), QStringLiteral("姓名"),     QStringLiteral("手机号"), QStringLiteral("证件号码"),
        QStringLiteral("性别"),       QStringLiteral("出生日期"), QStringLiteral("主部门"), QStringLiteral("其他部门"),
        QStringLiteral("职位"),       QStringLiteral("级别"),     QStringLiteral("工号"),   QStringLiteral("城市"),
        QStringLiteral("邮箱"),       QStringLiteral("入职时间"), QStringLiteral("司龄"),   QStringLiteral("推荐人"),
        QStringLiteral("激活状态")};
    static const QStringList keys{QStringLiteral("userID"),
                                  QStringLiteral("name"),
                                  QStringLiteral("phone"),
                                  QStringLiteral("certNo"),
                                  QStringLiteral("sex"),
                                  QStringLiteral("birthTime"),
                                  QStringLiteral("mainDepartment"),
                                  QStringLiteral("otherDepartment"),
                                  QStringLiteral("position"),
                                  QStringLiteral("level"),
                                  QStringLiteral("jobNumber"),
                                  QStringLiteral("city"),
                                  QStringLiteral("email"),
                                  QStringLiteral("entryDate"),
                                  QStringLiteral("siLing"),
                                  QStringLiteral("recommender"),
                                  QStringLiteral("activeState")};
    QStringList columns;
    // Generated column names, spelling included, are the keys of every row map, the header row
    // among them.
    for (int c = 0; c < keys.size(); ++c)
        columns << QStringLiteral("colunm_%1").arg(c);
    QList<QVariantMap> rows;
    rows.reserve(items.size() + 1);
    QVariantMap head;
    for (int c = 0; c < keys.size(); ++c)
        head.insert(columns.at(c), titles.at(c));
    // The first row holds the column titles.
    rows << head;
    for (const QJsonValue &v : items) {
        const QJsonObject o = v.toObject();
        QVariantMap row;
        for (int c = 0; c < keys.size(); ++c) {
            const QJsonValue cell = o.value(keys.at(c));
            // Numbers are written with up to 15 significant digits, so 13800000000 stays
            // "13800000000". Values that are neither numbers nor strings give empty cells.
            row.insert(columns.at(c), cell.isDouble() ? QString::number(cell.toDouble(), 'g', 15) : cell.toString());
        }
        rows << row;
    }

    const QStringList desktops = QStandardPaths::standardLocations(QStandardPaths::DesktopLocation);
    // The dialog starts in the first desktop folder, or in C:/ when none is known.
    const QString folder = desktops.isEmpty() ? QStringLiteral("C:/") : desktops.first();
    const QString fileName = chooseExportFile(folder + QStringLiteral("/通讯录(%1).xlsx").arg(m_title->fullText()));
    if (fileName.isEmpty())
        return;

    QPointer<QProgressIndicator> overlay = WaitingOverlay::show(this, true, QStringLiteral("导入Excel表格中..."));
    // The writer is resolved from kv_sheet.dll at run time. If it cannot be found, the overlay
    // closes without a message.
    const auto save = reinterpret_cast<SiblingExports::SaveStandardDataToExcelFn>(
        SiblingLibrary::resolve(QStringLiteral("kv_sheet.dll"), "saveStandardDataToExcel"));
    if (!save) {
        WaitingOverlay::close(overlay);
        return;
    }
    // The writer reports nothing: it writes beside the target, and only a
    // complete workbook replaces the chosen file.
    const QFileInfo target(fileName);
    // The partial file sits in the target's folder, named with a leading dot, the target name and
    // 8 UUID characters, for example ".通讯录(A).xlsx.1a2b3c4d.part".
    const QString partial = target.absoluteDir().filePath(
        QStringLiteral(".%1.%2.part").arg(target.fileName(), QUuid::createUuid().toString(QUuid::Id128).left(8)));
    save(partial, rows, QVariantMap());

    bool ok = looksLikeXlsx(partial);
    if (ok) {
        // An existing target is removed first, because QFile::rename does not overwrite. If that
        // removal fails, the export fails.
        if (QFile::exists(fileName))
            ok = QFile::remove(fileName);
        ok = ok && QFile::rename(partial, fileName);
    }
    // The partial file is removed in every case; after a successful rename it no longer exists, so
    // this call does nothing.
    QFile::remove(partial);
    WaitingOverlay::close(overlay);
    if (ok)
        AlertFlashWidget::success(QStringLiteral("导出Excel表完成！"), 2000);
    else
        AlertWidget::error(QStringLiteral("导出Excel表失败，请检查文件是否被占用或磁盘空间是否充足！"));
}
