/*
 * Shows one page of the fishing log as rows and drives its filters, paging and house actions.
 * downloadData puts page size, page index, the chosen person's id and an optional date range into
 * a GET request; only the latest request's reply reaches dealDataList, which stores total, page
 * count and records, and showListView rebuilds the rows and connects each row's signals to detail,
 * history, edit and delete handlers. Adding and editing run through functions of another library
 * that call houseSaved back with a context; it reloads this page only if the page still exists.
 * Deleting asks first, posts the id and reloads.
 */
#include "DiaoYuLogListWidget.h"

#include "AddDiaoYuHouseTypeChooseWidget.h"
#include "AlertFlashWidget.h"
#include "AlertWidget.h"
#include "Base_URL.h"
#include "CheckedNumber.h"
#include "CommonAddWidget.h"
#include "DiaoYuLogsListItemView.h"
#include "ManagerCenterTopOperateView.h"
#include "PageRequest.h"
#include "SiblingLibrary.h"
#include "SiblingLibraryExports.h"
#include "ui_DiaoYuLogListWidget.h"

#include <QEvent>
#include <QJsonObject>
#include <QTextBrowser>

namespace {

// Turns a mouse release on the watched object into the callback and consumes it; every other event
// passes on.
class LabelClick : public QObject
{
public:
    LabelClick(QObject *parent, std::function<void()> onClick) : QObject(parent), m_onClick(std::move(onClick)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease) {
            m_onClick();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onClick;
};

} // namespace

DiaoYuLogListWidget::DiaoYuLogListWidget(QWidget *parent) : QWidget(parent), ui(new Ui::DiaoYuLogListWidget)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("DiaoYuLogListWidget{background:white;}#widget_head{background:rgb(244,246,248);}"));

    auto *strip = new ManagerCenterTopOperateView(ui->widget_top);
    ui->topLayout->addWidget(strip);
    // The strip's refresh reloads the current page with the current filters.
    connect(strip, &ManagerCenterTopOperateView::refreshData, this, &DiaoYuLogListWidget::downloadData);

    ui->pushButton_date->setIcon(QIcon(QStringLiteral(":/res/icon_calendar.png")));
    LogPageTools::styleFilterButton(ui->pushButton_date);
    LogPageTools::stylePeopleLabel(ui->label_people);
    // The filter is parented to this page, so it lives as long as the page.
    ui->label_people->installEventFilter(new LabelClick(this, [this] { chooseBumenRange(); }));
    LogPageTools::styleBlueButton(ui->pushButton_search);
    LogPageTools::styleBlueButton(ui->pushButton_diaoYu_add, true);
    for (QLabel *l : {ui->label_head_time, ui->label_head_people, ui->label_head_house, ui->label_head_history,
                      ui->label_head_operate})
        LogPageTools::styleHeadLabel(l);
    LogPageTools::stylePageLine(ui->label_des);
    LogPageTools::styleFilterButton(ui->pushButton_last);
    LogPageTools::styleFilterButton(ui->pushButton_next);

    connect(ui->pushButton_date, &QPushButton::clicked, this, &DiaoYuLogListWidget::chooseDateRange);
    connect(ui->pushButton_search, &QPushButton::clicked, this, &DiaoYuLogListWidget::searchData);
    connect(ui->pushButton_diaoYu_add, &QPushButton::clicked, this, &DiaoYuLogListWidget::showTypeChooser);
    connect(ui->pushButton_last, &QPushButton::clicked, this, &DiaoYuLogListWidget::lastPage);
    connect(ui->pushButton_next, &QPushButton::clicked, this, &DiaoYuLogListWidget::nextPage);

    // Shows page 1 with no pages and no records until the first reply arrives.
    ui->label_des->setText(LogPageTools::pageLine(1, 0, 0));
    downloadData();
}

DiaoYuLogListWidget::~DiaoYuLogListWidget()
{
    delete ui;
}

QList<DiaoYuLogsListItemView *> DiaoYuLogListWidget::rowViews() const
{
    QList<DiaoYuLogsListItemView *> out;
    // Only the list's item widgets that are DiaoYuLogsListItemView are returned.
    for (QWidget *w : ui->listWidget->itemWidgets()) {
        if (auto *row = qobject_cast<DiaoYuLogsListItemView *>(w))
            out << row;
    }
    return out;
}

void DiaoYuLogListWidget::lastPage()
{
    // A load happens only when back() reports a change; forward() is used the same way in
    // nextPage.
    if (m_paging.back())
        downloadData();
}

void DiaoYuLogListWidget::nextPage()
{
    if (m_paging.forward())
        downloadData();
}

void DiaoYuLogListWidget::searchData()
{
    // New filters start again at page 1.
    m_paging.page = 1;
    downloadData();
}

void DiaoYuLogListWidget::chooseDateRange()
{
    // The first callback stores both dates and shows them on the button; the second clears both,
    // so downloadData sends no date range.
    LogPageTools::chooseDates(
        this, QStringLiteral("选择发布日期选择"),
        [this](const HomePageDateChooseWidget::DateSection &section) {
            m_startDate = section.startDate;
            m_endDate = section.endDate;
            ui->pushButton_date->setText(LogPageTools::dateButtonText(section));
        },
        [this] {
            m_startDate.clear();
            m_endDate.clear();
            ui->pushButton_date->setText(QStringLiteral("选择发布时间"));
        });
}

void DiaoYuLogListWidget::chooseBumenRange()
{
    // The current choice is handed in; the chosen entry replaces it and its name is shown cut to
    // 20 characters.
    LogPageTools::choosePerson(this, QStringLiteral("选择被钓鱼人"), m_fished, [this](const QVariantMap &entry) {
        m_fished = entry;
        ui->label_people->setText(LogPageTools::shortText(entry.value(QStringLiteral("name")).toString(), 20));
    });
}

void DiaoYuLogListWidget::downloadData()
{
    QVariantMap p;
    p.insert(QStringLiteral("pagesize"), QString::number(LogPageTools::PageSize));
    p.insert(QStringLiteral("pageindex"), QString::number(m_paging.page));
    // With no person chosen "0" is sent.
    p.insert(QStringLiteral("fishedid"), m_fished.value(QStringLiteral("yonghuid"), QStringLiteral("0")).toString());
    // A range is sent only when both ends are set.
    if (!m_startDate.isEmpty() && !m_endDate.isEmpty()) {
        p.insert(QStringLiteral("startdate"), m_startDate);
        p.insert(QStringLiteral("enddate"), m_endDate);
    }
    // Each load takes a new serial and a reply is handled only if its serial is still the latest,
    // so an older, slower reply never overwrites a newer page.
    const int serial = ++m_serial;
    PageRequest::create(
        this,
        [this, serial](QJsonValue value) {
            if (serial == m_serial)
                dealDataList(value);
        },
        PageRequest::dark(ui->widget_list))
        ->request(Base_URL::log_fishingList(), p, NetRequestObjecet::Get);
}

void DiaoYuLogListWidget::dealDataList(QJsonValue value)
{
    // A reply that is not an object keeps the old list and paging and shows an error.
    if (!value.isObject()) {
        AlertWidget::error(QStringLiteral("服务器返回的数据无法识别，请稍后重试！"));
        return;
    }
    const QJsonObject o = value.toObject();
    // The total is read through checked::count with a cap of half the qint64 maximum, and the page
    // count is derived from it.
    m_paging.total = checked::count(o.value(QStringLiteral("total")), std::numeric_limits<qint64>::max() / 2);
    m_paging.pages = LogPageTools::pageCount(m_paging.total);
    // At most one page's worth of records is kept.
    m_records = DiaoYuLogList_Model::listFrom(o.value(QStringLiteral("data")).toArray(), LogPageTools::PageSize);
    ui->label_des->setText(LogPageTools::pageLine(m_paging.page, m_paging.pages, m_paging.total));
    showListView();
}

void DiaoYuLogListWidget::showListView()
{
    ui->listWidget->clearItems();
    for (const DiaoYuLogList_Model::ItemData &d : qAsConst(m_records)) {
        auto *row = new DiaoYuLogsListItemView(nullptr);
        row->setItemData(d);
        // The id is clamped to 0 … INT_MAX because the detail and edit handlers take int; e.g. a
        // negative id becomes 0.
        const int id = int(qBound<qint64>(0, d.houseid, std::numeric_limits<int>::max()));
        connect(row, &DiaoYuLogsListItemView::watchHouseDetail, this, [this, id] { openHouseDetail(id); });
        // The history and delete handlers get a copy of the record as it was when the row was
        // built.
        connect(row, &DiaoYuLogsListItemView::watchMoreHistory, this, [this, d] { showMoreHistory(d); });
        connect(row, &DiaoYuLogsListItemView::editHouse, this, [this, id] { editHouseDetail(id); });
        connect(row, &DiaoYuLogsListItemView::deleteHouse, this, [this, d] { deleteHouse(d); });
        ui->listWidget->addItemWidget(row);
    }
    // An empty page shows the list's no-data view instead of rows.
    if (m_records.isEmpty())
        ui->listWidget->showNoDataPage();
}

void DiaoYuLogListWidget::openHouseDetail(int itemid)
{
    LogPageTools::openHouse(this, itemid);
}

void DiaoYuLogListWidget::showMoreHistory(DiaoYuLogList_Model::ItemData data)
{
    auto *view = new QTextBrowser(nullptr);
    view->setFrameShape(QFrame::NoFrame);
    view->setStyleSheet(QStringLiteral("QTextBrowser{font:14px \"微软雅黑\";color:rgb(60,60,60);background:white;}"));
    view->document()->setDocumentMargin(14);
    // The model escapes each record, so the HTML holds no markup but line breaks.
    view->setHtml(DiaoYuLogList_Model::allViewingsHtml(data));
    auto *frame = new CommonAddWidget(this, QStringLiteral("main"), true);
    frame->resizeContent(500, 600);
    frame->setTitleAndShade(QStringLiteral("更多记录"), nullptr, QColor(0, 0, 0, 30), 1, true);
    frame->setContentWidget(0, view);
    frame->show();
}

void DiaoYuLogListWidget::deleteHouse(DiaoYuLogList_Model::ItemData data)
{
    auto *alert = new AlertWidget(nullptr);
    const qint64 id = data.houseid;
    // The alert has no parent, so the page may be gone by the time it is confirmed; the QPointer
    // turns that case into nothing.
    QPointer<DiaoYuLogListWidget> self(this);
    connect(alert, &AlertWidget::sureClick, this, [self, id] {
        if (self)
            self->sendDelete(id);
    });
    alert->showMessage(QStringLiteral("您确定要删除该钓鱼房源吗？"), AlertWidget::Warning, AlertWidget::SureCancel);
}

void DiaoYuLogListWidget::sendDelete(qint64 houseId)
{
    auto *request = PageRequest::create(
        this,
        [this](QJsonValue) {
            // Only a successful reply runs this; e.g. deleting the only row on page 3 reloads page
            // 2.
            AlertFlashWidget::success(QStringLiteral("删除成功！"), 2000, this);
            // The deleted house leaves the page; an emptied last page goes
            // back one.
            if (m_records.size() <= 1 && m_paging.page > 1)
                --m_paging.page;
            downloadData();
        },
        PageRequest::dark(this, QStringLiteral("删除中...")));
    request->request(Base_URL::app_FishHouseDelete(), QVariantMap{{QStringLiteral("id"), QString::number(houseId)}},
                     NetRequestObjecet::Post);
}

void *DiaoYuLogListWidget::callbackContext()
{
    // Owned by the call: the house-book module calls back once, which
    // frees it.
    return new QPointer<DiaoYuLogListWidget>(this);
}

void DiaoYuLogListWidget::houseSaved(void *context)
{
    // Static so it can be handed over as a plain function pointer; a null context is ignored, a
    // live page reloads, and the context is freed either way.
    auto *page = static_cast<QPointer<DiaoYuLogListWidget> *>(context);
    if (!page)
        return;
    if (*page)
        (*page)->downloadData();
    delete page;
}

void DiaoYuLogListWidget::showTypeChooser()
{
    // Created once and reused; the QPointer lets it be rebuilt if it has been destroyed.
    if (!m_typeChooser) {
        m_typeChooser = new AddDiaoYuHouseTypeChooseWidget(this);
        // As a popup it closes when the user clicks outside it.
        m_typeChooser->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
        // Sale passes type 1 and rent type 2, the same values as ItemData's kind.
        connect(m_typeChooser, &AddDiaoYuHouseTypeChooseWidget::addSaleHouse, this, [this] { addHouse(1); });
        connect(m_typeChooser, &AddDiaoYuHouseTypeChooseWidget::addRentHouse, this, [this] { addHouse(2); });
    }
    // Placed 4 px below the button, as wide as it and 86 px tall.
    const QPoint below = ui->pushButton_diaoYu_add->mapToGlobal(QPoint(0, ui->pushButton_diaoYu_add->height() + 4));
    m_typeChooser->resize(ui->pushButton_diaoYu_add->width(), 86);
    m_typeChooser->move(below);
    m_typeChooser->show();
}

void DiaoYuLogListWidget::addHouse(int type)
{
    // When the call fails no callback will come, so the context is freed here instead of in
    // houseSaved.
    void *context = callbackContext();
    if (!SiblingLibrary::call<SiblingExports::AddDiaoYuHouseFn>(QStringLiteral("kv_listings.dll"), "addDiaoYuHouse",
                                                                SiblingLibrary::Report, this, type,
                                                                &DiaoYuLogListWidget::houseSaved, context))
        delete static_cast<QPointer<DiaoYuLogListWidget> *>(context);
}

void DiaoYuLogListWidget::editHouseDetail(int itemid)
{
    void *context = callbackContext();
    // The house id is handed over as a decimal string.
    if (!SiblingLibrary::call<SiblingExports::HouseEditFn>(QStringLiteral("kv_listings.dll"), "houseEdit",
                                                           SiblingLibrary::Report, this, QString::number(itemid),
                                                           &DiaoYuLogListWidget::houseSaved, context))
        delete static_cast<QPointer<DiaoYuLogListWidget> *>(context);
}
