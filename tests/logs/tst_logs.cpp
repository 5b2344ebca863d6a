/*
 * Qt Test suite that drives the operation-log and fishing-log widgets against a scripted
 * FakeServer, checking the requests they send, the text they display and the alerts they raise.
 * init resets the DataCenter session to one fixed user, company and city, clears the server's
 * script and request log, and installs default replies for the house-book config and the log list,
 * so each test starts from one known page. Widgets request data as soon as they are constructed,
 * so tests override a route with m_server.on before building the widget. AlertProbe answers alerts
 * with the chosen button and records their texts, and cleanup closes any left open. The last test
 * runs against a real platform server and skips if that server cannot start.
 */
#include "AlertProbe.h"
#include "BaseSqlObject.h"
#include "CustomListWidget.h"
#include "DataCenter.h"
#include "DemoSession.h"
#include "DiaoYuLogListWidget.h"
#include "DiaoYuLogsListItemView.h"
#include "CommonSignalTool.h"
#include "FakeServer.h"
#include "HouseDetailWindow.h"
#include "KvDllUpdateWidget.h"
#include "LogListItemView.h"
#include "LogListWidget.h"
#include "NetRequestObjecet.h"
#include "PlatformServer.h"
#include "SiblingLibrary.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

#include <zip.h>

namespace {

// Builds one record whose fields vary with i: the minute is i % 60, zero-padded (i = 5 gives
// "10:05:00"), itemid is 100000 + i, and the item name ends in i. Each key in overrides replaces
// the default whole, so a nested agent object is replaced, not merged.
QJsonObject logRecord(int i, const QJsonObject &overrides = QJsonObject())
{
    QJsonObject o{{"time", QStringLiteral("2026-12-01 10:%1:00").arg(i % 60, 2, 10, QLatin1Char('0'))},
                  {"agent", QJsonObject{{"userid", 500002}, {"name", "王芳"}, {"deptname", "锦江1号店"}}},
                  {"typeName", "房源查看"},
                  {"operationType", 2},
                  {"action", "查看了房源"},
                  {"itemtype", 1},
                  {"itemid", 100000 + i},
                  {"itemName", QStringLiteral("锦江花园 %1").arg(i)},
                  {"describe", ""}};
    for (auto it = overrides.begin(); it != overrides.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

// A server page body with the given total and count records numbered from `from`, so the total can
// differ from the number of records returned.
QJsonObject logPage(qint64 total, int from, int count)
{
    QJsonArray data;
    for (int i = 0; i < count; ++i)
        data.append(logRecord(from + i));
    return QJsonObject{{"total", total}, {"data", data}};
}

// Decodes the request's query string into a map; for a repeated key the last value wins, because
// QMap::insert replaces.
QMap<QString, QString> queryOf(const FakeServer::Request &r)
{
    QMap<QString, QString> out;
    for (const auto &item : QUrlQuery(r.query).queryItems(QUrl::FullyDecoded))
        out.insert(item.first, item.second);
    return out;
}

// The first sheet's rows of an .xlsx file, read with libzip: the count of
// <row> elements and the shared strings in order.
struct SheetText
{
    // -1 marks a file whose sheet could not be read, as distinct from a sheet with zero rows.
    int rows = -1;
    QString strings;
};

// Reads one zip entry whole. It returns an empty array when the archive will not open or the entry
// is missing or cannot be opened, and it closes the archive on every path after a successful open.
QByteArray zipEntry(const QString &file, const char *name)
{
    int err = 0;
    zip_t *z = zip_open(file.toUtf8().constData(), ZIP_RDONLY, &err);
    if (!z)
        return QByteArray();
    QByteArray out;
    zip_stat_t st;
    if (zip_stat(z, name, 0, &st) == 0) {
        if (zip_file_t *f = zip_fopen(z, name, 0)) {
            out.resize(int(st.size));
            zip_fread(f, out.data(), st.size);
            zip_fclose(f);
        }
    }
    zip_close(z);
    return out;
}

SheetText readSheet(const QString &file)
{
    SheetText t;
    const QByteArray sheet = zipEntry(file, "xl/worksheets/sheet1.xml");
    if (sheet.isEmpty())
        return t;
    // The trailing space in "<row " keeps other tags that start with "row" out of the count; the
    // title row counts as one.
    t.rows = sheet.count("<row ");
    // Shared strings are kept as raw XML, so text appears escaped as the file stores it, for
    // example &amp;.
    t.strings = QString::fromUtf8(zipEntry(file, "xl/sharedStrings.xml"));
    return t;
}

} // namespace

class TestLogs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void requestCarriesFilters();
    void pagingLineAndWarnings_data();
    void pagingLineAndWarnings();
    void fishingButtonOnlyForFishermen_data();
    void fishingButtonOnlyForFishermen();
    void hostileTextShowsLiterally();
    void staleReplyDropped();
    void onlyHousesOpenHouses_data();
    void onlyHousesOpenHouses();
    void exportWritesEveryPage();
    void failedExportLeavesNoFile();

    void fishingRequestAndRows();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void missingHouseBookModule();
    void decoyFormSavesThroughServer();
    void hostHouseDetailRecordsView();

    void againstPlatformServer();

private:
    FakeServer m_server;
    QTemporaryDir m_app;
};

void TestLogs::initTestCase()
{
    // Test mode points QStandardPaths at test locations, so the suite does not use the user's real
    // folders.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_server.start());
}

void TestLogs::init()
{
    // Every test starts as user 500001; the fisherman lists in the data rows must match this id.
    DataCenter::resetSession();
    DataCenter::YongHuID = QStringLiteral("500001");
    DataCenter::CompanyID = QStringLiteral("1001");
    DataCenter::CityID = QStringLiteral("510100");
    DataCenter::UserPhoneNumber = QStringLiteral("17100000001");
    // Order matters: clearScript drops the previous test's routes before the defaults below are
    // added.
    m_server.useForAllBases();
    m_server.clearScript();
    m_server.clearRequests();
    // The default config lists no fishermen, so the fishing-log button stays hidden unless a test
    // overrides this route.
    m_server.on(QStringLiteral("app/gethousebookconfig"), FakeServer::envelope(QJsonObject{{"fisherman", "[]"}}));
    m_server.on(QStringLiteral("log/operationLogList"), FakeServer::envelope(logPage(3, 0, 3)));
    // KV_BIN_DIR is where sibling libraries are looked up; missingHouseBookModule swaps in an
    // empty folder.
    SiblingLibrary::setApplicationDir(qEnvironmentVariable("KV_BIN_DIR"));
}

void TestLogs::cleanup()
{
    AlertProbe::closeAll();
    // Reset so that a later test does not inherit a folder that was removed along with its
    // QTemporaryDir.
    SiblingLibrary::setApplicationDir(QString());
}

void TestLogs::requestCarriesFilters()
{
    LogListWidget page(nullptr);
    // The constructor alone sends the first request; QTRY spins the event loop until the reply
    // arrives.
    QTRY_COMPARE(m_server.count(QStringLiteral("log/operationLogList")), 1);
    QMap<QString, QString> q = queryOf(m_server.requestsTo(QStringLiteral("log/operationLogList")).first());
    QCOMPARE(q.value("pagesize"), QStringLiteral("20"));
    QCOMPARE(q.value("pageindex"), QStringLiteral("1"));
    QCOMPARE(q.value("operatorId"), QStringLiteral("0"));
    QVERIFY2(!q.contains("type"), "all operation types send no type");
    QVERIFY(!q.contains("startdate") && !q.contains("enddate"));

    // After the search, the type filter is sent and paging restarts at page 1.
    page.findChild<QComboBox *>("comboBox_type")->setCurrentIndex(2);
    page.findChild<QPushButton *>("pushButton_search")->click();
    QTRY_COMPARE(m_server.count(QStringLiteral("log/operationLogList")), 2);
    q = queryOf(m_server.requestsTo(QStringLiteral("log/operationLogList")).last());
    QCOMPARE(q.value("type"), QStringLiteral("2"));
    QCOMPARE(q.value("pageindex"), QStringLiteral("1"));
}

void TestLogs::pagingLineAndWarnings_data()
{
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("nextAllowed");
    // The line shows current/pages and the total, with pages = ceil(total / 20): 21 gives 2 pages,
    // and 0 gives "1/0". A negative total is shown as zero.
    QTest::newRow("empty") << qint64(0) << QStringLiteral("第1/0页，共0条") << false;
    QTest::newRow("one page") << qint64(20) << QStringLiteral("第1/1页，共20条") << false;
    QTest::newRow("partial second page") << qint64(21) << QStringLiteral("第1/2页，共21条") << true;
    QTest::newRow("negative total") << qint64(-5) << QStringLiteral("第1/0页，共0条") << false;
}

void TestLogs::pagingLineAndWarnings()
{
    QFETCH(qint64, total);
    QFETCH(QString, line);
    QFETCH(bool, nextAllowed);
    m_server.on(QStringLiteral("log/operationLogList"),
                FakeServer::envelope(logPage(total, 0, int(qBound<qint64>(0, total, 20)))));
    LogListWidget page(nullptr);
    auto *des = page.findChild<QLabel *>("label_des");
    QTRY_COMPARE(des->text(), line);

    // On page 1 the previous-page button only raises an alert and sends nothing.
    AlertProbe probe(AlertProbe::Know);
    page.findChild<QPushButton *>("pushButton_last")->click();
    QVERIFY(probe.waitForAlerts(1));
    QCOMPARE(probe.alertTexts().last(), QStringLiteral("已经是第一页了！"));

    page.findChild<QPushButton *>("pushButton_next")->click();
    // Next sends pageindex 2 only when there is more than one page; otherwise it alerts and no
    // second request goes out.
    if (nextAllowed) {
        QTRY_COMPARE(m_server.count(QStringLiteral("log/operationLogList")), 2);
        QCOMPARE(queryOf(m_server.requestsTo(QStringLiteral("log/operationLogList")).last()).value("pageindex"),
                 QStringLiteral("2"));
    } else {
        QVERIFY(probe.waitForAlerts(2));
        QCOMPARE(probe.alertTexts().last(), QStringLiteral("已经是最后一页了！"));
        QCOMPARE(m_server.count(QStringLiteral("log/operationLogList")), 1);
    }
}

void TestLogs::fishingButtonOnlyForFishermen_data()
{
    QTest::addColumn<QJsonValue>("fisherman");
    QTest::addColumn<bool>("visible");
    // The fisherman value may be JSON text or an array, and yonghuid may be a string or a number;
    // each must match user 500001 from init. Another user, an empty list, malformed text or null
    // all hide the button.
    QTest::newRow("listed as text") << QJsonValue("[{\"yonghuid\":\"500001\",\"name\":\"陈总\"}]") << true;
    QTest::newRow("listed as number") << QJsonValue("[{\"yonghuid\":500001}]") << true;
    QTest::newRow("array itself") << QJsonValue(QJsonArray{QJsonObject{{"yonghuid", "500001"}}}) << true;
    QTest::newRow("someone else") << QJsonValue("[{\"yonghuid\":\"500002\"}]") << false;
    QTest::newRow("empty") << QJsonValue("[]") << false;
    QTest::newRow("not json") << QJsonValue("{{{") << false;
    QTest::newRow("null") << QJsonValue() << false;
}

void TestLogs::fishingButtonOnlyForFishermen()
{
    QFETCH(QJsonValue, fisherman);
    QFETCH(bool, visible);
    m_server.on(QStringLiteral("app/gethousebookconfig"), FakeServer::envelope(QJsonObject{{"fisherman", fisherman}}));
    LogListWidget page(nullptr);
    page.show();
    auto *button = page.findChild<QPushButton *>("pushButton_diaoYu_logs");
    QTRY_COMPARE(m_server.count(QStringLiteral("app/gethousebookconfig")), 1);
    // The extra wait after the config reply gives the widget time to apply visibility before the
    // check.
    QTest::qWait(100);
    QCOMPARE(button->isVisible(), visible);
    if (visible) {
        // Clicking the visible button emits showSelfDiaoYuLogs exactly once.
        QSignalSpy spy(&page, &LogListWidget::showSelfDiaoYuLogs);
        button->click();
        QCOMPARE(spy.count(), 1);
    }
}

void TestLogs::hostileTextShowsLiterally()
{
    // Markup sits in several fields, one action is a million characters long, and two entries are
    // not objects; only the two objects become rows.
    QJsonArray data{logRecord(1, QJsonObject{{"action", "<b>改</b>"},
                                             {"itemName", "<img src=\"/etc/passwd\">"},
                                             {"describe", "<a href=\"x\">点我</a>"},
                                             {"agent", QJsonObject{{"name", "<i>王</i>"}, {"deptname", "店"}}}}),
                    logRecord(2, QJsonObject{{"action", QString(1000000, QLatin1Char('x'))}}),
                    QJsonValue("not an object"), QJsonValue()};
    m_server.on(QStringLiteral("log/operationLogList"), FakeServer::envelope(QJsonObject{{"total", 2}, {"data", data}}));
    LogListWidget page(nullptr);
    QTRY_COMPARE(page.rowViews().size(), 2);
    auto *content = page.rowViews().first()->findChild<QLabel *>("label_content");
    // label_content holds the user text with entities escaped, so the markup shows as text and is
    // not interpreted.
    QVERIFY(content->text().contains("&lt;b&gt;改&lt;/b&gt;"));
    QVERIFY(content->text().contains("&lt;img src=&quot;/etc/passwd&quot;&gt;"));
    QVERIFY(content->text().contains("&lt;a href=&quot;x&quot;&gt;"));
    // label_people uses plain-text format, so the markup is shown raw without escaping; name and
    // deptname are joined with a hyphen.
    QCOMPARE(page.rowViews().first()->findChild<QLabel *>("label_people")->text(), QStringLiteral("<i>王</i>-店"));
    QCOMPARE(page.rowViews().first()->findChild<QLabel *>("label_people")->textFormat(), Qt::PlainText);
    // A megabyte of text is cut to a readable line.
    QVERIFY(page.rowViews().at(1)->findChild<QLabel *>("label_content")->text().size() < 1000);
}

void TestLogs::staleReplyDropped()
{
    // The first request answers late with other data; the search that
    // followed it must win.
    int n = 0;
    // The counter sees the calls in order: the first call answers after 700 ms with a 99-record
    // page, and later calls answer at once with 5 records.
    m_server.on(QStringLiteral("log/operationLogList"), [&n](const FakeServer::Request &) {
        ++n;
        if (n == 1)
            return FakeServer::delayed(FakeServer::envelope(logPage(99, 500, 20)), 700);
        return FakeServer::envelope(logPage(5, 0, 5));
    });
    LogListWidget page(nullptr);
    QTRY_COMPARE(m_server.count(QStringLiteral("log/operationLogList")), 1);
    page.findChild<QPushButton *>("pushButton_search")->click();
    QTRY_COMPARE(page.records().size(), 5);
    // Waits past the 700 ms delay so the late reply arrives; the records and the total must still
    // come from the later search.
    QTest::qWait(1000);
    QCOMPARE(page.records().size(), 5);
    QCOMPARE(page.paging().total, qint64(5));
}

void TestLogs::onlyHousesOpenHouses_data()
{
    QTest::addColumn<int>("itemtype");
    QTest::addColumn<qint64>("itemid");
    QTest::addColumn<bool>("houseLookup");
    // Only itemtypes 1 and 2 with a nonzero itemid start a house lookup; other types and itemid 0
    // raise no alert.
    QTest::newRow("sale house") << 1 << qint64(424242) << true;
    QTest::newRow("rent house") << 2 << qint64(424243) << true;
    QTest::newRow("staff") << 5 << qint64(7) << false;
    QTest::newRow("department") << 6 << qint64(7) << false;
    QTest::newRow("no item") << 1 << qint64(0) << false;
}

void TestLogs::onlyHousesOpenHouses()
{
    QFETCH(int, itemtype);
    QFETCH(qint64, itemid);
    QFETCH(bool, houseLookup);
    LogListWidget page(nullptr);
    AlertProbe probe(AlertProbe::Know);
    LogList_Model::ItemData d;
    d.itemtype = itemtype;
    d.itemid = itemid;
    page.clickItemDetail(d);
    if (houseLookup) {
        // The house is not in this user's local house book.
        QVERIFY(probe.waitForAlerts(1, 10000));
        QCOMPARE(probe.alerts().first().kind, 1);
        QCOMPARE(probe.alertTexts().first(), QStringLiteral("您没有查看该房源的权限或者该房源已不存在了！"));
    } else {
        QTest::qWait(300);
        QVERIFY(probe.alerts().isEmpty());
    }
}

void TestLogs::exportWritesEveryPage()
{
    // 250 records in pages of 100, one with text that must stay literal.
    m_server.on(QStringLiteral("log/operationLogList"), [](const FakeServer::Request &r) {
        const QMap<QString, QString> q = queryOf(r);
        const int size = q.value("pagesize").toInt();
        const int index = q.value("pageindex").toInt();
        const int from = (index - 1) * size;
        QJsonObject body = logPage(250, from, qBound(0, 250 - from, size));
        if (index == 1) {
            QJsonArray data = body.value("data").toArray();
            data.replace(0, logRecord(0, QJsonObject{{"action", "<x>&"}}));
            body.insert("data", data);
        }
        return FakeServer::envelope(body);
    });
    LogListWidget page(nullptr);
    QTRY_COMPARE(page.records().size(), 20);
    // Cleared so that the count below covers only export requests and not the initial 20-row load.
    m_server.clearRequests();
    QTemporaryDir dir;
    // The target has no extension; the export appends .xlsx and reports that path in
    // exportFinished.
    const QString target = dir.filePath("日志");
    QSignalSpy done(&page, &LogListWidget::exportFinished);
    page.exportTo(target);
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 15000);
    QCOMPARE(done.first().at(0).toBool(), true);
    QCOMPARE(done.first().at(1).toString(), target + ".xlsx");
    // Exactly three requests: the export pages on its own, apart from the 20-row view.
    QCOMPARE(m_server.count(QStringLiteral("log/operationLogList")), 3);
    const SheetText sheet = readSheet(target + ".xlsx");
    QCOMPARE(sheet.rows, 251); // the title row and every record
    QVERIFY(sheet.strings.contains(QStringLiteral("操作时间")));
    QVERIFY(sheet.strings.contains(QStringLiteral("锦江花园 249")));
    // The < and & of that record are escaped once in the stored XML.
    QVERIFY(sheet.strings.contains(QStringLiteral("&lt;x&gt;&amp;")));
    // No .part file may remain next to the result after a successful export.
    QVERIFY(!QFile::exists(target + ".xlsx.part"));
}

void TestLogs::failedExportLeavesNoFile()
{
    // Page 2 fails with a raw 502, so the export fails partway through, after page 1 has
    // succeeded.
    m_server.on(QStringLiteral("log/operationLogList"), [](const FakeServer::Request &r) {
        if (queryOf(r).value("pageindex") == "2")
            return FakeServer::raw("gateway down", 502);
        return FakeServer::envelope(logPage(250, 0, queryOf(r).value("pagesize").toInt()));
    });
    LogListWidget page(nullptr);
    QTRY_COMPARE(page.records().size(), 20);
    QTemporaryDir dir;
    const QString target = dir.filePath("log.xlsx");
    AlertProbe probe(AlertProbe::Know);
    QSignalSpy done(&page, &LogListWidget::exportFinished);
    page.exportTo(target);
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 15000);
    QCOMPARE(done.first().at(0).toBool(), false);
    QVERIFY(probe.waitForAlerts(1));
    // The failure is reported in exactly one alert, with no success notice, and the folder is left
    // without any file.
    QCOMPARE(probe.alerts().size(), 1);
    QVERIFY(probe.alertTexts().first().startsWith(QStringLiteral("导出失败")));
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    QVERIFY(probe.noticeTexts().isEmpty());
}

void TestLogs::fishingRequestAndRows()
{
    // The first user viewed twice and a second user once; the viewer line lists each name once, in
    // order.
    const QJsonArray fished{QJsonObject{{"yonghuid", 500009}, {"name", "李<b>四</b>"}, {"deptname", "锦江1号店"}, {"time", "2026-12-02 10:00:00"}},
                            QJsonObject{{"yonghuid", 500009}, {"name", "李<b>四</b>"}, {"deptname", "锦江1号店"}, {"time", "2026-12-01 10:00:00"}},
                            QJsonObject{{"yonghuid", 500010}, {"name", "赵六"}, {"deptname", ""}, {"time", "2026-11-30 09:00:00"}}};
    m_server.on(QStringLiteral("log/fishingList"),
                FakeServer::envelope(QJsonObject{{"total", 1},
                                                 {"data", QJsonArray{QJsonObject{{"houseid", 100048},
                                                                                 {"title", "观澜<家园>"},
                                                                                 {"time", "2026-12-01"},
                                                                                 {"lururen", "陈总"},
                                                                                 {"fisherman", "陈总"},
                                                                                 {"fished", fished}}}}}));
    DiaoYuLogListWidget page(nullptr);
    QTRY_COMPARE(page.rowViews().size(), 1);
    const QMap<QString, QString> q = queryOf(m_server.requestsTo(QStringLiteral("log/fishingList")).first());
    QCOMPARE(q.value("fishedid"), QStringLiteral("0"));
    QCOMPARE(q.value("pagesize"), QStringLiteral("20"));
    DiaoYuLogsListItemView *row = page.rowViews().first();
    // The viewer label shows names raw, markup included, while the house title and the history are
    // escaped.
    QCOMPARE(row->findChild<QLabel *>("label_diaoyu_duixiang")->text(), QStringLiteral("被钓人：李<b>四</b>、赵六"));
    QVERIFY(row->findChild<QLabel *>("label_house")->text().contains("观澜&lt;家园&gt;"));
    const QString history = row->findChild<QLabel *>("label_history")->text();
    // The history shows the newest viewing as name (dept) time, plus a more-records link that
    // counts all three viewings.
    QVERIFY(history.contains("李&lt;b&gt;四&lt;/b&gt;（锦江1号店） 2026-12-02 10:00:00"));
    QVERIFY(history.contains(QStringLiteral("更多记录(3)")));
    // allViewingsHtml separates the three viewings with two <br/> tags.
    QCOMPARE(DiaoYuLogList_Model::allViewingsHtml(page.records().first()).count("<br/>"), 2);
    QCOMPARE(page.findChild<QLabel *>("label_des")->text(), QStringLiteral("第1/1页，共1条"));
}

void TestLogs::deleteAsksFirst_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("cancelled") << false;
    QTest::newRow("confirmed") << true;
}

void TestLogs::deleteAsksFirst()
{
    QFETCH(bool, confirm);
    bool deleted = false;
    // deleted flips when the delete route is hit, so every list reply after that comes back empty.
    m_server.on(QStringLiteral("log/fishingList"), [&deleted](const FakeServer::Request &) {
        QJsonArray data;
        if (!deleted)
            data.append(QJsonObject{{"houseid", 100048}, {"title", "观澜家园"}, {"fished", QJsonArray()}});
        return FakeServer::envelope(QJsonObject{{"total", data.size()}, {"data", data}});
    });
    m_server.on(QStringLiteral("app/FishHouseDelete"), [&deleted](const FakeServer::Request &) {
        deleted = true;
        return FakeServer::envelope(QJsonValue(), 200, "删除成功");
    });
    DiaoYuLogListWidget page(nullptr);
    QTRY_COMPARE(page.rowViews().size(), 1);
    // The probe answers the confirmation with Sure or Cancel according to the data row.
    AlertProbe probe(confirm ? AlertProbe::Sure : AlertProbe::Cancel);
    page.rowViews().first()->findChild<QPushButton *>("pushButton_delete")->click();
    QVERIFY(probe.waitForAlerts(1));
    QCOMPARE(probe.alertTexts().first(), QStringLiteral("您确定要删除该钓鱼房源吗？"));
    if (!confirm) {
        QTest::qWait(300);
        QCOMPARE(m_server.count(QStringLiteral("app/FishHouseDelete")), 0);
        QCOMPARE(page.rowViews().size(), 1);
        return;
    }
    QTRY_COMPARE(m_server.count(QStringLiteral("app/FishHouseDelete")), 1);
    // The delete sends the row's houseid as the form field id.
    QCOMPARE(m_server.requestsTo(QStringLiteral("app/FishHouseDelete")).first().formFields().value("id"),
             QStringLiteral("100048"));
    // The deleted house leaves the page.
    QTRY_COMPARE(page.records().size(), 0);
    QCOMPARE(page.rowViews().size(), 0);
}

void TestLogs::missingHouseBookModule()
{
    QTemporaryDir empty;
    // An empty folder means the house-book library cannot be found.
    SiblingLibrary::setApplicationDir(empty.path());
    m_server.on(QStringLiteral("log/fishingList"), FakeServer::envelope(QJsonObject{{"total", 0}, {"data", QJsonArray()}}));
    DiaoYuLogListWidget page(nullptr);
    // Adding a house needs that library, so with the library missing the repair window opens
    // instead.
    page.addHouse(1);
    // The repair window names the house book.
    KvDllUpdateWidget *repair = nullptr;
    QTRY_VERIFY([&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *r = qobject_cast<KvDllUpdateWidget *>(w))
                repair = r;
        }
        return repair != nullptr;
    }());
    QCOMPARE(repair->fileName(), QStringLiteral("kv_listings.dll"));
    QCOMPARE(repair->messageText(), QStringLiteral("缺少<房源本>组件！"));
    // Deleted here so the window does not carry over into later tests.
    delete repair;
}

void TestLogs::decoyFormSavesThroughServer()
{
    // A token put in the shared headers must reach the save request.
    DataCenter::HttpHeadMap = QVariantMap{{"token", "t-1"}};
    m_server.on(QStringLiteral("log/fishingList"), FakeServer::envelope(QJsonObject{{"total", 0}, {"data", QJsonArray()}}));
    int attempts = 0;
    m_server.on(QStringLiteral("app/FishHouseAdd"), [&attempts](const FakeServer::Request &) {
        // The first save is refused; the form stays open and says why.
        if (++attempts == 1)
            return FakeServer::envelope(QJsonValue(), 403, "您不是钓鱼人");
        return FakeServer::envelope(QJsonObject{{"houseid", 120001}});
    });
    DiaoYuLogListWidget page(nullptr);
    QTRY_COMPARE(m_server.count(QStringLiteral("log/fishingList")), 1);
    page.addHouse(2);
    QWidget *form = nullptr;
    // The form is found by its object name among the top-level widgets.
    QTRY_VERIFY([&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QLatin1String("kv_sibling_window") && w->isVisible())
                form = w;
        }
        return form != nullptr;
    }());
    // QPointer becomes null if the form deletes itself after a successful save, so the check below
    // holds either way.
    QPointer<QWidget> guard(form);
    auto *save = form->findChild<QPushButton *>("pushButton_save");
    // With the fields empty the form validates locally and sends nothing.
    save->click(); // nothing filled in: not sent
    QCOMPARE(m_server.count(QStringLiteral("app/FishHouseAdd")), 0);
    form->findChild<QLineEdit *>("lineEdit_price")->setText("3500");
    form->findChild<QLineEdit *>("lineEdit_area")->setText("88.5");
    form->findChild<QLineEdit *>("lineEdit_remark")->setText("a&b=c 张 三");
    save->click();
    // A refused save shows the server's message in label_status and does not reload the list.
    QTRY_COMPARE(form->findChild<QLabel *>("label_status")->text(), QStringLiteral("您不是钓鱼人"));
    QCOMPARE(m_server.count(QStringLiteral("log/fishingList")), 1);
    save->click();
    QTRY_VERIFY(guard.isNull() || !guard->isVisible());
    const FakeServer::Request sent = m_server.requestsTo(QStringLiteral("app/FishHouseAdd")).last();
    QCOMPARE(sent.header("token"), QStringLiteral("t-1"));
    // The body is form-encoded; a remark containing & and = must decode back exactly.
    QUrlQuery body(QString::fromUtf8(sent.body));
    QCOMPARE(body.queryItemValue("kind"), QStringLiteral("2"));
    QCOMPARE(body.queryItemValue("price"), QStringLiteral("3500"));
    QCOMPARE(body.queryItemValue("remark", QUrl::FullyDecoded), QStringLiteral("a&b=c 张 三"));
    // The page heard back once and reloaded.
    QTRY_COMPARE(m_server.count(QStringLiteral("log/fishingList")), 2);
    // The second wait confirms the list reloaded once, not twice.
    QTest::qWait(200);
    QCOMPARE(m_server.count(QStringLiteral("log/fishingList")), 2);
}

void TestLogs::hostHouseDetailRecordsView()
{
    DataCenter::HttpHeadMap = QVariantMap{{"token", "t-2"}};
    QWidget main;
    // listen makes main the parent of the detail windows that HouseDetail bus messages open.
    HouseDetailWindow::listen(&main);
    CommonSignalTool::Instance()->send_reviceMsg(QStringLiteral("HouseDetail"),
                                                 QVariantMap{{"id", 100048}, {"name", "<b>观澜家园</b>"}, {"types", 1}}, nullptr);
    QTRY_COMPARE(m_server.count(QStringLiteral("hbook/houseview")), 1);
    const FakeServer::Request r = m_server.requestsTo(QStringLiteral("hbook/houseview")).first();
    // The query carries only the id.
    QCOMPARE(r.query, QStringLiteral("id=100048"));
    QCOMPARE(r.header("token"), QStringLiteral("t-2"));
    auto *window = main.findChild<HouseDetailWindow *>();
    QVERIFY(window);
    bool literal = false;
    for (QLabel *l : window->findChildren<QLabel *>())
        literal = literal || (l->text() == QStringLiteral("<b>观澜家园</b>") && l->textFormat() == Qt::PlainText);
    QVERIFY(literal);
    // Other bus messages and houses without an id open nothing.
    CommonSignalTool::Instance()->send_reviceMsg(QStringLiteral("HouseDetail"), QVariantMap{{"id", 0}}, nullptr);
    CommonSignalTool::Instance()->send_reviceMsg(QStringLiteral("other"), QVariantMap{{"id", 5}}, nullptr);
    QTest::qWait(200);
    // There is still exactly one window after the id-0 message and the unrelated message.
    QCOMPARE(main.findChildren<HouseDetailWindow *>().size(), 1);
}

void TestLogs::againstPlatformServer()
{
    PlatformServer server;
    // Skips rather than fails when the server cannot start.
    if (!server.start())
        QSKIP("kv_server did not start");
    QVERIFY(DemoSession::login(server.baseUrl()));

    // The demo manager is a fisherman: the fishing log answers and a delete
    // made there shows at the top of the operation log.
    DiaoYuLogListWidget fishing(nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(!fishing.records().isEmpty(), 10000);
    const DiaoYuLogList_Model::ItemData decoy = fishing.records().first();
    AlertProbe probe(AlertProbe::Sure);
    fishing.deleteHouse(decoy);
    // Waits until the first record is a different house, which shows the delete reached the server
    // and the list reloaded.
    QTRY_VERIFY_WITH_TIMEOUT(!fishing.records().isEmpty() && fishing.records().first().houseid != decoy.houseid, 10000);

    // A company edit, a change made elsewhere in the module, is logged by
    // the server itself.
    NetRequestObjecet edit;
    QSignalSpy edited(&edit, &NetRequestObjecet::loadSuccess);
    edit.request(server.baseUrl() + QStringLiteral("workcenter/companyedit"),
                 QVariantMap{{"name", "安居示范房产经纪有限公司"}, {"sname", "安居示范"}}, NetRequestObjecet::Post);
    QTRY_COMPARE_WITH_TIMEOUT(edited.count(), 1, 10000);

    LogListWidget log(nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(log.records().size() >= 2, 10000);
    // Newest first: the company edit, made after the delete, heads the log.
    QCOMPARE(log.records().at(0).action, QStringLiteral("修改了公司信息"));
    QCOMPARE(log.records().at(1).action, QStringLiteral("删除了钓鱼房源"));
    QCOMPARE(log.records().first().agentName, QStringLiteral("陈总"));
    // isVisibleTo checks that the button would show, since the widget itself is never shown.
    QTRY_VERIFY(log.findChild<QPushButton *>("pushButton_diaoYu_logs")->isVisibleTo(&log));

    // A staff member who is no fisherman is refused by the server itself.
    QVERIFY(DemoSession::login(server.baseUrl(), QStringLiteral("13900000002")));
    NetRequestObjecet request;
    // disableAlert means the refusal raises no alert.
    request.disableAlert();
    QSignalSpy fail(&request, &NetRequestObjecet::loadFail);
    QSignalSpy ok(&request, &NetRequestObjecet::loadSuccess);
    request.request(server.baseUrl() + QStringLiteral("log/fishingList"), QVariantMap{{"pageindex", "1"}},
                    NetRequestObjecet::Get);
    // Waiting for either signal lets an unexpected success end the wait at once instead of timing
    // out.
    QTRY_COMPARE_WITH_TIMEOUT(fail.count() + ok.count(), 1, 10000);
    QCOMPARE(ok.count(), 0);
    QCOMPARE(fail.first().at(0).toInt(), 403);
}

// QTEST_MAIN creates the application and runs each private slot, with each _data slot supplying
// rows to the test of the same name.
QTEST_MAIN(TestLogs)
#include "tst_logs.moc"
