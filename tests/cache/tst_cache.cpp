/*
 * Tests of the cache layer, BaseSqlObject and its table classes, run against a FakeServer. They
 * cover file names and connections, the per-kind downloads, the paged house sync with its failure,
 * resume and corruption paths, the whole-database download, and the user permission readers. init
 * clears the server's script and request log and begins a new CacheSession, so counts start at
 * zero and files never mix; cleanup deletes the session's files. Results are read through spies on
 * loadDataSuccess, loadDataFinish and allLoadFinish and by querying the company file directly.
 */
#include "AlertProbe.h"
#include "CacheTestUtil.h"
#include "DemoSession.h"
#include "FakeServer.h"
#include "PlatformServer.h"
#include "SiblingLibrary.h"

#include "BaseMessage_SqlTable.h"
#include "BaseSqlObject.h"
#include "CommunityMessage_DataSqlTable.h"
#include "CompanySQLConfig_DataSqltable.h"
#include "HouseBookSet_SqlTable.h"
#include "HouseMessage_DataSqlTable.h"
#include "UserMessage_DataSqlTable.h"

#include "Base_URL.h"
#include "CacheSchema.h"
#include "HostSettings.h"

#include "CommonSignalTool.h"
#include "DataCenter.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QThread>
#include <QUrlQuery>
#include <QtTest>

#include <sqlite3.h>

class tst_Cache : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void fileNames_data();
    void fileNames();
    void noUserOpensNothing();
    void connectionNamesCarryThreadId();
    void companyDatabaseKeepsWriteAheadLog();
    void jointSaleUsesItsOwnTables();

    void immediateKinds_data();
    void immediateKinds();
    void silentOnLoginWindow();
    void outOfRangeNeverFinishesAll_data();
    void outOfRangeNeverFinishesAll();
    void downloadStoresKind_data();
    void downloadStoresKind();
    void failedDownloadFinishesWithoutSuccess();
    void jointSaleCompanyIdIsAWholeNumber_data();
    void jointSaleCompanyIdIsAWholeNumber();

    void syncWalksPagesUntilNoNextPage();
    void failedPageEndsSyncAndNextSyncResumes();
    void pageLandsWholeOrNotAtAll();
    void pagesBeforeAFailedOneAreKept();
    void runningSyncBlocksSecondOne();

    void corruptFileReadsNothingAndIsRebuilt();
    void damagedPagesAreSetAsideAndRebuilt();
    void syncEndsWhenPagesBringNothingNew_data();
    void syncEndsWhenPagesBringNothingNew();
    void refusedNumbersAreSkippedAndCounted();
    void syncStoresEveryMemberType();
    void batchRaisesAtMostOneAlert();
    void failedWholeDatabaseEndsSync_data();
    void failedWholeDatabaseEndsSync();
    void wholeDatabaseFromPlatformServer();

    void userReaders();
    void permissionRanges_data();
    void permissionRanges();

private:
    // Writes the init, userauth and bumens columns of the user table as compact JSON text.
    void storeUser(const QJsonValue &init, const QJsonValue &auth, const QJsonValue &bumens);
    // Builds one app/synchousebook page with the given house ids, stamp and next-page flag.
    QJsonObject page(const QList<int> &ids, const QString &stamp, bool next);

    FakeServer m_server;
    CacheSession m_session;
};

void tst_Cache::initTestCase()
{
    QVERIFY(m_server.start());
}

void tst_Cache::cleanupTestCase()
{
    m_server.stop();
}

void tst_Cache::init()
{
    // Handlers from the previous test are dropped, so each test scripts only the paths it needs.
    m_server.clearScript();
    m_server.clearRequests();
    m_server.useForAllBases();
    // A new phone and company per test, so the expected file names and the empty-cache checks
    // hold.
    m_session.begin();
}

void tst_Cache::cleanup()
{
    m_session.remove();
}

void tst_Cache::fileNames_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("jointSale");
    QTest::newRow("user") << 0 << false;
    QTest::newRow("user, joint sale: same file") << 0 << true;
    QTest::newRow("company") << 1 << false;
    QTest::newRow("company, joint sale") << 1 << true;
}

void tst_Cache::fileNames()
{
    QFETCH(int, type);
    QFETCH(bool, jointSale);
    const auto t = BaseSqlObject::DBTYPE(type);
    QString key;
    QString folder;
    if (t == BaseSqlObject::UserDB) {
        key = DataCenter::UserPhoneNumber;
        folder = QCoreApplication::applicationDirPath();
    } else {
        // The user file is keyed by the phone alone, so joint sale does not change it. The company
        // file is keyed by the company or joint-sale id followed by "v2.0".
        key = (jointSale ? DataCenter::JointSaleCompanyId : DataCenter::CompanyID) + QStringLiteral("v2.0");
        folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    }
    // The name uses 16 of the 32 hex characters of the key's MD5, starting at the ninth, after
    // "cp-" for the user file or "c-" for the company file.
    const QString digest =
        QString::fromLatin1(QCryptographicHash::hash(key.toLatin1(), QCryptographicHash::Md5).toHex());
    const QString expected =
        QStringLiteral("%1/sql/4_2_0_1/%2%3.db")
            .arg(folder, t == BaseSqlObject::UserDB ? QStringLiteral("cp-") : QStringLiteral("c-"), digest.mid(8, 16));
    BaseSqlObject a(nullptr, jointSale);
    BaseSqlObject b(nullptr, jointSale);
    QCOMPARE(a.getDBAddress(t), expected);
    QCOMPARE(b.getDBAddress(t), expected); // the same key maps to the same file
    // The sql folder exists once an address has been asked for, so opening the file cannot fail on
    // a missing folder.
    QVERIFY(QDir(QFileInfo(expected).absolutePath()).exists());

    // Another phone gets a file of its own.
    if (t == BaseSqlObject::UserDB) {
        // The address follows the global phone at once, even on an object built earlier. The phone
        // is restored so cleanup deletes the right files.
        DataCenter::UserPhoneNumber = QStringLiteral("18000000001");
        QVERIFY(a.getDBAddress(t) != expected);
        DataCenter::UserPhoneNumber = m_session.phone;
    }
}

void tst_Cache::noUserOpensNothing()
{
    // With no phone there is no user file name. Both the user and company databases are then
    // invalid, so writes fail and reads come back empty instead of opening a file.
    DataCenter::UserPhoneNumber.clear();
    BaseMessage_SqlTable t;
    QVERIFY(t.getDBAddress(BaseSqlObject::UserDB).isEmpty());
    QVERIFY(!t.database(BaseSqlObject::UserDB).isValid());
    QVERIFY(!t.database(BaseSqlObject::CompanyDB).isValid());
    QVERIFY(!t.setValue(QStringLiteral("job"), QStringLiteral("[]")));
    QVERIFY(t.jobList().isEmpty());
    QVERIFY(!t.isHaveTable(QStringLiteral("basemessage"), BaseSqlObject::UserDB));
    DataCenter::UserPhoneNumber = m_session.phone;
}

void tst_Cache::connectionNamesCarryThreadId()
{
    // Emptied first, so the records checked below come only from this test.
    DataCenter::sqlConnectList.clear();
    BaseSqlObject gui;
    QVERIFY(gui.database(BaseSqlObject::UserDB).isOpen());
    QVERIFY(gui.database(BaseSqlObject::CompanyDB).isOpen());
    const QString tid = QString::number(quintptr(QThread::currentThreadId()));
    // Names carry the thread id, so each thread opens its own connection. The company and
    // joint-sale company connections get prefixes of their own.
    QCOMPARE(gui.connectionName(BaseSqlObject::UserDB), QStringLiteral("rmosqliteqzt-") + tid);
    QCOMPARE(gui.connectionName(BaseSqlObject::CompanyDB), QStringLiteral("company_rmosqliteqzt-") + tid);
    BaseSqlObject joint(nullptr, true);
    QCOMPARE(joint.connectionName(BaseSqlObject::CompanyDB), QStringLiteral("company_rmosqliteqzt_jointsale-") + tid);

    QString workerName;
    bool workerOpen = false;
    // A worker thread must open its own user connection under a different name and close it before
    // it exits.
    QThread *worker = QThread::create([&] {
        BaseSqlObject o;
        workerOpen = o.database(BaseSqlObject::UserDB).isOpen();
        workerName = o.connectionName(BaseSqlObject::UserDB);
        o.closeDB(BaseSqlObject::UserDB);
    });
    worker->start();
    QVERIFY(worker->wait(5000));
    delete worker;
    QVERIFY(workerOpen);
    QVERIFY(workerName.startsWith(QLatin1String("rmosqliteqzt-")));
    QVERIFY(workerName != gui.connectionName(BaseSqlObject::UserDB));

    QStringList recorded;
    for (const QVariantMap &m : DataCenter::sqlConnectList) {
        recorded << m.value(QStringLiteral("name")).toString();
        QVERIFY(m.value(QStringLiteral("time")).toDateTime().isValid());
    }
    // Each connection is recorded once with its time, even though database() was called several
    // times on the user one.
    QVERIFY(recorded.contains(gui.connectionName(BaseSqlObject::UserDB)));
    QVERIFY(recorded.contains(gui.connectionName(BaseSqlObject::CompanyDB)));
    QCOMPARE(recorded.count(gui.connectionName(BaseSqlObject::UserDB)), 1); // recorded once
    // removeAllConnect empties the list and removes the connection from QSqlDatabase.
    gui.removeAllConnect();
    QVERIFY(DataCenter::sqlConnectList.isEmpty());
    QVERIFY(!QSqlDatabase::contains(gui.connectionName(BaseSqlObject::UserDB)));
}

void tst_Cache::companyDatabaseKeepsWriteAheadLog()
{
    // Query threads read while the sync writes: the company file keeps a
    // write-ahead log, on every new connection to it.
    for (int round = 0; round < 2; ++round) {
        BaseSqlObject o;
        QSqlQuery q(o.database(BaseSqlObject::CompanyDB));
        QVERIFY(q.exec(QStringLiteral("PRAGMA journal_mode")) && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("wal"));
        QVERIFY(q.exec(QStringLiteral("PRAGMA synchronous")) && q.next());
        QCOMPARE(q.value(0).toInt(), 1); // NORMAL
        // The statement is finished before closeDB, so no active query still holds the connection.
        q.finish();
        o.closeDB(BaseSqlObject::CompanyDB);
    }
}

void tst_Cache::jointSaleUsesItsOwnTables()
{
    BaseMessage_SqlTable normal(nullptr, false);
    BaseMessage_SqlTable joint(nullptr, true);
    // The same key written through a normal and a joint-sale object must read back separately.
    QVERIFY(normal.setValue(QStringLiteral("job"), QStringLiteral("[{\"id\":1,\"name\":\"店长\"}]")));
    QVERIFY(joint.setValue(QStringLiteral("job"), QStringLiteral("[{\"id\":9,\"name\":\"联卖经理\"}]")));
    QCOMPARE(normal.jobNames(), QStringList{QStringLiteral("店长")});
    QCOMPARE(joint.jobNames(), QStringList{QStringLiteral("联卖经理")});
    // Both live in the same user file, under different table names.
    QCOMPARE(normal.getDBAddress(BaseSqlObject::UserDB), joint.getDBAddress(BaseSqlObject::UserDB));
    QSqlQuery q(normal.database(BaseSqlObject::UserDB));
    QVERIFY(q.exec(QStringLiteral("select name from sqlite_master where type='table' order by name")));
    QStringList tables;
    while (q.next())
        tables << q.value(0).toString();
    QVERIFY(tables.contains(QStringLiteral("basemessage")));
    QVERIFY(tables.contains(QStringLiteral("basemessage_jointsale")));

    // The joint-sale user table gets a manager init, and the normal user table must stay empty.
    UserMessage_DataSqlTable userJoint(nullptr, true);
    QVERIFY(userJoint.setColumn(QStringLiteral("init"), QStringLiteral("{\"ismanager\":1}")));
    UserMessage_DataSqlTable user(nullptr, false);
    QVERIFY(user.getUserRow().isEmpty()); // the normal user table is untouched
    QVERIFY(userJoint.isManager());
}

void tst_Cache::immediateKinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("8 stores") << 8;
    QTest::newRow("9 staff") << 9;
    QTest::newRow("21 staff departments") << 21;
}

// These kinds finish inside updataSqlData without a request. There is one success, one finish and
// one allLoadFinish, and two bus broadcasts: (1, kind) and then one whose first argument is 3.
void tst_Cache::immediateKinds()
{
    QFETCH(int, kind);
    BaseSqlObject o;
    QSignalSpy success(&o, &BaseSqlObject::loadDataSuccess);
    QSignalSpy finish(&o, &BaseSqlObject::loadDataFinish);
    QSignalSpy all(&o, &BaseSqlObject::allLoadFinish);
    QSignalSpy bus(CommonSignalTool::Instance(), &CommonSignalTool::baseSqlReq);
    o.updataSqlData(kind);
    // At once, without any request.
    QCOMPARE(success.count(), 1);
    QCOMPARE(success.at(0).at(0).toInt(), kind);
    QCOMPARE(finish.count(), 1);
    QCOMPARE(finish.at(0).at(0).toInt(), kind);
    QCOMPARE(all.count(), 1);
    QCOMPARE(bus.count(), 2);
    QCOMPARE(bus.at(0).at(0).toInt(), 1);
    QCOMPARE(bus.at(0).at(1).toInt(), kind);
    QCOMPARE(bus.at(1).at(0).toInt(), 3);
    // The short wait gives any late request time to arrive before the empty request log is
    // checked.
    QTest::qWait(50);
    QCOMPARE(m_server.requests().size(), 0);
}

void tst_Cache::silentOnLoginWindow()
{
    // On the login window the call emits nothing at all, not even loadDataFinish.
    DataCenter::CurrentWindow = QStringLiteral("Login");
    BaseSqlObject o;
    QSignalSpy success(&o, &BaseSqlObject::loadDataSuccess);
    QSignalSpy finish(&o, &BaseSqlObject::loadDataFinish);
    QSignalSpy bus(CommonSignalTool::Instance(), &CommonSignalTool::baseSqlReq);
    o.updataSqlData(8);
    QCOMPARE(success.count(), 0);
    QCOMPARE(finish.count(), 0);
    QCOMPARE(bus.count(), 0);
}

void tst_Cache::outOfRangeNeverFinishesAll_data()
{
    QTest::addColumn<QList<int>>("kinds");
    // 27, 0, 18 and -1 are the kinds treated as out of range. Only 8 and 9 among these rows
    // finish.
    QTest::newRow("8 and 27") << QList<int>{8, 27};
    QTest::newRow("0 and 8") << QList<int>{0, 8};
    QTest::newRow("18 and 9") << QList<int>{18, 9};
    QTest::newRow("-1") << QList<int>{-1};
}

void tst_Cache::outOfRangeNeverFinishesAll()
{
    QFETCH(QList<int>, kinds);
    BaseSqlObject o;
    QSignalSpy finish(&o, &BaseSqlObject::loadDataFinish);
    QSignalSpy all(&o, &BaseSqlObject::allLoadFinish);
    // One out-of-range kind in the list is enough to keep allLoadFinish from firing, while the
    // valid ones still finish.
    o.updataSqlData(kinds);
    QTest::qWait(100);
    QCOMPARE(all.count(), 0);
    // The valid kinds still report.
    int valid = 0;
    for (int k : kinds)
        valid += (k == 8 || k == 9) ? 1 : 0;
    QCOMPARE(finish.count(), valid);
    QCOMPARE(m_server.requests().size(), 0);
}

void tst_Cache::downloadStoresKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("data");
    // Each kind maps to one endpoint and canned data. The checks below read the stored result
    // through the reader that owns it.
    QTest::newRow("4 jobs") << 4 << "workcenter/jobposts"
                            << QByteArray(R"([{"id":1,"name":"店长"},{"id":2,"name":"置业顾问"}])");
    QTest::newRow("5 init") << 5 << "account/initialize"
                            << QByteArray(R"({"ismanager":1,"companyname":"安居","name":"陈总"})");
    QTest::newRow("11 rights") << 11 << "workcenter/currentauth"
                               << QByteArray(R"([{"id":1,"content":[{"id":3,"selected":true}]}])");
    QTest::newRow("22 departments") << 22 << "omp/emp/dept_staff_info"
                                    << QByteArray(
                                           R"({"userid":"5","bumens":[{"dept_id":7,"dept_name":"一店","sons":[]}]})");
    QTest::newRow("2 area") << 2 << "app/getdistric" << QByteArray(R"([{"cityid":"510100"}])");
    QTest::newRow("25 sale rules") << 25 << "fd/getfendanguize" << QByteArray(R"({"rules":[1]})");
    QTest::newRow("23 joint sale") << 23 << "lmai/user/info" << QByteArray(R"({"lmcompanyid":"8800","manager":1})");
}

void tst_Cache::downloadStoresKind()
{
    QFETCH(int, kind);
    QFETCH(QString, path);
    QFETCH(QByteArray, data);
    const QJsonDocument doc = QJsonDocument::fromJson(data);
    // The canned data is wrapped as an array or an object, whichever the text parses to.
    const QJsonValue value = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
    m_server.on(path, FakeServer::envelope(value));
    // The download is started from the user table, but jobs, area and sale rules are read back
    // through other table classes. Where a result is stored depends on the kind, not on the
    // calling object.
    UserMessage_DataSqlTable o;
    QSignalSpy success(&o, &BaseSqlObject::loadDataSuccess);
    QSignalSpy all(&o, &BaseSqlObject::allLoadFinish);
    o.updataSqlData(kind);
    QVERIFY(all.wait(5000));
    QCOMPARE(success.count(), 1);
    // Each kind asks its endpoint exactly once.
    QCOMPARE(m_server.count(path), 1);

    BaseMessage_SqlTable base;
    HouseBookSet_SqlTable set;
    switch (kind) {
    case 4:
        QCOMPARE(base.jobNames(), (QStringList{QStringLiteral("店长"), QStringLiteral("置业顾问")}));
        QCOMPARE(o.companyJobs().size(), 2);
        break;
    case 5:
        QVERIFY(o.isManager());
        QCOMPARE(o.companyName(), QStringLiteral("安居"));
        QCOMPARE(o.initValue(QStringLiteral("name")), QStringLiteral("陈总"));
        break;
    case 11:
        // Right 3 is a selected content item. Id 1 is the id of the group that holds it, not a
        // right.
        QVERIFY(o.haveRight(3));
        QVERIFY(!o.haveRight(1));
        break;
    case 22:
        // The department reader returns the ids of the stored dept_staff_info tree.
        QCOMPARE(o.myDepartmentIds(), QList<int>{7});
        break;
    case 2:
        QCOMPARE(base.getValue(QStringLiteral("area")), QStringLiteral(R"([{"cityid":"510100"}])"));
        break;
    case 25:
        QCOMPARE(set.getValue(QStringLiteral("salexiezuoset")), QStringLiteral(R"({"rules":[1]})"));
        break;
    case 23:
        // Kind 23 also sets the global joint-sale company id and the manager flag from the reply.
        QCOMPARE(DataCenter::JointSaleCompanyId, QStringLiteral("8800"));
        QVERIFY(DataCenter::isJointSaleManger);
        break;
    }
}

void tst_Cache::failedDownloadFinishesWithoutSuccess()
{
    // An error envelope with code 500 and a non-JSON body with status 502 both count as failures.
    m_server.on(QStringLiteral("workcenter/jobposts"), FakeServer::envelope(QJsonValue(), 500, QString()));
    m_server.on(QStringLiteral("account/initialize"), FakeServer::raw("not json", 502));
    BaseMessage_SqlTable o;
    QSignalSpy success(&o, &BaseSqlObject::loadDataSuccess);
    QSignalSpy finish(&o, &BaseSqlObject::loadDataFinish);
    QSignalSpy all(&o, &BaseSqlObject::allLoadFinish);
    // Both kinds still finish, and allLoadFinish fires, with no success and nothing stored.
    o.updataSqlData(QList<int>{4, 5});
    QVERIFY(all.wait(5000));
    QCOMPARE(success.count(), 0);
    QCOMPARE(finish.count(), 2);
    QVERIFY(o.jobList().isEmpty());
}

void tst_Cache::jointSaleCompanyIdIsAWholeNumber_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("success");
    // Text and whole numbers, 0 included, are stored as the decimal text. A list, an overflowing,
    // fractional or negative number, or a missing key is refused.
    QTest::newRow("text") << QByteArray(R"({"lmcompanyid":"8800"})") << "8800" << true;
    QTest::newRow("number") << QByteArray(R"({"lmcompanyid":8800})") << "8800" << true;
    QTest::newRow("none") << QByteArray(R"({"lmcompanyid":0})") << "0" << true;
    QTest::newRow("list") << QByteArray(R"({"lmcompanyid":["0","0","0"]})") << "" << false;
    QTest::newRow("huge") << QByteArray(R"({"lmcompanyid":1e308})") << "" << false;
    QTest::newRow("fraction") << QByteArray(R"({"lmcompanyid":12.5})") << "" << false;
    QTest::newRow("negative") << QByteArray(R"({"lmcompanyid":-3})") << "" << false;
    QTest::newRow("missing") << QByteArray(R"({"manager":1})") << "" << false;
}

void tst_Cache::jointSaleCompanyIdIsAWholeNumber()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, stored);
    QFETCH(bool, success);
    // The preset value shows that a refused reply clears the global to empty rather than keeping
    // the old one.
    DataCenter::JointSaleCompanyId = QStringLiteral("77");
    m_server.on(QStringLiteral("lmai/user/info"), FakeServer::envelope(QJsonDocument::fromJson(data).object()));
    UserMessage_DataSqlTable o;
    QSignalSpy ok(&o, &BaseSqlObject::loadDataSuccess);
    QSignalSpy all(&o, &BaseSqlObject::allLoadFinish);
    o.updataSqlData(23);
    QVERIFY(all.wait(5000));
    QCOMPARE(ok.count(), success ? 1 : 0);
    QCOMPARE(DataCenter::JointSaleCompanyId, stored);
}

// ---- house sync ----

QJsonObject tst_Cache::page(const QList<int> &ids, const QString &stamp, bool next)
{
    QJsonArray houses;
    for (int id : ids)
        houses.append(demoHouse(id));
    return QJsonObject{
        {QStringLiteral("housebook"), houses},
        {QStringLiteral("community"), QJsonArray{QJsonObject{{QStringLiteral("id"), 3001},
                                                             {QStringLiteral("name"), QStringLiteral("阳光花园")},
                                                             {QStringLiteral("cityid"), 510100}}}},
        {QStringLiteral("dels"), QJsonArray()},
        {QStringLiteral("communitydels"), QJsonArray()},
        {QStringLiteral("likehistory"), QJsonArray{ids.value(0)}},
        {QStringLiteral("lasttime"),
         QJsonObject{{QStringLiteral("lastupdatatime"), stamp}, {QStringLiteral("community_lastupdatatime"), stamp}}},
        {QStringLiteral("nextpage"), next}};
}

static int houseCount(BaseSqlObject &o)
{
    QSqlQuery q(o.database(BaseSqlObject::CompanyDB));
    // -1 means the query failed, for example when the table is missing, which tells that case
    // apart from an empty table.
    return q.exec(QStringLiteral("select count(*) from house")) && q.next() ? q.value(0).toInt() : -1;
}

// The database refuses to store house 666 (or, with refuse false, no
// longer does).
static bool refuseHouse666(HouseMessage_DataSqlTable &o, bool refuse = true)
{
    QSqlQuery q(o.database(BaseSqlObject::CompanyDB));
    // The trigger aborts any insert of house 666, so a page containing it fails inside the
    // database halfway through.
    return q.exec(refuse ? QStringLiteral("create trigger refuse_666 before insert on house when new.id = 666 "
                                          "begin select raise(abort, 'refused'); end")
                         : QStringLiteral("drop trigger refuse_666"));
}

static QString lasttimeOf(const FakeServer::Request &r)
{
    return QUrlQuery(r.query).queryItemValue(QStringLiteral("lasttime"), QUrl::FullyDecoded);
}

void tst_Cache::syncWalksPagesUntilNoNextPage()
{
    m_server.on(QStringLiteral("hbook/checkhousedb"), FakeServer::envelope(QString()));
    // Pages follow the stamps: each reply's stamp is the next request's.
    m_server.on(QStringLiteral("app/synchousebook"), [this](const FakeServer::Request &r) {
        const QString stamp = QUrlQuery(r.query).queryItemValue(QStringLiteral("lasttime"), QUrl::FullyDecoded);
        if (stamp == BaseSqlObject::initialStamp())
            return FakeServer::envelope(page({1, 2, 3}, QStringLiteral("2024/01/01 10:00:00"), true));
        if (stamp == QLatin1String("2024/01/01 10:00:00"))
            // Another time form: normalised when stored.
            return FakeServer::envelope(page({4, 5}, QStringLiteral("2024/1/2 9:05"), true));
        return FakeServer::envelope(page({6}, QStringLiteral("2024/01/03 08:00:00"), false));
    });
    HouseMessage_DataSqlTable o;
    QSignalSpy success(&o, &BaseSqlObject::loadDataSuccess);
    QSignalSpy finish(&o, &BaseSqlObject::loadDataFinish);
    QSignalSpy all(&o, &BaseSqlObject::allLoadFinish);
    QSignalSpy bus(CommonSignalTool::Instance(), &CommonSignalTool::baseSqlReq);
    o.updataSqlData(1);
    // The shared normal flag is set as soon as the sync starts and is cleared when it ends.
    QVERIFY(DataCenter::refreshStateOfDB.normal);
    QVERIFY(all.wait(10000));
    QCOMPARE(m_server.count(QStringLiteral("app/synchousebook")), 3);
    const auto reqs = m_server.requestsTo(QStringLiteral("app/synchousebook"));
    QCOMPARE(QUrlQuery(reqs.at(0).query).queryItemValue(QStringLiteral("pageindex")), QStringLiteral("1"));
    QCOMPARE(QUrlQuery(reqs.at(2).query).queryItemValue(QStringLiteral("pageindex")), QStringLiteral("3"));
    // The second page's stamp came back as "2024/1/2 9:05" and is sent on as "2024/01/02
    // 09:05:00", zero-padded with seconds added.
    QCOMPARE(lasttimeOf(reqs.at(2)), QStringLiteral("2024/01/02 09:05:00"));
    QCOMPARE(success.count(), 3); // one per stored page
    QCOMPARE(finish.count(), 1);
    QVERIFY(!DataCenter::refreshStateOfDB.normal);
    QCOMPARE(houseCount(o), 6);
    QCOMPARE(bus.at(0).at(0).toInt(), 0); // the house download started
    CompanySQLConfig_DataSqltable cfg;
    QCOMPARE(cfg.getData().value(QStringLiteral("lastupdatatime")).toString(), QStringLiteral("2024/01/03 08:00:00"));
    CommunityMessage_DataSqlTable communities;
    QCOMPARE(communities.count(), 1);
    HouseBookSet_SqlTable set;
    // Ends as {6}, the last page's like list, not {1, 4, 6} gathered over the pages.
    QCOMPARE(set.likeHouseIds(), QSet<int>{6});
}

void tst_Cache::failedPageEndsSyncAndNextSyncResumes()
{
    m_server.on(QStringLiteral("hbook/checkhousedb"), FakeServer::envelope(QString()));
    bool failSecond = true;
    m_server.on(QStringLiteral("app/synchousebook"), [&failSecond](const FakeServer::Request &r) {
        const QString stamp = QUrlQuery(r.query).queryItemValue(QStringLiteral("lasttime"), QUrl::FullyDecoded);
        // Page 1 stores houses 1 and 2 with its stamp. Page 2 fails with code 500 while failSecond
        // is set.
        if (stamp == BaseSqlObject::initialStamp())
            return FakeServer::envelope(
                QJsonObject{{QStringLiteral("housebook"), QJsonArray{demoHouse(1), demoHouse(2)}},
                            {QStringLiteral("lasttime"), QStringLiteral("2024/01/01 10:00:00")},
                            {QStringLiteral("nextpage"), true}});
        if (failSecond)
            return FakeServer::envelope(QJsonValue(), 500, QStringLiteral("busy"));
        return FakeServer::envelope(QJsonObject{{QStringLiteral("housebook"), QJsonArray{demoHouse(3)}},
                                                {QStringLiteral("dels"), QJsonArray{1}},
                                                {QStringLiteral("lasttime"), QStringLiteral("2024/01/02 10:00:00")},
                                                {QStringLiteral("nextpage"), false}});
    });
    {
        HouseMessage_DataSqlTable o;
        QSignalSpy finish(&o, &BaseSqlObject::loadDataFinish);
        QSignalSpy all(&o, &BaseSqlObject::allLoadFinish);
        o.updataSqlData(1);
        QVERIFY(all.wait(10000));
        QCOMPARE(finish.count(), 1);
        // The failed page ends the sync with a single finish after two requests, keeping the two
        // houses of page 1.
        QCOMPARE(m_server.count(QStringLiteral("app/synchousebook")), 2);
        QVERIFY(!DataCenter::refreshStateOfDB.normal);
        QCOMPARE(houseCount(o), 2);
    }
    failSecond = false;
    m_server.clearRequests();
    HouseMessage_DataSqlTable o;
    QSignalSpy all(&o, &BaseSqlObject::allLoadFinish);
    o.updataSqlData(1);
    QVERIFY(all.wait(10000));
    const auto reqs = m_server.requestsTo(QStringLiteral("app/synchousebook"));
    QCOMPARE(reqs.size(), 1);
    // The new sync starts from the stamp saved after page 1 instead of initialStamp.
    QCOMPARE(lasttimeOf(reqs.at(0)), QStringLiteral("2024/01/01 10:00:00")); // resumed
    QCOMPARE(houseCount(o), 2);                                              // 1 deleted, 3 added
    QCOMPARE(o.getHouse(3).id, 3);
    // House 1 was deleted by the page's dels and house 3 added. getHouse returns an id of 0 for a
    // house that is not stored.
    QCOMPARE(o.getHouse(1).id, 0);
}

void tst_Cache::pageLandsWholeOrNotAtAll()
{
    HouseMessage_DataSqlTable o;
    // The table must exist before the trigger can be created on it.
    QVERIFY(o.ensureTable());
    QVERIFY(refuseHouse666(o));
    m_server.on(QStringLiteral("hbook/checkhousedb"), FakeServer::envelope(QString()));
    m_server.on(QStringLiteral("app/synchousebook"),
                FakeServer::envelope(
                    QJsonObject{{QStringLiteral("housebook"), QJsonArray{demoHouse(10), demoHouse(11), demoHouse(666)}},
                                {QStringLiteral("community"), QJsonArray{QJsonObject{{QStringLiteral("id"), 5}}}},
                                {QStringLiteral("lasttime"), QStringLiteral("2024/05/01 10:00:00")},
                                {QStringLiteral("nextpage"), true}}));
    QSignalSpy success(&o, &BaseSqlObject::loadDataSuccess);
    QSignalSpy all(&o, &BaseSqlObject::allLoadFinish);
    o.updataSqlData(1);
    QVERIFY(all.wait(10000));
    // House 666 is refused, so houses 10 and 11, community 5 and the stamp are all left out with
    // it. The page fails as a whole.
    QCOMPARE(success.count(), 0);
    // A failed page stops the sync even though it announced a next page.
    QCOMPARE(m_server.count(QStringLiteral("app/synchousebook")), 1); // stopped, no next page
    QCOMPARE(houseCount(o), 0);
    CommunityMessage_DataSqlTable communities;
    QCOMPARE(communities.count(), 0);
    CompanySQLConfig_DataSqltable cfg;
    QCOMPARE(cfg.getData().value(QStringLiteral("lastupdatatime")).toString(), BaseSqlObject::initialStamp());
    QVERIFY(!DataCenter::refreshStateOfDB.normal);
}

void tst_Cache::pagesBeforeAFailedOneAreKept()
{
    HouseMessage_DataSqlTable o;
    QVERIFY(o.ensureTable());
    QVERIFY(refuseHouse666(o));
    m_server.on(QStringLiteral("hbook/checkhousedb"), FakeServer::envelope(QString()));
    // Pages 1 and 2 land; page 3 is refused by the database half-way.
    m_server.on(QStringLiteral("app/synchousebook"), [this](const FakeServer::Request &r) {
        // Pages are chosen by pageindex n. Page n holds houses 2n-1 and 2n with a stamp on day n,
        // and announces a next page while n is below 4. Page 3 holds 5 and 666 instead.
        const int n = QUrlQuery(r.query).queryItemValue(QStringLiteral("pageindex")).toInt();
        const QString stamp = QStringLiteral("2024/02/%1 10:00:00").arg(n, 2, 10, QLatin1Char('0'));
        if (n == 3)
            return FakeServer::envelope(page({5, 666}, stamp, true));
        return FakeServer::envelope(page({2 * n - 1, 2 * n}, stamp, n < 4));
    });
    QSignalSpy success(&o, &BaseSqlObject::loadDataSuccess);
    QSignalSpy all(&o, &BaseSqlObject::allLoadFinish);
    o.updataSqlData(1);
    QVERIFY(all.wait(10000));
    QCOMPARE(success.count(), 2);
    QVERIFY(o.lastHouseSyncFailed());
    QCOMPARE(m_server.count(QStringLiteral("app/synchousebook")), 3);
    // Another connection sees the first two pages and their stamp.
    o.removeAllConnect();
    HouseMessage_DataSqlTable after;
    QCOMPARE(houseCount(after), 4);
    // House 5 was on the failed page and went out with house 666.
    QCOMPARE(after.getHouse(5).id, 0);
    CompanySQLConfig_DataSqltable cfg;
    QCOMPARE(cfg.getData().value(QStringLiteral("lastupdatatime")).toString(), QStringLiteral("2024/02/02 10:00:00"));

    // The next sync resumes after page 2.
    QVERIFY(refuseHouse666(after, false));
    m_server.clearRequests();
    QSignalSpy again(&after, &BaseSqlObject::allLoadFinish);
    after.updataSqlData(1);
    QVERIFY(again.wait(10000));
    QVERIFY(!after.lastHouseSyncFailed());
    const auto reqs = m_server.requestsTo(QStringLiteral("app/synchousebook"));
    QCOMPARE(lasttimeOf(reqs.at(0)), QStringLiteral("2024/02/02 10:00:00"));
    QCOMPARE(houseCount(after), 4 + 2 + 2); // pages 3 (5, 666) and 4 (7, 8)
}

void tst_Cache::runningSyncBlocksSecondOne()
{
    // The 300 ms delay keeps the first sync running while the second one starts.
    m_server.on(QStringLiteral("hbook/checkhousedb"), FakeServer::delayed(FakeServer::envelope(QString()), 300));
    m_server.on(QStringLiteral("app/synchousebook"),
                FakeServer::envelope(page({1}, QStringLiteral("2024/01/01 10:00:00"), false)));
    HouseMessage_DataSqlTable first;
    QSignalSpy firstAll(&first, &BaseSqlObject::allLoadFinish);
    first.updataSqlData(1);
    HouseMessage_DataSqlTable second;
    QSignalSpy secondFinish(&second, &BaseSqlObject::loadDataFinish);
    second.updataSqlData(1);
    // The second call finishes at once without asking the server, so the check endpoint sees a
    // single request.
    QCOMPARE(secondFinish.count(), 1); // at once: another download runs
    QVERIFY(firstAll.wait(10000));
    QCOMPARE(m_server.count(QStringLiteral("hbook/checkhousedb")), 1);

    // A sync whose object goes away mid-way does not block later ones.
    m_server.clearRequests();
    // The sync is running when the object is deleted. The deletion must clear the normal flag, or
    // every later sync would be turned away.
    auto *dying = new HouseMessage_DataSqlTable;
    dying->updataSqlData(1);
    QVERIFY(DataCenter::refreshStateOfDB.normal);
    delete dying;
    QVERIFY(!DataCenter::refreshStateOfDB.normal);
}

void tst_Cache::corruptFileReadsNothingAndIsRebuilt()
{
    HouseMessage_DataSqlTable probe;
    const QString path = probe.getDBAddress(BaseSqlObject::CompanyDB);
    // Connections are closed before the file is overwritten, so no open handle keeps the old
    // contents.
    probe.removeAllConnect();
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // 4096 bytes of 'x' replace the company file, which no longer has a database header.
        f.write(QByteArray(4096, 'x'));
    }
    HouseMessage_DataSqlTable o;
    HouseMessage_DataSqlTable::Query q;
    q.cityId = QStringLiteral("510100");
    q.companyId = QStringLiteral("7001");
    // The query matches demoHouse's city and company. Reading the broken file must give an empty
    // list and a count of 0, not an error.
    QVERIFY(o.getHouseList(q).isEmpty());
    QCOMPARE(o.getHouseListCount(q), 0);

    m_server.on(QStringLiteral("hbook/checkhousedb"), FakeServer::envelope(QString()));
    m_server.on(QStringLiteral("app/synchousebook"),
                FakeServer::envelope(page({1, 2}, QStringLiteral("2024/01/01 10:00:00"), false)));
    QSignalSpy all(&o, &BaseSqlObject::allLoadFinish);
    o.updataSqlData(1);
    QVERIFY(all.wait(10000));
    // The sync rebuilds the file and stores both houses.
    QCOMPARE(o.getHouseListCount(q), 2);

    // A file held under an exclusive lock by another process: reads give nothing.
    o.removeAllConnect();
    sqlite3 *other = nullptr;
    QCOMPARE(sqlite3_open(path.toUtf8().constData(), &other), SQLITE_OK);
    // With the rollback journal instead of the write-ahead log, an exclusive transaction blocks
    // every reader of the file.
    QCOMPARE(sqlite3_exec(other, "PRAGMA journal_mode=DELETE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);
    HouseMessage_DataSqlTable locked;
    // A locked file reads as empty. The check after the unlock shows it was not taken for a
    // corrupt file and replaced.
    QCOMPARE(locked.getHouseListCount(q), 0);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    locked.removeAllConnect();
    HouseMessage_DataSqlTable after;
    QCOMPARE(after.getHouseListCount(q), 2); // the data was kept
}

void tst_Cache::damagedPagesAreSetAsideAndRebuilt()
{
    // A file this process has never opened, with a good header and broken
    // pages behind it.
    HouseMessage_DataSqlTable probe;
    const QString path = probe.getDBAddress(BaseSqlObject::CompanyDB);
    probe.removeAllConnect();
    {
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        // 2000 rows of 200 random bytes make the file larger than 40000 bytes, so the overwrite
        // below lands inside real data.
        QCOMPARE(
            sqlite3_exec(
                db,
                "create table filler(x); with recursive n(i) as (select 1 union all select i+1 from n where i < 2000) "
                "insert into filler select randomblob(200) from n;",
                nullptr, nullptr, nullptr),
            SQLITE_OK);
        sqlite3_close(db);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.size() > 40000);
        // Four 4096-byte blocks starting at byte 12288 are overwritten, while the first 12288
        // bytes, header included, stay intact.
        f.seek(4096 * 3);
        f.write(QByteArray(4096 * 4, '\xA5'));
    }
    HouseMessage_DataSqlTable o;
    HouseMessage_DataSqlTable::Query q;
    q.cityId = QStringLiteral("510100");
    q.companyId = QStringLiteral("7001");
    // Opening the damaged file reads nothing and moves it aside under a name ending in ".damaged-"
    // and a suffix. Exactly one such file must appear.
    QCOMPARE(o.getHouseListCount(q), 0);
    const QStringList aside =
        QFileInfo(path).dir().entryList({QFileInfo(path).fileName() + QStringLiteral(".damaged-*")});
    QCOMPARE(aside.size(), 1);

    m_server.on(QStringLiteral("hbook/checkhousedb"), FakeServer::envelope(QString()));
    m_server.on(QStringLiteral("app/synchousebook"),
                FakeServer::envelope(page({1, 2}, QStringLiteral("2024/01/01 10:00:00"), false)));
    QSignalSpy all(&o, &BaseSqlObject::allLoadFinish);
    o.updataSqlData(1);
    QVERIFY(all.wait(10000));
    QVERIFY(!o.lastHouseSyncFailed());
    QCOMPARE(o.getHouseListCount(q), 2);
    // The set-aside file is deleted here, because cleanup only deletes the usual file names.
    for (const QString &f : aside)
        QFile::remove(QFileInfo(path).dir().filePath(f));
}

void tst_Cache::syncEndsWhenPagesBringNothingNew_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<int>("pagesAsked");
    QTest::addColumn<int>("successes");
    QTest::addColumn<bool>("failed");
    // "normal" ends on page 3 when nextpage is false. "same" repeats the same page and stamp, so
    // the second page brings nothing new. "empty" has no houses and no community. "total"
    // announces 5 houses, but page 3 would bring the count to 6. The last three count as failed.
    QTest::newRow("pages up to a last one") << "normal" << 3 << 3 << false;
    QTest::newRow("same page for ever") << "same" << 2 << 1 << true;
    QTest::newRow("empty pages for ever") << "empty" << 1 << 0 << true;
    QTest::newRow("past the announced total") << "total" << 3 << 2 << true;
}

void tst_Cache::syncEndsWhenPagesBringNothingNew()
{
    QFETCH(QString, server);
    QFETCH(int, pagesAsked);
    QFETCH(int, successes);
    QFETCH(bool, failed);
    m_server.on(QStringLiteral("hbook/checkhousedb"), FakeServer::envelope(QString()));
    m_server.on(QStringLiteral("app/synchousebook"), [this, server](const FakeServer::Request &r) {
        const int n = QUrlQuery(r.query).queryItemValue(QStringLiteral("pageindex")).toInt();
        const QString stamp = QStringLiteral("2024/01/%1 10:00:00").arg(n, 2, 10, QLatin1Char('0'));
        if (server == QLatin1String("same"))
            return FakeServer::envelope(page({1, 2}, QStringLiteral("2024/01/01 10:00:00"), true));
        if (server == QLatin1String("empty")) {
            QJsonObject p = page({}, stamp, true);
            p.remove(QStringLiteral("community"));
            return FakeServer::envelope(p);
        }
        // Page n holds houses 2n-1 and 2n. nextpage stays true for "total" and is false from page
        // 3 in "normal".
        QJsonObject p = page({2 * n - 1, 2 * n}, stamp, server == QLatin1String("total") || n < 3);
        if (server == QLatin1String("total"))
            p.insert(QStringLiteral("total"), 5);
        return FakeServer::envelope(p);
    });
    HouseMessage_DataSqlTable o;
    QSignalSpy success(&o, &BaseSqlObject::loadDataSuccess);
    QSignalSpy finish(&o, &BaseSqlObject::loadDataFinish);
    QSignalSpy all(&o, &BaseSqlObject::allLoadFinish);
    o.updataSqlData(1);
    QVERIFY(all.wait(10000));
    QCOMPARE(m_server.count(QStringLiteral("app/synchousebook")), pagesAsked);
    QCOMPARE(success.count(), successes);
    QCOMPARE(finish.count(), 1);
    QCOMPARE(o.lastHouseSyncFailed(), failed);
    QVERIFY(!DataCenter::refreshStateOfDB.normal);
    // Nothing keeps asking after the end.
    QTest::qWait(200);
    // The wait shows that no timer or retry keeps requesting after allLoadFinish.
    QCOMPARE(m_server.count(QStringLiteral("app/synchousebook")), pagesAsked);
}

// Seven records. Houses 2 and 3 have an overflowing room, house 4 an overflowing floors value
// given as text, house 5 an overflowing id, and the sixth record has no id at all. House 7 has
// text in numeric columns.
void tst_Cache::refusedNumbersAreSkippedAndCounted()
{
    // Written by hand: Qt's writer cannot produce 2^64 or 1e300 as the server can.
    const QByteArray body = R"({"code":200,"message":"","data":{"housebook":[)"
                            R"({"id":1,"room":2,"price":120.5,"cityid":510100,"companyid":7001},)"
                            R"({"id":2,"room":1e300,"cityid":510100,"companyid":7001},)"
                            R"({"id":3,"room":18446744073709551615,"cityid":510100,"companyid":7001},)"
                            R"({"id":4,"floors":"-1e300","cityid":510100,"companyid":7001},)"
                            R"({"id":5.5e300,"cityid":510100,"companyid":7001},)"
                            R"({"room":3,"cityid":510100,"companyid":7001},)"
                            R"({"id":7,"room":"两室","price":"面议","cityid":510100,"companyid":7001}],)"
                            R"("lasttime":"2024/01/01 10:00:00","nextpage":false}})";
    m_server.on(QStringLiteral("hbook/checkhousedb"), FakeServer::envelope(QString()));
    m_server.on(QStringLiteral("app/synchousebook"), FakeServer::raw(body));
    HouseMessage_DataSqlTable o;
    QSignalSpy success(&o, &BaseSqlObject::loadDataSuccess);
    QSignalSpy all(&o, &BaseSqlObject::allLoadFinish);
    o.updataSqlData(1);
    QVERIFY(all.wait(10000));
    QCOMPARE(success.count(), 1);
    QVERIFY(!o.lastHouseSyncFailed());
    // Five of the seven records are skipped and counted. The page itself still succeeds.
    QCOMPARE(o.lastHouseSyncSkipped(), 5);
    QSqlQuery q(o.database(BaseSqlObject::CompanyDB));
    QVERIFY(q.exec(QStringLiteral("select id, room, typeof(room) from house order by id")));
    QStringList rows;
    while (q.next())
        rows << QStringLiteral("%1:%2:%3").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
    // House 1 keeps room as an integer. House 7 stores its non-numeric room as empty text rather
    // than being skipped.
    QCOMPARE(rows, (QStringList{QStringLiteral("1:2:integer"), QStringLiteral("7::text")}));
}

void tst_Cache::syncStoresEveryMemberType()
{
    // A record with every one of the columns filled, as the server writes it.
    QJsonObject house;
    QMap<QString, QString> expected; // column -> "typeof:value"
    // i counts the columns from 1. Odd int columns get a number and even ones the same number as
    // text, and both must be stored as integer, for example integer:5 and integer:6.
    int i = 0;
    for (const cacheschema::Column &c : cacheschema::houseColumns()) {
        ++i;
        if (c.key == QLatin1String("id")) {
            house.insert(c.key, 42);
            expected.insert(c.key, QStringLiteral("integer:42"));
        } else if (c.type == QLatin1String("int")) {
            // Numbers as numbers and as text, as servers print them.
            if (i % 2) {
                house.insert(c.key, i);
                expected.insert(c.key, QStringLiteral("integer:%1").arg(i));
            } else {
                house.insert(c.key, QString::number(i));
                expected.insert(c.key, QStringLiteral("integer:%1").arg(i));
            }
        } else if (c.type == QLatin1String("float")) {
            // Float columns get i + 0.25, for example 7.25 at the seventh column, and must be
            // stored as real.
            house.insert(c.key, i + 0.25);
            expected.insert(c.key, QStringLiteral("real:%1").arg(i + 0.25));
        } else if (c.key == QLatin1String("createtime") || c.key == QLatin1String("lasttime") ||
                   c.key == QLatin1String("followtime")) {
            // Time columns are sent in the short form and stored zero-padded with seconds.
            house.insert(c.key, QStringLiteral("2024/3/5 8:07"));
            expected.insert(c.key, QStringLiteral("text:2024/03/05 08:07:00"));
        } else if (i % 3 == 0) {
            house.insert(c.key, QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("张三")}}});
            expected.insert(c.key, QStringLiteral("text:[{\"name\":\"张三\"}]"));
        } else {
            // The rest carry quotes, a backslash, % and _, which must reach the column unchanged.
            const QString text = QStringLiteral("值%1 'q' \"d\" \\ %_").arg(c.key);
            house.insert(c.key, text);
            expected.insert(c.key, QStringLiteral("text:") + text);
        }
    }
    // Each of the 97 schema columns has its own key, and every one of them is filled.
    QCOMPARE(house.size(), 97);
    m_server.on(QStringLiteral("hbook/checkhousedb"), FakeServer::envelope(QString()));
    m_server.on(QStringLiteral("app/synchousebook"),
                FakeServer::envelope(QJsonObject{{QStringLiteral("housebook"), QJsonArray{house}},
                                                 {QStringLiteral("lasttime"), QStringLiteral("2024/01/01 10:00:00")},
                                                 {QStringLiteral("nextpage"), false}}));
    HouseMessage_DataSqlTable o;
    QSignalSpy all(&o, &BaseSqlObject::allLoadFinish);
    o.updataSqlData(1);
    QVERIFY(all.wait(10000));
    QVERIFY(!o.lastHouseSyncFailed());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        QSqlQuery q(o.database(BaseSqlObject::CompanyDB));
        // typeof shows the stored type of each column next to its value.
        QVERIFY(q.exec(QStringLiteral("select typeof(%1), %1 from house where id = 42").arg(it.key())));
        QVERIFY(q.next());
        QCOMPARE(QStringLiteral("%1:%2").arg(q.value(0).toString(), q.value(1).toString()), it.value());
    }
    // The record class reads every member back with its own type.
    const HouseMessage_DataSqlTable::HouseMessageData d = o.getHouse(42);
    QCOMPARE(d.room, house.value(QStringLiteral("room")).toVariant().toInt());
    QCOMPARE(d.price, house.value(QStringLiteral("price")).toDouble());
    // mid(5) strips "text:" from the expected entry, leaving the remark text itself.
    QCOMPARE(d.remark, expected.value(QStringLiteral("remark")).mid(5));
}

void tst_Cache::batchRaisesAtMostOneAlert()
{
    // Every path answers code 405 unless a test scripts it otherwise.
    m_server.setDefault(FakeServer::envelope(QJsonValue(), 405, QStringLiteral("没有权限")));
    AlertProbe probe;
    BaseMessage_SqlTable o;
    QSignalSpy success(&o, &BaseSqlObject::loadDataSuccess);
    QSignalSpy all(&o, &BaseSqlObject::allLoadFinish);
    QSignalSpy fail(CommonSignalTool::Instance(), &CommonSignalTool::reviceMsg);
    // Leaves out 8, 9 and 21, which finish without a request, and 0 and 18, which keep
    // allLoadFinish from firing.
    const QList<int> kinds{1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13, 14, 15, 16, 17, 19, 20, 22, 23, 24, 25, 26};
    o.updataSqlData(kinds);
    QVERIFY(all.wait(20000));
    // The wait gives any late alert time to show before the alert texts are read.
    QTest::qWait(300);
    // Twenty-two refused downloads raise one alert with the server's message.
    QCOMPARE(probe.alertTexts(), QStringList{QStringLiteral("没有权限")});
    QCOMPARE(success.count(), 0);
    // Every refused request is still broadcast.
    int broadcasts = 0;
    for (const QList<QVariant> &a : fail) {
        if (a.at(0).toString() == QLatin1String("request_fail"))
            ++broadcasts;
    }
    QCOMPARE(broadcasts, kinds.size());
    AlertProbe::closeAll();
    // The default answer is put back to an empty success envelope.
    m_server.setDefault(FakeServer::envelope(QJsonValue()));
}

void tst_Cache::failedWholeDatabaseEndsSync_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("login-lost envelope saved as the archive")
        << QByteArray(R"({"code":400,"message":"请重新登录","data":null})");
    QTest::newRow("broken archive") << QByteArray("PK\x03\x04 this is no archive at all", 30);
}

void tst_Cache::failedWholeDatabaseEndsSync()
{
    QFETCH(QByteArray, file);
    SiblingLibrary::setApplicationDir(qEnvironmentVariable("KV_BIN_DIR"));
    DataCenter::HttpHeadMap.insert(QStringLiteral("token"), QStringLiteral("t-42"));
    // The check endpoint answers with an archive address on the fake server, so the sync downloads
    // the whole database instead of pages.
    m_server.on(QStringLiteral("hbook/checkhousedb"),
                FakeServer::envelope(m_server.baseUrl() + QStringLiteral("hbook/housedb.zip?version=2&building=3")));
    m_server.on(QStringLiteral("hbook/housedb.zip"), FakeServer::raw(file, 200, "application/zip"));
    HouseMessage_DataSqlTable o;
    // The archive is saved next to the company file under the same base name with ".zip".
    const QString zip = QFileInfo(o.getDBAddress(BaseSqlObject::CompanyDB)).absolutePath() + QLatin1Char('/') +
                        QFileInfo(o.getDBAddress(BaseSqlObject::CompanyDB)).completeBaseName() + QStringLiteral(".zip");
    QSignalSpy success(&o, &BaseSqlObject::loadDataSuccess);
    QSignalSpy finish(&o, &BaseSqlObject::loadDataFinish);
    QSignalSpy all(&o, &BaseSqlObject::allLoadFinish);
    o.updataSqlData(1);
    QVERIFY(all.wait(10000));
    QCOMPARE(finish.count(), 1);
    QCOMPARE(success.count(), 0);
    QVERIFY(o.lastHouseSyncFailed());
    QVERIFY(!DataCenter::refreshStateOfDB.normal);
    // The failed archive is deleted, not left beside the company file.
    QVERIFY(!QFile::exists(zip));
    // The download carried the session like every other request.
    QCOMPARE(m_server.requestsTo(QStringLiteral("hbook/housedb.zip")).value(0).header(QStringLiteral("token")),
             QStringLiteral("t-42"));

    // The next sync works.
    m_server.on(QStringLiteral("hbook/checkhousedb"), FakeServer::envelope(QString()));
    m_server.on(QStringLiteral("app/synchousebook"),
                FakeServer::envelope(page({1}, QStringLiteral("2024/01/01 10:00:00"), false)));
    HouseMessage_DataSqlTable next;
    QSignalSpy nextAll(&next, &BaseSqlObject::allLoadFinish);
    next.updataSqlData(1);
    QVERIFY(nextAll.wait(10000));
    QVERIFY(!next.lastHouseSyncFailed());
    QCOMPARE(houseCount(next), 1);
    // Cleared so later tests do not use the binary directory.
    SiblingLibrary::setApplicationDir(QString());
}

void tst_Cache::wholeDatabaseFromPlatformServer()
{
    PlatformServer server;
    QVERIFY2(server.start(), qPrintable(server.output()));
    // The real server's login replaces the session globals, so the globals that the tests clear in
    // init are set again here.
    QVERIFY(DemoSession::login(server.baseUrl()));
    SiblingLibrary::setApplicationDir(qEnvironmentVariable("KV_BIN_DIR"));
    DataCenter::CurrentWindow = QStringLiteral("Main");
    DataCenter::refreshStateOfDB = RefreshStateOfDB();
    HouseMessage_DataSqlTable o;
    const QString dbPath = o.getDBAddress(BaseSqlObject::CompanyDB);
    o.removeAllConnect();
    // An older database, a log or an archive left from earlier runs would change what the sync
    // does, so they are deleted first.
    for (const char *suffix : {"", "-wal", "-shm", ".zip"})
        QFile::remove(dbPath + QString::fromLatin1(suffix));
    // A client holding an older build of the house database gets it whole.
    {
        CompanySQLConfig_DataSqltable cfg;
        // A stored version of "0" makes the client take the whole database from the server.
        cfg.setValue(QStringLiteral("version"), QStringLiteral("0"));
    }
    QSignalSpy all(&o, &BaseSqlObject::allLoadFinish);
    QSignalSpy finish(&o, &BaseSqlObject::loadDataFinish);
    QSignalSpy progress(&o, &BaseSqlObject::downloadDBProcess);
    o.updataSqlData(1);
    QVERIFY(all.wait(120000));
    // The archive download must report its progress at least once.
    QVERIFY(progress.count() > 0);
    QVERIFY(!o.lastHouseSyncFailed());
    QVERIFY(!DataCenter::refreshStateOfDB.normal);
    const QString zip = QFileInfo(dbPath).absolutePath() + QLatin1Char('/') + QFileInfo(dbPath).completeBaseName() +
                        QStringLiteral(".zip");
    QVERIFY(!QFile::exists(zip));
    // More than 1000 houses and the house_top_createtime index show the whole database came down,
    // not a page.
    QVERIFY(houseCount(o) > 1000);
    QSqlQuery q(o.database(BaseSqlObject::CompanyDB));
    QVERIFY(q.exec(
        QStringLiteral("select count(*) from sqlite_master where type='index' and name='house_top_createtime'")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    q.finish();
    CompanySQLConfig_DataSqltable cfg;
    // The version is updated from the new database.
    QVERIFY(cfg.getData().value(QStringLiteral("version")).toString() != QLatin1String("0"));
    // The house book reads what came down.
    HouseMessage_DataSqlTable::Query all2;
    all2.cityId = DataCenter::CityID;
    all2.companyId = DataCenter::CompanyID;
    // The search reads the new file with the session's city and company.
    QVERIFY(o.getSearchListCount(all2) > 0);
    o.removeAllConnect();
    // The files are deleted here as well, once the connections are closed.
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(dbPath + QString::fromLatin1(suffix));
    SiblingLibrary::setApplicationDir(QString());
}

// ---- user readers ----

void tst_Cache::storeUser(const QJsonValue &init, const QJsonValue &auth, const QJsonValue &bumens)
{
    UserMessage_DataSqlTable u;
    // Arrays and objects are written as compact JSON. Anything else becomes "{}", since toObject
    // gives an empty object for a non-object.
    auto text = [](const QJsonValue &v) {
        return v.isArray() ? QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact))
                           : QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    };
    QVERIFY(u.setColumn(QStringLiteral("init"), text(init)));
    QVERIFY(u.setColumn(QStringLiteral("userauth"), text(auth)));
    QVERIFY(u.setColumn(QStringLiteral("bumens"), text(bumens)));
}

// 10 is selected and takes its subtree, 11 is its child and 12 its grandchild. 20 is not in the
// tree.
static QJsonArray demoTree()
{
    // 10 (mine) > 11 > 12; 20 elsewhere.
    return QJsonArray{QJsonObject{
        {QStringLiteral("dept_id"), 10},
        {QStringLiteral("dept_name"), QStringLiteral("一店")},
        {QStringLiteral("selected"), true},
        {QStringLiteral("with_down"), true},
        {QStringLiteral("sons"),
         QJsonArray{QJsonObject{{QStringLiteral("dept_id"), 11},
                                {QStringLiteral("dept_name"), QStringLiteral("一组")},
                                {QStringLiteral("sons"),
                                 QJsonArray{QJsonObject{{QStringLiteral("dept_id"), 12},
                                                        {QStringLiteral("dept_name"), QStringLiteral("一班")}}}}}}}}};
}

void tst_Cache::userReaders()
{
    storeUser(
        QJsonObject{{QStringLiteral("ismanager"), 0},
                    {QStringLiteral("companyname"), QStringLiteral("安居示范")},
                    {QStringLiteral("lng"), QStringLiteral("104.06")},
                    {QStringLiteral("lat"), QStringLiteral("30.57")},
                    {QStringLiteral("cityid"), 510100}},
        QJsonArray{
            QJsonObject{{QStringLiteral("id"), 1},
                        {QStringLiteral("content"),
                         QJsonArray{QJsonObject{{QStringLiteral("id"), 1},
                                                {QStringLiteral("selected"), true},
                                                {QStringLiteral("range"), 4},
                                                {QStringLiteral("sons"), QStringLiteral("店长,置业顾问")}},
                                    QJsonObject{{QStringLiteral("id"), 3}, {QStringLiteral("selected"), false}},
                                    QJsonObject{{QStringLiteral("id"), 170}, {QStringLiteral("selected"), true}}}}},
            QJsonObject{{QStringLiteral("id"), 2},
                        {QStringLiteral("content"),
                         QJsonArray{QJsonObject{{QStringLiteral("id"), 3}, {QStringLiteral("selected"), true}}}}}},
        demoTree());
    UserMessage_DataSqlTable u;
    QVERIFY(!u.isManager());
    QCOMPARE(u.initValue(QStringLiteral("cityid")), QStringLiteral("510100"));
    QCOMPARE(u.companyName(), QStringLiteral("安居示范"));
    QString lng, lat;
    QVERIFY(u.companyMapPoint(&lng, &lat));
    QCOMPARE(lng, QStringLiteral("104.06"));
    // Rights are the selected items of the application with id 1. Item 3 is unselected there, and
    // a selected item 3 under application 2 does not count.
    QVERIFY(u.haveRight(1));
    QVERIFY(u.haveRight(170));
    QVERIFY(!u.haveRight(3)); // item 3 of another application does not count
    QVERIFY(!u.haveRight(5));
    const UserPermissionRecord r = u.permission(1);
    QVERIFY(r.held);
    // range 4 with sons allows assigning jobs. sons is split on "," into the job names.
    QVERIFY(r.canAssignJobs);
    QCOMPARE(r.jobNames, (QStringList{QStringLiteral("店长"), QStringLiteral("置业顾问")}));
    // 12 is reached through department 10 and its with_down flag. A list passes when any one of
    // its departments is allowed.
    QVERIFY(u.mayManageDepartment(12));
    QVERIFY(!u.mayManageDepartment(20));
    QVERIFY(u.mayManageAnyDepartment({20, 11}));
    QVERIFY(!u.permission(3).held);
    const QList<QVariantMap> list = u.myDepartmentList();
    // The tree is flattened to three entries. Only the caption of the with_down department gets a
    // suffix.
    QCOMPARE(list.size(), 3);
    QCOMPARE(list.at(0).value(QStringLiteral("caption")).toString(), QStringLiteral("一店(含以下)"));
    QCOMPARE(list.at(1).value(QStringLiteral("caption")).toString(), QStringLiteral("一组"));
}

void tst_Cache::permissionRanges_data()
{
    QTest::addColumn<int>("range");
    QTest::addColumn<QString>("bumens");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QList<int>>("ids");
    // Range codes map as follows. 0 is the whole company and 2 is the user alone. 6 is the user's
    // own department and 4 adds the departments below it. 5 takes the departments chosen in
    // bumens, and with_down adds the ones below a chosen department.
    QTest::newRow("0 whole company") << 0 << "[]" << int(UserPermissionRecord::RangeWholeCompany) << QList<int>{};
    QTest::newRow("2 oneself") << 2 << "[]" << int(UserPermissionRecord::RangeSelf) << QList<int>{};
    QTest::newRow("6 own department") << 6 << "[]" << int(UserPermissionRecord::RangeDepartments) << QList<int>{10};
    QTest::newRow("4 own and below") << 4 << "[]" << int(UserPermissionRecord::RangeDepartments)
                                     << QList<int>{10, 11, 12};
    QTest::newRow("5 chosen") << 5 << R"([{"dept_id":20,"dept_name":"二店"}])"
                              << int(UserPermissionRecord::RangeDepartments) << QList<int>{20};
    QTest::newRow("5 chosen with those below") << 5 << R"([{"dept_id":11,"dept_name":"一组","with_down":true}])"
                                               << int(UserPermissionRecord::RangeDepartments) << QList<int>{11, 12};
}

void tst_Cache::permissionRanges()
{
    QFETCH(int, range);
    QFETCH(QString, bumens);
    QFETCH(int, kind);
    QFETCH(QList<int>, ids);
    storeUser(QJsonObject{{QStringLiteral("ismanager"), false}},
              QJsonArray{QJsonObject{
                  {QStringLiteral("id"), 1},
                  {QStringLiteral("content"), QJsonArray{QJsonObject{{QStringLiteral("id"), 1},
                                                                     {QStringLiteral("selected"), true},
                                                                     {QStringLiteral("range"), range},
                                                                     {QStringLiteral("bumens"), bumens}}}}}},
              demoTree());
    UserMessage_DataSqlTable u;
    const UserPermissionRecord r = u.permission(1);
    QCOMPARE(r.rangeCode, range);
    QCOMPARE(r.rangeKind, kind);
    QCOMPARE(r.deptIds, ids);
    // Without sons, jobs cannot be assigned.
    QVERIFY(!r.canAssignJobs);

    // A manager reaches everything.
    storeUser(QJsonObject{{QStringLiteral("ismanager"), true}}, QJsonArray(), QJsonArray());
    const UserPermissionRecord m = u.permission(1);
    QVERIFY(m.held);
    QVERIFY(m.isWholeCompany());
    QVERIFY(u.mayManageDepartment(999));
}

QTEST_MAIN(tst_Cache)
#include "tst_cache.moc"
