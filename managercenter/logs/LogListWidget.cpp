/*
 * Drives the operation-log page. The filter controls fill member state, filterParams turns that
 * state into query parameters, and downloadData fetches one page whose reply dealDataList turns
 * into records and rows. A counter, m_serial, tags each list request so that only the reply to the
 * latest one is used. Export runs separately through exportTo, exportPage and finishExport: it
 * fetches pages one after another into m_export and writes them to .xlsx through a sibling
 * library. At construction the page also asks for the house-book config, which decides whether the
 * fishing-log button shows.
 */
#include "LogListWidget.h"

#include "AlertFlashWidget.h"
#include "AlertWidget.h"
#include "Base_URL.h"
#include "CheckedNumber.h"
#include "DataCenter.h"
#include "LogListItemView.h"
#include "ManagerCenterTopOperateView.h"
#include "PageRequest.h"
#include "SiblingLibrary.h"
#include "SiblingLibraryExports.h"
#include "QProgressIndicator.h"
#include "WaitingOverlay.h"
#include "ui_LogListWidget.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace {

// Opens the person chooser when the operator label is clicked.
class ClickFilter : public QObject
{
public:
    ClickFilter(QObject *parent, std::function<void()> onClick) : QObject(parent), m_onClick(std::move(onClick)) {}

protected:
    // Any mouse button release on the watched label runs the callback and is consumed; all other
    // events pass on untouched.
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

// Records asked for per export request, so an export of ExportLimit (100000) records takes at most
// 1000 requests.
constexpr int ExportPageSize = 100;

} // namespace

LogListWidget::LogListWidget(QWidget *parent) : QWidget(parent), ui(new Ui::LogListWidget)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("LogListWidget{background:white;}#widget_head{background:rgb(244,246,248);}"));

    auto *strip = new ManagerCenterTopOperateView(ui->widget_top);
    ui->topLayout->addWidget(strip);
    connect(strip, &ManagerCenterTopOperateView::refreshData, this, &LogListWidget::downloadData);

    ui->pushButton_date->setIcon(QIcon(QStringLiteral(":/res/icon_calendar.png")));
    LogPageTools::styleFilterButton(ui->pushButton_date);
    LogPageTools::stylePeopleLabel(ui->label_people);
    // The filter is parented to this widget, which therefore deletes it.
    ui->label_people->installEventFilter(new ClickFilter(this, [this] { chooseBumenRange(); }));
    QFont comboFont(QStringLiteral("微软雅黑"));
    comboFont.setPixelSize(13);
    ui->comboBox_type->setFont(comboFont);
    ui->comboBox_type->addItems({QStringLiteral("操作类型"), QStringLiteral("房源修改"), QStringLiteral("房源查看")});
    LogPageTools::styleBlueButton(ui->pushButton_search);
    LogPageTools::styleFilterButton(ui->pushButton_export);
    ui->pushButton_diaoYu_logs->setIcon(QIcon(QStringLiteral(":/res/diaoYuLogs.png")));
    LogPageTools::styleFilterButton(ui->pushButton_diaoYu_logs);
    // Hidden until dealHouseBookSet finds the current user among the fishermen.
    ui->pushButton_diaoYu_logs->hide();
    for (QLabel *l : {ui->label_head_time, ui->label_head_people, ui->label_head_type, ui->label_head_content})
        LogPageTools::styleHeadLabel(l);
    LogPageTools::stylePageLine(ui->label_des);
    LogPageTools::styleFilterButton(ui->pushButton_last);
    LogPageTools::styleFilterButton(ui->pushButton_next);

    connect(ui->pushButton_date, &QPushButton::clicked, this, &LogListWidget::chooseDateRange);
    connect(ui->pushButton_search, &QPushButton::clicked, this, &LogListWidget::searchData);
    connect(ui->pushButton_export, &QPushButton::clicked, this, &LogListWidget::exportExcel);
    connect(ui->pushButton_diaoYu_logs, &QPushButton::clicked, this, &LogListWidget::showSelfDiaoYuLogs);
    connect(ui->pushButton_last, &QPushButton::clicked, this, &LogListWidget::lastPage);
    connect(ui->pushButton_next, &QPushButton::clicked, this, &LogListWidget::nextPage);

    // Shows page 1 of 0 until the first reply arrives.
    ui->label_des->setText(LogPageTools::pageLine(1, 0, 0));
    downloadHouseBookSet();
    downloadData();
}

LogListWidget::~LogListWidget()
{
    delete ui;
}

QList<LogListItemView *> LogListWidget::rowViews() const
{
    QList<LogListItemView *> out;
    // Only item widgets that are LogListItemView rows are returned.
    for (QWidget *w : ui->listWidget->itemWidgets()) {
        if (auto *row = qobject_cast<LogListItemView *>(w))
            out << row;
    }
    return out;
}

void LogListWidget::lastPage()
{
    // back() and forward() warn and return false at the ends, so no request goes out then.
    if (m_paging.back())
        downloadData();
}

void LogListWidget::nextPage()
{
    if (m_paging.forward())
        downloadData();
}

void LogListWidget::searchData()
{
    // A new search starts at page 1, because the old page may lie beyond the new result.
    m_paging.page = 1;
    downloadData();
}

void LogListWidget::chooseDateRange()
{
    LogPageTools::chooseDates(
        this, QStringLiteral("选择日期选择"),
        [this](const HomePageDateChooseWidget::DateSection &section) {
            m_startDate = section.startDate;
            m_endDate = section.endDate;
            ui->pushButton_date->setText(LogPageTools::dateButtonText(section));
        },
        [this] {
            m_startDate.clear();
            m_endDate.clear();
            ui->pushButton_date->setText(QStringLiteral("选择时间"));
        });
}

void LogListWidget::chooseBumenRange()
{
    // The current choice is passed in so the chooser opens with it selected. The label shows at
    // most 20 characters of the name.
    LogPageTools::choosePerson(this, QStringLiteral("选择范围"), m_operator, [this](const QVariantMap &entry) {
        m_operator = entry;
        ui->label_people->setText(LogPageTools::shortText(entry.value(QStringLiteral("name")).toString(), 20));
    });
}

void LogListWidget::downloadHouseBookSet()
{
    PageRequest::create(this, &LogListWidget::dealHouseBookSet)
        ->request(Base_URL::app_gethousebookconfig(), QVariantMap(), NetRequestObjecet::Get);
}

void LogListWidget::dealHouseBookSet(QJsonValue value)
{
    // "fisherman" is JSON text of an array of people; some servers send the
    // array itself.
    const QJsonValue list = value.toObject().value(QStringLiteral("fisherman"));
    // When the value is neither an array nor JSON text of an array, people stays empty and the
    // button is hidden.
    QJsonArray people = list.isArray() ? list.toArray() : QJsonDocument::fromJson(list.toString().toUtf8()).array();
    bool fisherman = false;
    for (const QJsonValue &p : people) {
        const QString id = LogPageTools::textOf(p.toObject().value(QStringLiteral("yonghuid")));
        // The empty check keeps an entry without an id from matching an empty current-user id.
        if (!id.isEmpty() && id == DataCenter::YongHuID) {
            fisherman = true;
            break;
        }
    }
    ui->pushButton_diaoYu_logs->setVisible(fisherman);
}

QVariantMap LogListWidget::filterParams() const
{
    QVariantMap p;
    // Index 0 is the placeholder entry, so no type filter is sent; indexes 1 and 2 are sent as "1"
    // and "2".
    if (ui->comboBox_type->currentIndex() > 0)
        p.insert(QStringLiteral("type"), QString::number(ui->comboBox_type->currentIndex()));
    // Without a chosen person the operator id is "0".
    p.insert(QStringLiteral("operatorId"), m_operator.value(QStringLiteral("yonghuid"), QStringLiteral("0")).toString());
    // A date range is sent only when both ends are set.
    if (!m_startDate.isEmpty() && !m_endDate.isEmpty()) {
        p.insert(QStringLiteral("startdate"), m_startDate);
        p.insert(QStringLiteral("enddate"), m_endDate);
    }
    return p;
}

void LogListWidget::downloadData()
{
    QVariantMap p = filterParams();
    p.insert(QStringLiteral("pagesize"), QString::number(LogPageTools::PageSize));
    p.insert(QStringLiteral("pageindex"), QString::number(m_paging.page));
    // Each call takes a new serial. A reply is dropped once a later request has raised m_serial,
    // so quick paging shows only the last page asked for.
    const int serial = ++m_serial;
    PageRequest::create(
        this,
        [this, serial](QJsonValue value) {
            if (serial == m_serial)
                dealDataList(value);
        },
        PageRequest::dark(ui->widget_list))
        ->request(Base_URL::log_operationLogList(), p, NetRequestObjecet::Get);
}

void LogListWidget::dealDataList(QJsonValue value)
{
    // On a reply that is not an object, the previous records, paging and rows stay as they were.
    if (!value.isObject()) {
        AlertWidget::error(QStringLiteral("服务器返回的数据无法识别，请稍后重试！"));
        return;
    }
    const QJsonObject o = value.toObject();
    m_paging.total = checked::count(o.value(QStringLiteral("total")), std::numeric_limits<qint64>::max() / 2);
    m_paging.pages = LogPageTools::pageCount(m_paging.total);
    // At most one page of records is kept, however many the server sends.
    m_records = LogList_Model::listFrom(o.value(QStringLiteral("data")).toArray(), LogPageTools::PageSize);
    ui->label_des->setText(LogPageTools::pageLine(m_paging.page, m_paging.pages, m_paging.total));
    showListView();
}

void LogListWidget::showListView()
{
    ui->listWidget->clearItems();
    for (const LogList_Model::ItemData &d : qAsConst(m_records)) {
        auto *row = new LogListItemView(nullptr);
        row->setItemData(d);
        // Each connection captures its own copy of the record, so a click opens that row's data
        // even after m_records changes.
        connect(row, &LogListItemView::showItemDetail, this, [this, d] { clickItemDetail(d); });
        ui->listWidget->addItemWidget(row);
    }
    // Rows are cleared first, so an empty result shows only the no-data page.
    if (m_records.isEmpty())
        ui->listWidget->showNoDataPage();
}

void LogListWidget::clickItemDetail(LogList_Model::ItemData data)
{
    // Records without a positive id have nothing to open.
    if (data.itemid <= 0)
        return;
    if (LogList_Model::isHouse(data.itemtype)) {
        // The id is clamped into int range before narrowing: an id of 5000000000 becomes
        // 2147483647 rather than wrapping. Item types other than 1 to 4 do nothing.
        openHouseDetail(int(qBound<qint64>(0, data.itemid, std::numeric_limits<int>::max())));
    } else if (data.itemtype == 3) {
        showCustomerDetail(int(qBound<qint64>(0, data.itemid, std::numeric_limits<int>::max())), 1);
    } else if (data.itemtype == 4) {
        openContractDetail(1, int(qBound<qint64>(0, data.itemid, std::numeric_limits<int>::max())));
    }
}

void LogListWidget::openHouseDetail(int itemid)
{
    LogPageTools::openHouse(this, itemid);
}

void LogListWidget::showCustomerDetail(int id, int type)
{
    SiblingLibrary::call<SiblingExports::LoadCustomerDetailFn>(QStringLiteral("kv_clients.dll"), "loadCustomerDetail",
                                                               SiblingLibrary::Report, type, this,
                                                               QString::number(id), 1);
}

void LogListWidget::openContractDetail(int type, int id)
{
    SiblingLibrary::call<SiblingExports::ShowContractDetailFn>(QStringLiteral("kv_contracts.dll"), "showContractDetail",
                                                               SiblingLibrary::Report, this, type, QString::number(id));
}

// ---- export ---------------------------------------------------------------

void LogListWidget::exportExcel()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString name = QFileDialog::getSaveFileName(this, QStringLiteral("导出操作日志"),
                                                      QDir(folder).filePath(QStringLiteral("操作日志.xlsx")),
                                                      QStringLiteral("Excel (*.xlsx)"));
    // A cancelled dialog returns an empty name, and nothing is exported.
    if (!name.isEmpty())
        exportTo(name);
}

void LogListWidget::exportTo(const QString &fileName)
{
    // A live overlay marks a running export; a second export is refused until finishExport clears
    // it.
    if (m_export.overlay) {
        AlertWidget::warn(QStringLiteral("正在导出，请稍候！"));
        return;
    }
    QString target = fileName;
    // The suffix is added only when it is missing in every letter case: "log" becomes "log.xlsx",
    // while "log.XLSX" stays as it is.
    if (!target.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        target += QStringLiteral(".xlsx");
    // The filters are copied now, so changing them during the export cannot mix two result sets. A
    // total of -1 means unknown until the first page answers.
    m_export.serial = ++m_serial;
    m_export.fileName = target;
    m_export.filters = filterParams();
    m_export.rows.clear();
    m_export.total = -1;
    m_export.overlay = WaitingOverlay::show(this, true, QStringLiteral("正在导出..."));
    exportPage(1);
}

void LogListWidget::exportPage(int page)
{
    QVariantMap p = m_export.filters;
    p.insert(QStringLiteral("pagesize"), QString::number(ExportPageSize));
    p.insert(QStringLiteral("pageindex"), QString::number(page));
    // Both handlers compare against this serial. finishExport resets m_export.serial to 0, so
    // replies arriving after an export has ended are ignored.
    const int serial = m_export.serial;
    auto *request = PageRequest::create(this);
    // The export reports its own failure once, not an alert per page.
    request->disableAlert();
    connect(request, &NetRequestObjecet::loadFail, this, [this, serial](int, QString message) {
        if (serial == m_export.serial)
            finishExport(false, message.isEmpty() ? QStringLiteral("网络异常，请检查网络后重试") : message);
    });
    connect(request, &NetRequestObjecet::loadSuccess, this, [this, serial, page](QJsonValue value) {
        if (serial != m_export.serial)
            return;
        const QJsonObject o = value.toObject();
        if (!value.isObject() || !o.value(QStringLiteral("data")).isArray()) {
            finishExport(false, QStringLiteral("服务器返回的数据无法识别"));
            return;
        }
        // The total is read from the first page only and is capped at ExportLimit.
        if (m_export.total < 0)
            m_export.total = qMin<qint64>(checked::count(o.value(QStringLiteral("total")), ExportLimit * 10), ExportLimit);
        const QList<LogList_Model::ItemData> got =
            LogList_Model::listFrom(o.value(QStringLiteral("data")).toArray(), ExportPageSize);
        m_export.rows += got;
        if (m_export.overlay)
            m_export.overlay->setWaitWord(QStringLiteral("正在导出 %1/%2").arg(m_export.rows.size()).arg(m_export.total));
        // Example: a total of 250 gives 3 pages. Pages 1 and 2 bring 100 rows each and page 3
        // brings 50, which is short, so the export finishes with 250 rows.
        const qint64 pages = (m_export.total + ExportPageSize - 1) / ExportPageSize;
        // Any one of the three conditions ends the export, so a server that keeps sending full
        // pages still stops at the total or the page count.
        if (got.size() < ExportPageSize || m_export.rows.size() >= m_export.total || page >= pages) {
            finishExport(true, QString());
            return;
        }
        // The next page is requested only after this one has arrived, so at most one export
        // request is in flight at a time.
        exportPage(page + 1);
    });
    request->request(Base_URL::log_operationLogList(), p, NetRequestObjecet::Get);
}

void LogListWidget::finishExport(bool ok, const QString &message)
{
    // The file name and rows are copied before m_export is reset. The reset comes before any
    // alert, so a new export can start at once.
    const QString target = m_export.fileName;
    // Caps the rows at ExportLimit.
    const QList<LogList_Model::ItemData> records = m_export.rows.mid(0, ExportLimit);
    WaitingOverlay::close(m_export.overlay.data());
    m_export = Export();
    if (!ok) {
        AlertWidget::error(QStringLiteral("导出失败：%1").arg(message));
        emit exportFinished(false, QString());
        return;
    }
    if (records.isEmpty()) {
        AlertWidget::warn(QStringLiteral("没有可导出的记录！"));
        emit exportFinished(false, QString());
        return;
    }

    QList<QVariantMap> rows;
    rows.reserve(records.size() + 1);
    const QStringList titles = {QStringLiteral("操作时间"), QStringLiteral("操作人"), QStringLiteral("部门"),
                                QStringLiteral("操作类型"), QStringLiteral("操作内容")};
    QVariantMap head;
    for (int i = 0; i < titles.size(); ++i)
        head.insert(QStringLiteral("colunm_%1").arg(i), titles.at(i));
    rows << head;
    for (const LogList_Model::ItemData &d : records) {
        rows << QVariantMap{{QStringLiteral("colunm_0"), d.time},
                            {QStringLiteral("colunm_1"), d.agentName},
                            {QStringLiteral("colunm_2"), d.agentDept},
                            {QStringLiteral("colunm_3"), d.typeName},
                            {QStringLiteral("colunm_4"), LogList_Model::contentText(d)}};
    }

    // Written beside the target and moved into place only when complete, so
    // a failed write never leaves a half file under the chosen name.
    const QString part = target + QStringLiteral(".part");
    // A leftover part file from an earlier attempt is removed first, so the check below cannot
    // pass on old content.
    QFile::remove(part);
    const bool called = SiblingLibrary::call<SiblingExports::SaveStandardDataToExcelFn>(
        QStringLiteral("kv_sheet.dll"), "saveStandardDataToExcel", SiblingLibrary::Report, part, rows, QVariantMap());
    QFile written(part);
    // A finished .xlsx is a ZIP archive and so begins with the local file header bytes PK\x03\x04.
    // A missing, empty or other file counts as failed.
    bool good = called && written.open(QIODevice::ReadOnly) && written.size() > 0 && written.read(4) == QByteArray("PK\x03\x04", 4);
    written.close();
    if (good) {
        // QFile::rename does not overwrite an existing file, so the old target is removed first.
        QFile::remove(target);
        good = QFile::rename(part, target);
    }
    if (!good) {
        // Any failed write removes the part file.
        QFile::remove(part);
        if (!called && !SiblingLibrary::exists(QStringLiteral("kv_sheet.dll"))) {
            // The module repair has already said what is missing.
            emit exportFinished(false, QString());
            return;
        }
        AlertWidget::error(QStringLiteral("导出失败：Excel文件没有写成功，请检查保存位置后重试！"));
        emit exportFinished(false, QString());
        return;
    }
    // The success toast stays for 2000 ms. exportFinished is emitted on every path, but carries
    // the file name only here.
    AlertFlashWidget::success(QStringLiteral("导出Excel表完成！"), 2000, this);
    emit exportFinished(true, target);
}
