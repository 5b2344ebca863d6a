/*
 * A two-pane chooser. The left pane lists one organisation level fetched from levelUrl(), with a
 * search key and a path of levels shown in up to three labels. The right pane lists m_chosen, the
 * entries picked so far. Each level request is tagged with company, department and search key, and
 * replies whose tag no longer matches m_currentTag are dropped. Long replies are parsed on a
 * worker thread, and rows are built in timed slices. On submit, chosen departments can first be
 * expanded into their sub-departments and people by a second request; the result is emitted as
 * entry maps. Callers set the chosen entries before setChooseType, which loads the first level.
 */
#include "PersonOrDepartmentChooseBase.h"
#include "ui_PersonOrDepartmentChooseForm.h"

#include "AlertWidget.h"
#include "LoadErrorView.h"
#include "NetRequestObjecet.h"
#include "PersonOrDepartmentHadChooseItemView.h"
#include "PersonOrDepartmentItemView.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QJsonArray>
#include <QJsonObject>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QThread>
#include <QTimer>

namespace {
void setChooseProperty(QWidget *label, bool current)
{
    // The style is re-polished so style-sheet rules that match the "choose" property apply to the
    // new value.
    label->setProperty("choose", current ? "true" : "false");
    label->style()->unpolish(label);
    label->style()->polish(label);
}

template <typename Row> QList<Row *> rowsOf(const QList<QWidget *> &widgets)
{
    QList<Row *> out;
    for (QWidget *w : widgets) {
        // Widgets of any other type in the list, such as page overlays, are skipped.
        if (auto *row = qobject_cast<Row *>(w))
            out << row;
    }
    return out;
}
} // namespace

PersonOrDepartmentChooseBase::PersonOrDepartmentChooseBase(QWidget *parent, bool showSubBox, bool jointSale)
    : QWidget(parent), ui(new Ui::PersonOrDepartmentChooseForm), m_jointSale(jointSale), m_showSubBox(showSubBox)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_StyledBackground);
    // The item list crosses from the worker thread over a queued connection, which needs these
    // types registered.
    qRegisterMetaType<DepartmentChoose_Model::ItemData>();
    qRegisterMetaType<DepartmentChoose_Model::NavTabData>();
    qRegisterMetaType<QList<DepartmentChoose_Model::ItemData>>();

    ui->checkBox_only_chooseContent->setVisible(showSubBox);
    // The box starts unchecked, which means sub-departments are included. When the box is hidden
    // it is checked, so withDown() is false.
    ui->checkBox_only_chooseContent->setChecked(!showSubBox);
    ui->listWidget_choose->setMoreButtonVisible(false);
    ui->listWidget_had->setMoreButtonVisible(false);
    // Rows are built a batch at a time: the next batch when the user
    // scrolls to the end of the list or presses "加载更多".
    connect(ui->listWidget_choose, &ScrollListWidget::moreClick, this, [this] { appendRows(kRowBatch); });
    connect(ui->listWidget_had, &ScrollListWidget::moreClick, this, [this] { appendChosenRows(kRowBatch); });
    // Reaching the bottom loads the next batch. v > 0 excludes a list short enough to need no
    // scrolling, whose maximum is 0.
    connect(ui->listWidget_choose->scrollArea()->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        QScrollBar *bar = ui->listWidget_choose->scrollArea()->verticalScrollBar();
        if (v > 0 && v >= bar->maximum() && m_shownRows < m_items.size())
            appendRows(kRowBatch);
    });
    ui->listWidget_had->showNoDataPage();
    QPalette pal = ui->lineEdit_search->palette();
    pal.setColor(QPalette::Text, QColor(60, 60, 60));
    pal.setColor(QPalette::PlaceholderText, QColor(170, 170, 170));
    ui->lineEdit_search->setPalette(pal);
    m_navTabs.append(NavTabData{rootTabName(), 0, 0});
    refreshNavLabels();

    connect(ui->pushButton_cancel, &QPushButton::clicked, this, &PersonOrDepartmentChooseBase::closeWidget);
    connect(ui->pushButton_sure, &QPushButton::clicked, this, &PersonOrDepartmentChooseBase::submitData);
    // Going back always returns to the root level with the search cleared.
    connect(ui->pushButton_back, &QPushButton::clicked, this, [this] {
        clearSearch();
        initCompany();
    });
    connect(ui->checkBox_allChoose, &QCheckBox::clicked, this, &PersonOrDepartmentChooseBase::allChoose);
    connect(ui->checkBox_only_chooseContent, &QCheckBox::toggled, this,
            &PersonOrDepartmentChooseBase::showRightChooseView);
    ui->label_bumen_first->installEventFilter(this);
    ui->label_bumen_second->installEventFilter(this);
    ui->label_bumen_third->installEventFilter(this);
    connect(ui->lineEdit_search, &CustomLineEdit::valueChange, this, [this](const QString &text) {
        // Whitespace is removed. A key equal to the current one causes no reload; a new key
        // restarts at the root level.
        const QString key = NetRequestObjecet::removeBlank(text);
        if (key == m_searchText)
            return;
        m_searchText = key;
        initCompany();
    });
}

PersonOrDepartmentChooseBase::~PersonOrDepartmentChooseBase()
{
    delete ui;
}

QString PersonOrDepartmentChooseBase::rootTabName()
{
    return QStringLiteral("组织架构");
}

void PersonOrDepartmentChooseBase::setHadChooseData(const QList<QVariantMap> &entries)
{
    QList<ItemData> items;
    for (const QVariantMap &m : entries)
        items.append(changeDataFrom(m));
    // Duplicates among the handed entries are collapsed before anything is shown.
    m_chosen = DepartmentChoose_Model::unique(items);
    showRightChooseView();
    showListView();
}

void PersonOrDepartmentChooseBase::setChooseType(int type, bool multiple, int option)
{
    m_chooseType = type;
    m_multiple = multiple;
    m_option = option;
    ui->label_choose_title->setText(multiple ? QStringLiteral("选择(多选)：") : QStringLiteral("选择(单选)："));
    ui->checkBox_allChoose->setVisible(multiple);
    ui->checkBox_allChoose->setChecked(false);
    // One choice keeps only the first of the entries handed over.
    if (!multiple && m_chosen.size() > 1)
        m_chosen = m_chosen.mid(0, 1);
    showRightChooseView();
    // This starts the first level request, so the type, the limits and the chosen entries should
    // already be set.
    initCompany();
}

void PersonOrDepartmentChooseBase::setDisableChooseData(const QList<QVariantMap> &entries)
{
    // Disabled entries only affect rows built from now on, so the list is rebuilt.
    m_disabled.clear();
    for (const QVariantMap &m : entries)
        m_disabled.append(changeDataFrom(m));
    showListView();
}

void PersonOrDepartmentChooseBase::setCanChooseDeptData(const QList<QVariantMap> &entries)
{
    // An empty limit list means every department may be chosen (see mayChoose).
    m_limited.clear();
    for (const QVariantMap &m : entries)
        m_limited.append(changeDataFrom(m));
    showListView();
}

QList<PersonOrDepartmentItemView *> PersonOrDepartmentChooseBase::itemViews() const
{
    return rowsOf<PersonOrDepartmentItemView>(ui->listWidget_choose->items());
}

QList<PersonOrDepartmentHadChooseItemView *> PersonOrDepartmentChooseBase::chosenViews() const
{
    return rowsOf<PersonOrDepartmentHadChooseItemView>(ui->listWidget_had->items());
}

QString PersonOrDepartmentChooseBase::loadErrorText() const
{
    LoadErrorView *error = LoadErrorView::find(ui->listWidget_choose);
    // The text is returned only while the error overlay is visible.
    return error && !error->isHidden() ? error->message() : QString();
}

bool PersonOrDepartmentChooseBase::withDown() const
{
    // Unchecked means chosen departments include their sub-departments.
    return !ui->checkBox_only_chooseContent->isChecked();
}

void PersonOrDepartmentChooseBase::initCompany()
{
    m_navTabs.clear();
    m_navTabs.append(NavTabData{rootTabName(), 0, 0});
    refreshNavLabels();
    requestLevel(m_navTabs.first());
}

void PersonOrDepartmentChooseBase::navTabClick(int index)
{
    // index is a label position, not a tab index. With five tabs the labels show tabs 0, 3 and 4,
    // so label 1 leads to tab 3.
    const QList<int> shown = visibleTabIndexes();
    if (index < 0 || index >= shown.size())
        return;
    const int tabIndex = shown.at(index);
    if (tabIndex == m_navTabs.size() - 1)
        return; // already there
    updateNavTab(m_navTabs.at(tabIndex));
}

void PersonOrDepartmentChooseBase::updateNavTab(DepartmentChoose_Model::NavTabData chooseNav)
{
    int at = -1;
    for (int i = 0; i < m_navTabs.size(); ++i) {
        // Tabs are matched by equality, so the first equal tab in the path is taken.
        if (m_navTabs.at(i) == chooseNav) {
            at = i;
            break;
        }
    }
    if (at < 0)
        return;
    // Every tab below the chosen one is dropped from the path.
    m_navTabs = m_navTabs.mid(0, at + 1);
    clearSearch();
    refreshNavLabels();
    requestLevel(chooseNav);
}

void PersonOrDepartmentChooseBase::pushNavTab(const NavTabData &tab)
{
    // Going down leaves the search: the key would otherwise replace the
    // department's own list by the company-wide matches again.
    clearSearch();
    m_navTabs.append(tab);
    refreshNavLabels();
    requestLevel(tab);
}

QString PersonOrDepartmentChooseBase::tagOf(const NavTabData &tab) const
{
    // For example, company 0, department 12 and key "abc" give "0/12/abc".
    return QStringLiteral("%1/%2/%3").arg(tab.companyId).arg(tab.deptId).arg(m_searchText);
}

void PersonOrDepartmentChooseBase::requestLevel(const NavTabData &tab)
{
    QVariantMap params;
    // The company id is sent only in joint-sale mode.
    if (m_jointSale)
        params.insert(QStringLiteral("companyid"), QString::number(tab.companyId));
    params.insert(QStringLiteral("deptId"), QString::number(tab.deptId));
    params.insert(QStringLiteral("appid"), appId());
    params.insert(QStringLiteral("mdept"), 0);
    if (!m_searchText.isEmpty())
        params.insert(QStringLiteral("key"), m_searchText);

    const QString tag = tagOf(tab);
    // The tag is recorded before sending, so any reply to an earlier request no longer matches and
    // is ignored.
    m_currentTag = tag;
    ui->listWidget_choose->showWaitPage();
    auto *request = new NetRequestObjecet(this);
    connect(request, &NetRequestObjecet::loadSuccess, this, [this, tag](const QJsonValue &v) { dealData(tag, v); });
    // A failed request leaves the list as it was; with nothing listed yet
    // it says why instead of "暂无数据".
    connect(request, &NetRequestObjecet::loadFail, this, [this, tag, tab](int code, const QString &message) {
        if (tag != m_currentTag)
            return;
        if (m_items.isEmpty()) {
            ui->listWidget_choose->showNoDataPage();
            LoadErrorView *error =
                LoadErrorView::showOver(ui->listWidget_choose, LoadErrorView::messageFor(code, message));
            // Earlier reload connections are removed first, so one press of reload sends one
            // request.
            disconnect(error, &LoadErrorView::reload, this, nullptr);
            connect(error, &LoadErrorView::reload, this, [this, tab] { requestLevel(tab); });
        } else {
            ui->listWidget_choose->showListPage();
        }
    });
    request->request(levelUrl(), params, NetRequestObjecet::Get, NetRequestObjecet::Form);
}

void PersonOrDepartmentChooseBase::dealData(QString tag, QJsonValue value)
{
    // Replies of a level the user has already left are dropped.
    if (tag != m_currentTag)
        return;
    if (!value.isObject()) {
        // Not a list at all: say so rather than show an empty level.
        m_items.clear();
        showListView();
        LoadErrorView *error = LoadErrorView::showOver(ui->listWidget_choose, LoadErrorView::badDataText());
        disconnect(error, &LoadErrorView::reload, this, nullptr);
        // Reload retries the level now shown, or a default tab if the path is empty.
        const NavTabData tab = m_navTabs.isEmpty() ? NavTabData{} : m_navTabs.last();
        connect(error, &LoadErrorView::reload, this, [this, tab] { requestLevel(tab); });
        return;
    }
    // Clears an overlay left by an earlier failure.
    LoadErrorView::hideOver(ui->listWidget_choose);
    const QJsonObject o = value.toObject();
    const int size =
        o.value(QStringLiteral("dept")).toArray().size() + o.value(QStringLiteral("employee")).toArray().size();
    // The size counts both department and employee entries; at or under kSyncRows the reply is
    // read here directly.
    if (size <= kSyncRows) {
        takeItems(tag, DepartmentChoose_Model::itemsFromReply(o));
        return;
    }
    // A long list is read on a worker so the window keeps answering; the
    // rows come back queued and are dropped if the user has moved on (or
    // the chooser is gone: the connection goes with it).
    ui->listWidget_choose->showWaitPage();
    auto *relay = new ItemsRelay;
    connect(relay, &ItemsRelay::ready, this, [this, tag](const QList<ItemData> &items) { takeItems(tag, items); });
    // The relay is created on this thread and emits from the worker, so with this as receiver the
    // connection queues takeItems onto this object's thread. Both the relay and the thread are
    // deleted once the thread finishes.
    QThread *worker = QThread::create([relay, o] { emit relay->ready(DepartmentChoose_Model::itemsFromReply(o)); });
    connect(worker, &QThread::finished, relay, &QObject::deleteLater);
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

void PersonOrDepartmentChooseBase::takeItems(const QString &tag, const QList<ItemData> &items)
{
    if (tag != m_currentTag)
        return;
    m_items = items;
    // The list changed, so "select all" no longer describes it.
    ui->checkBox_allChoose->setChecked(false);
    showListView();
}

bool PersonOrDepartmentChooseBase::mayChoose(const ItemData &item) const
{
    // People can be excluded too (no one takes over his own listings).
    if (DepartmentChoose_Model::indexOf(m_disabled, item) >= 0)
        return false;
    if (!item.isDepartment())
        return true;
    // The limit list applies to departments only; people pass once they are not disabled.
    return m_limited.isEmpty() || DepartmentChoose_Model::indexOf(m_limited, item) >= 0;
}

bool PersonOrDepartmentChooseBase::isCheckableRow(const ItemData &item) const
{
    // Type 2 picks people only; type 0 departments only.
    return item.isDepartment() ? m_chooseType != 2 : m_chooseType != 0;
}

void PersonOrDepartmentChooseBase::showListView()
{
    ui->listWidget_choose->clearItems();
    // The counters restart so rows are built again from the first item.
    m_shownRows = 0;
    m_rowsWanted = 0;
    appendRows(kRowBatch);
    if (m_items.isEmpty())
        ui->listWidget_choose->showNoDataPage();
    else
        ui->listWidget_choose->showListPage();
}

void PersonOrDepartmentChooseBase::appendRows(int count)
{
    // For example, with 45 items, 20 shown and count 20, the target becomes min(45, 40) = 40. qMax
    // keeps the target from falling below the rows already built.
    m_rowsWanted = qMin(m_items.size(), qMax(m_rowsWanted, m_shownRows) + count);
    buildSomeRows();
}

void PersonOrDepartmentChooseBase::buildSomeRows()
{
    // Rows are widgets with style sheets: a few milliseconds each. They are
    // built in slices of at most kSliceMs, the rest from the event loop.
    QElapsedTimer clock;
    clock.start();
    // Built once per slice so chosen-state lookups do not scan m_chosen for every row.
    const DepartmentChoose_Model::ItemSet chosen(m_chosen);
    QList<QWidget *> rows;
    int i = m_shownRows;
    for (; i < m_rowsWanted && i < m_items.size(); ++i) {
        // At least one row is built per slice, so every slice makes progress however slow the rows
        // are.
        if (!rows.isEmpty() && clock.elapsed() >= kSliceMs)
            break;
        const ItemData &item = m_items.at(i);
        PersonOrDepartmentItemView *view = createItemView();
        view->setItemData(item);
        const bool checkable = isCheckableRow(item);
        view->setCheckable(checkable);
        view->setCheckEnabled(mayChoose(item));
        // A row is ticked only if it can be ticked and is among the chosen entries.
        view->setChecked(checkable && chosen.contains(item));
        // Styled now, inside the slice, rather than all rows at the next paint.
        view->setParent(ui->listWidget_choose->scrollArea()->widget());
        view->ensurePolished();
        connect(view, &PersonOrDepartmentItemView::checkChange, this, &PersonOrDepartmentChooseBase::checkChange);
        connect(view, &PersonOrDepartmentItemView::downClick, this, [this](const ItemData &d) {
            // Id 0 is the chooser's own top: entering it would start over.
            if (d.deptId == 0)
                return;
            NavTabData tab;
            tab.name = d.deptName;
            tab.deptId = d.deptId;
            tab.companyId = d.companyId;
            pushNavTab(tab);
        });
        rows << view;
    }
    m_shownRows = i;
    ui->listWidget_choose->addItems(rows);
    // The "more" button shows only when everything asked for is built and items remain; it stays
    // hidden while a slice is still pending.
    ui->listWidget_choose->setMoreButtonVisible(m_shownRows < m_items.size() && m_shownRows >= m_rowsWanted);
    // m_buildQueued keeps a single continuation pending at a time.
    if (m_shownRows < m_rowsWanted && !m_buildQueued) {
        m_buildQueued = true;
        // With this as context, the pending slice is dropped if the chooser is destroyed first.
        QTimer::singleShot(0, this, [this] {
            m_buildQueued = false;
            buildSomeRows();
        });
    }
}

void PersonOrDepartmentChooseBase::allChoose()
{
    // Applies to the whole current list, built rows or not.
    const bool check = ui->checkBox_allChoose->isChecked();
    // The set is kept in step with m_chosen so each item is added once.
    DepartmentChoose_Model::ItemSet chosen(m_chosen);
    if (check) {
        for (const ItemData &item : qAsConst(m_items)) {
            if (!isCheckableRow(item) || !mayChoose(item) || chosen.contains(item))
                continue;
            if (statisticsCheckEnabled() && item.isDepartment() &&
                (item.statisticsswitch == 1 || item.statisticsswitch == 2))
                continue; // refused quietly, as a row click would be refused
            m_chosen.append(item);
            chosen.insert(item);
        }
    } else {
        // Unticking removes only entries this list could tick. Chosen entries from other levels,
        // or ones that cannot be ticked here, are kept.
        const DepartmentChoose_Model::ItemSet listed(m_items);
        QList<ItemData> kept;
        for (const ItemData &item : qAsConst(m_chosen)) {
            if (!listed.contains(item) || !isCheckableRow(item) || !mayChoose(item))
                kept.append(item);
        }
        m_chosen = kept;
        chosen = DepartmentChoose_Model::ItemSet(m_chosen);
    }
    // Only built rows are updated; rows built later take their state from m_chosen.
    for (PersonOrDepartmentItemView *view : itemViews()) {
        if (view->isCheckable())
            view->setChecked(chosen.contains(view->itemData()));
    }
    showRightChooseView();
}

void PersonOrDepartmentChooseBase::checkChange(bool check, DepartmentChoose_Model::ItemData model,
                                               PersonOrDepartmentItemView *view)
{
    // Not quiet: a refused department raises an alert.
    applyCheck(check, model, view, false);
    showRightChooseView();
}

// Returns whether the tick was kept. quiet: several rows at once (select
// all), so a refused department is skipped without an alert per row.
bool PersonOrDepartmentChooseBase::applyCheck(bool check, const ItemData &item, PersonOrDepartmentItemView *view,
                                              bool quiet)
{
    const int at = DepartmentChoose_Model::indexOf(m_chosen, item);
    if (!check) {
        if (at >= 0)
            m_chosen.removeAt(at);
        return true;
    }
    // Departments with statisticsswitch 1 or 2 are refused while the check is enabled. The row is
    // unticked again, and the alert depends on which value it was.
    if (statisticsCheckEnabled() && item.isDepartment() && (item.statisticsswitch == 1 || item.statisticsswitch == 2)) {
        if (view)
            view->setChecked(false);
        if (!quiet)
            AlertWidget::warn(item.statisticsswitch == 2 ? QStringLiteral("当前部门及下级部门不参数业务数据统计!")
                                                         : QStringLiteral("当前部门不参数业务数据统计!"));
        return false;
    }
    if (!m_multiple) {
        // A second tick in single choice replaces the first.
        m_chosen.clear();
        // In single choice, every other built row is unticked so only this one shows as chosen.
        for (PersonOrDepartmentItemView *other : itemViews()) {
            if (other != view)
                other->setChecked(false);
        }
    }
    // Guards against adding the same item twice.
    if (DepartmentChoose_Model::indexOf(m_chosen, item) < 0)
        m_chosen.append(item);
    return true;
}

void PersonOrDepartmentChooseBase::showRightChooseView()
{
    ui->listWidget_had->clearItems();
    m_shownChosen = 0;
    appendChosenRows(kRowBatch);
    // The count is 0 both when nothing is chosen and when every chosen entry is hidden.
    if (ui->listWidget_had->count() == 0)
        ui->listWidget_had->showNoDataPage();
}

void PersonOrDepartmentChooseBase::appendChosenRows(int count)
{
    const bool down = withDown();
    QList<QWidget *> rows;
    int i = m_shownChosen;
    // Hidden entries advance i but build no row; the loop stops once count rows are built.
    for (; i < m_chosen.size() && rows.size() < count; ++i) {
        const ItemData &item = m_chosen.at(i);
        if (item.hideData)
            continue;
        PersonOrDepartmentHadChooseItemView *view = createChosenView();
        view->setItemData(item, down);
        connect(view, &PersonOrDepartmentHadChooseItemView::deleteItem, this,
                &PersonOrDepartmentChooseBase::deleteHasChoose);
        rows << view;
    }
    m_shownChosen = i;
    ui->listWidget_had->addItems(rows);
    // The button stays while unvisited entries remain, even if all of them are hidden.
    ui->listWidget_had->setMoreButtonVisible(m_shownChosen < m_chosen.size());
}

void PersonOrDepartmentChooseBase::deleteHasChoose(DepartmentChoose_Model::ItemData model)
{
    const int at = DepartmentChoose_Model::indexOf(m_chosen, model);
    if (at >= 0)
        m_chosen.removeAt(at);
    // Rows matching the removed entry are unticked in the left list too.
    for (PersonOrDepartmentItemView *view : itemViews()) {
        if (view->itemData().sameAs(model))
            view->setChecked(false);
    }
    // After a removal, "select all" no longer holds.
    ui->checkBox_allChoose->setChecked(false);
    showRightChooseView();
}

QVariantMap PersonOrDepartmentChooseBase::changeDataFrom(DepartmentChoose_Model::ItemData model)
{
    // Entries take the current "include sub-departments" state and the joint-sale mode.
    return DepartmentChoose_Model::toEntry(model, withDown(), m_jointSale);
}

DepartmentChoose_Model::ItemData PersonOrDepartmentChooseBase::changeDataFrom(QVariantMap map)
{
    return DepartmentChoose_Model::fromEntry(map);
}

void PersonOrDepartmentChooseBase::submitData()
{
    // Expansion runs only in multiple choice, with the sub-box shown and sub-departments included;
    // with no department chosen, the choice is emitted at once.
    if (m_multiple && m_showSubBox && withDown()) {
        QVariantList ids;
        for (const ItemData &item : qAsConst(m_chosen)) {
            if (item.isDepartment())
                ids << item.deptId;
        }
        if (!ids.isEmpty()) {
            downloadDownAllData(ids);
            return;
        }
    }
    emitChoice({});
}

void PersonOrDepartmentChooseBase::emitChoice(const QList<QVariantMap> &extra)
{
    const QString des = getDes();
    QList<QVariantMap> entries;
    for (const ItemData &item : qAsConst(m_chosen))
        entries << changeDataFrom(item);
    // Expanded entries follow the chosen ones.
    entries << extra;
    if (m_multiple)
        emit backChoose(entries, des);
    else
        emit backSingleChoose(entries.value(0), des);
}

QString PersonOrDepartmentChooseBase::getDes()
{
    QStringList names;
    const bool down = withDown();
    for (const ItemData &item : qAsConst(m_chosen)) {
        // A whole-company entry makes the description "全公司" whatever else is chosen.
        if (item.isWholeCompany())
            return QStringLiteral("全公司");
        if (item.hideData)
            continue;
        if (item.isDepartment())
            names << (down ? item.deptName + QStringLiteral("(含以下)") : item.deptName);
        else
            names << item.username;
    }
    return names.join(QStringLiteral("；"));
}

void PersonOrDepartmentChooseBase::downloadDownAllData(QVariantList ids)
{
    if (m_subRequest)
        return; // one expansion at a time; a second click waits for it
    QStringList parts;
    for (const QVariant &id : ids)
        parts << QString::number(id.toInt());
    QVariantMap params;
    params.insert(QStringLiteral("deptids"), parts.join(QLatin1Char(',')));
    params.insert(QStringLiteral("appid"), appId());
    params.insert(QStringLiteral("mdept"), 0);
    auto *request = new NetRequestObjecet(this);
    m_subRequest = request;
    // Confirm stays disabled until the request finishes, then loadFinish enables it again and
    // deletes the request.
    ui->pushButton_sure->setEnabled(false);
    connect(request, &NetRequestObjecet::loadSuccess, this, &PersonOrDepartmentChooseBase::dealDownAllData);
    connect(request, &NetRequestObjecet::loadFinish, this, [this, request] {
        ui->pushButton_sure->setEnabled(true);
        request->deleteLater();
    });
    request->request(subUrl(), params, NetRequestObjecet::Get, NetRequestObjecet::Form);
}

void PersonOrDepartmentChooseBase::dealDownAllData(QJsonValue value)
{
    const QJsonObject o = value.toObject();
    QList<ItemData> added;
    DepartmentChoose_Model::ItemSet seen(m_chosen);
    bool ok = false;
    // An entry is skipped when it failed to parse or is already chosen or added. Added entries are
    // marked hidden, so the caller receives them but the right pane does not list them.
    auto take = [&](const ItemData &raw) {
        if (!ok || seen.contains(raw))
            return;
        ItemData item = raw;
        item.hideData = true; // kept for the caller, not listed
        seen.insert(item);
        added.append(item);
    };
    // Departments are taken before people, in reply order.
    for (const QJsonValue &d : o.value(QStringLiteral("dept")).toArray()) {
        if (d.isObject())
            take(DepartmentChoose_Model::departmentFromJson(d.toObject(), &ok));
    }
    for (const QJsonValue &u : o.value(QStringLiteral("user")).toArray()) {
        if (u.isObject())
            take(DepartmentChoose_Model::personFromJson(u.toObject(), &ok));
    }
    QList<QVariantMap> extra;
    for (const ItemData &item : qAsConst(added))
        extra << changeDataFrom(item);
    emitChoice(extra);
}

QList<int> PersonOrDepartmentChooseBase::visibleTabIndexes() const
{
    // Three labels: the path up to three levels, else the top and the
    // last two.
    const int n = m_navTabs.size();
    if (n <= 3) {
        QList<int> all;
        for (int i = 0; i < n; ++i)
            all << i;
        return all;
    }
    // For example, five tabs give 0, 3 and 4.
    return {0, n - 2, n - 1};
}

void PersonOrDepartmentChooseBase::refreshNavLabels()
{
    QLabel *labels[] = {ui->label_bumen_first, ui->label_bumen_second, ui->label_bumen_third};
    QLabel *seps[] = {ui->label_sep_1, ui->label_sep_2};
    const QList<int> shown = visibleTabIndexes();
    for (int i = 0; i < 3; ++i) {
        const bool used = i < shown.size();
        labels[i]->setVisible(used);
        if (!used)
            continue;
        QString name = m_navTabs.at(shown.at(i)).name;
        // An ellipsis on the second label shows that levels between it and the root are skipped.
        if (i == 1 && shown.at(1) != 1)
            name = QStringLiteral("…") + name;
        // Names are elided to 120 pixels, with the full name in the tooltip.
        labels[i]->setText(labels[i]->fontMetrics().elidedText(name, Qt::ElideRight, 120));
        labels[i]->setToolTip(name);
        // Only the label of the last tab, the level now listed, is marked as chosen.
        setChooseProperty(labels[i], shown.at(i) == m_navTabs.size() - 1);
    }
    seps[0]->setVisible(shown.size() > 1);
    seps[1]->setVisible(shown.size() > 2);
    // Back is offered only below the root level.
    ui->pushButton_back->setVisible(m_navTabs.size() > 1);
}

bool PersonOrDepartmentChooseBase::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        // A press on a label becomes a click on that label's position in the path.
        if (watched == ui->label_bumen_first)
            navTabClick(0);
        else if (watched == ui->label_bumen_second)
            navTabClick(1);
        else if (watched == ui->label_bumen_third)
            navTabClick(2);
    }
    // The event is not consumed, so the labels still receive it.
    return QWidget::eventFilter(watched, event);
}

void PersonOrDepartmentChooseBase::clearSearch()
{
    m_searchText.clear();
    // Blocking the edit's signals keeps this clear from emitting valueChange and starting another
    // reload.
    const QSignalBlocker block(ui->lineEdit_search);
    ui->lineEdit_search->clear();
}
