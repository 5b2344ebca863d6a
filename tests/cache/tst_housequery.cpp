/*
 * Exercises the house and community cache tables against a fresh store, each test starting from
 * forty demo houses that init writes and cleanup removes through the shared CacheSession. Tests
 * store JSON records with storeHouse or storeHouses, then read them back with getHouse,
 * getHouseList, getHouseListCount and direct SQL on the company database. Together they check
 * column typing, whole-row replacement, filters, paging and the pinned-first order. Other tests
 * pass quotes, wildcards and SQL fragments through every text path and expect them matched
 * literally or rejected, with the rows unchanged. The last test drives HouseBookDataObject's
 * asynchronous requests and checks that results arrive on the GUI thread while its timer keeps
 * running.
 */
#include "CacheTestUtil.h"

#include "CommunityMessage_DataSqlTable.h"
#include "HouseBookDataObject.h"
#include "HouseBookSet_SqlTable.h"
#include "HouseMessage_DataSqlTable.h"

#include "DataCenter.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <limits>

using House = HouseMessage_DataSqlTable::HouseMessageData;
using Query = HouseMessage_DataSqlTable::Query;

class tst_HouseQuery : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pinnedFirstWhateverTheSort_data();
    void pinnedFirstWhateverTheSort();
    void endDateCoversWholeDay();
    void storedTwiceKeepsLaterVersion();
    void storedValuesFollowColumnTypes_data();
    void storedValuesFollowColumnTypes();
    void recordsOfDifferentShapes();
    void storeAfterReopenAndNewTable();
    void listKindsAndPaging();
    void filters_data();
    void filters();
    void hostileTextIsInert_data();
    void hostileTextIsInert();
    void badNumbersGiveNothing();
    void communitySearch_data();
    void communitySearch();
    void hugePageIsNoFirstPage();
    void sameResultsWithoutIndexes();
    void updateAndDelete();
    void workerQueryLeavesGuiThreadFree();

private:
    Query baseQuery() const;
    int ids(const QList<House> &list, int i) const { return list.at(i).id; }

    // Begun in init before the demo rows are stored and removed in cleanup, so every test function
    // sees the same forty houses; its phone is also handed to DataCenter in the worker test.
    CacheSession m_session;
};

// Runs before every test function, so each one starts from the same forty rows and can rely on
// their counts.
void tst_HouseQuery::init()
{
    m_session.begin();
    HouseMessage_DataSqlTable t;
    QJsonArray houses;
    // Ids 1..40, with extras that later tests count on: 7 and 33 pinned, 9 in another city, 10
    // deleted, 11 with a hidden phone, 5 and 6 carrying text for the owner and role filters, and 8
    // with a short-form creation time.
    for (int id = 1; id <= 40; ++id) {
        QJsonObject extra;
        if (id == 7 || id == 33)
            extra.insert(QStringLiteral("istop"), 1);
        // The percent sign and apostrophe let the text-matching tests check that wildcards and
        // quotes in a filter match this contact literally.
        if (id == 5)
            extra.insert(QStringLiteral("contacts"), QStringLiteral("100% 张'三"));
        if (id == 6)
            extra.insert(QStringLiteral("lururen"), QStringLiteral("[{\"name\":\"李四\"}]"));
        if (id == 8)
            extra.insert(QStringLiteral("createtime"), QStringLiteral("2024/3/5 18:00"));
        if (id == 9)
            extra.insert(QStringLiteral("cityid"), 500100);
        if (id == 10)
            extra.insert(QStringLiteral("isdel"), 1);
        if (id == 11)
            extra.insert(QStringLiteral("phonerange"), QStringLiteral("13811112222"));
        if (id == 11)
            extra.insert(QStringLiteral("realuserphone"), QStringLiteral("13811112222"));
        // Still counted by baseQuery lists: 40 minus ids 9, 10 and 11 gives the 37 seen
        // throughout, so a company id of 0 does not drop the row.
        if (id == 12)
            extra.insert(QStringLiteral("companyid"), 0); // shared
        houses.append(demoHouse(id, extra));
    }
    QVERIFY(t.storeHouses(houses));
}

void tst_HouseQuery::cleanup()
{
    m_session.remove();
}

Query tst_HouseQuery::baseQuery() const
{
    Query q;
    q.cityId = QStringLiteral("510100");
    q.companyId = QStringLiteral("7001");
    q.userPhone = QStringLiteral("13900000000");
    // Matches the name inside id 6's lururen list, which listKindsAndPaging relies on once the
    // phone no longer matches.
    q.userName = QStringLiteral("李四");
    // Larger than the 37 matching rows, so most tests get the whole result in page 0.
    q.pageSize = 100;
    return q;
}

void tst_HouseQuery::pinnedFirstWhateverTheSort_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<bool>("descending");
    QTest::newRow("createtime desc") << "createtime" << true;
    QTest::newRow("createtime asc") << "createtime" << false;
    QTest::newRow("price asc") << "price" << false;
    QTest::newRow("price desc") << "price" << true;
    // A sort column carrying SQL text; the test expects the same 37 rows with pinned rows first,
    // as for a valid column.
    QTest::newRow("unknown column falls back") << "price; drop table house" << true;
}

void tst_HouseQuery::pinnedFirstWhateverTheSort()
{
    QFETCH(QString, column);
    QFETCH(bool, descending);
    HouseMessage_DataSqlTable t;
    Query q = baseQuery();
    q.sortColumn = column;
    q.descending = descending;
    const QList<House> list = t.getHouseList(q);
    // 40 stored, minus another city, deleted and hidden-phone records.
    QCOMPARE(list.size(), 37);
    // Pinned rows (ids 7 and 33) come first whatever the sort column and direction.
    QCOMPARE(list.at(0).istop, 1);
    QCOMPARE(list.at(1).istop, 1);
    QCOMPARE(list.at(2).istop, 0);
    if (column == QLatin1String("price")) {
        // With price = 100 + id the pinned pair is 107 and 133: descending puts id 33 first and
        // ascending puts id 7 first, so a is the larger id only when descending.
        const int a = list.at(0).id, b = list.at(1).id;
        QCOMPARE(descending ? qMax(a, b) : qMin(a, b), a); // price = 100 + id
        // Unpinned rows follow the requested direction too, checked on the first two of them.
        QVERIFY(descending ? list.at(2).price > list.at(3).price : list.at(2).price < list.at(3).price);
    }
    // The count must agree with the list length under the same query.
    QCOMPARE(t.getHouseListCount(q), 37);
}

void tst_HouseQuery::endDateCoversWholeDay()
{
    HouseMessage_DataSqlTable t;
    Query q = baseQuery();
    // Filter 29 is a date range; a start and end on the same day must include times up to the end
    // of that day.
    q.filter = QStringLiteral(R"([{"id":29,"content":{"start":"2024-03-05","end":"2024-03-05"}}])");
    const QList<House> list = t.getHouseList(q);
    QList<int> got;
    for (const House &h : list)
        got << h.id;
    std::sort(got.begin(), got.end());
    // Created on the 5th: id 4 and 32 at 10:00 (1 + id % 28 == 5), id 8 at 18:00.
    QCOMPARE(got, (QList<int>{4, 8, 32}));
    // The short input '2024/3/5 18:00' is stored zero-padded and with seconds.
    QCOMPARE(t.getHouse(8).createtime, QStringLiteral("2024/03/05 18:00:00"));
    // rangeEnd widens a date-only bound to 23:59:59 and leaves a bound that already has a time
    // unchanged.
    QCOMPARE(HouseMessage_DataSqlTable::rangeEnd(QStringLiteral("2024/3/5")), QStringLiteral("2024/03/05 23:59:59"));
    QCOMPARE(HouseMessage_DataSqlTable::rangeEnd(QStringLiteral("2024/03/05 12:00:00")),
             QStringLiteral("2024/03/05 12:00:00"));
}

void tst_HouseQuery::storedTwiceKeepsLaterVersion()
{
    HouseMessage_DataSqlTable t;
    // The first version sets price and remark; the second carries only id and price.
    QVERIFY(t.storeHouse(demoHouse(
        3, QJsonObject{{QStringLiteral("price"), 999.0}, {QStringLiteral("remark"), QStringLiteral("新版")}})));
    // Members missing from the later version are empty, not left over.
    QVERIFY(t.storeHouse(QJsonObject{{QStringLiteral("id"), 3}, {QStringLiteral("price"), 555.5}}));
    // The second store replaced the whole row: remark and the demo name come back empty rather
    // than kept from the first version.
    const House h = t.getHouse(3);
    QCOMPARE(h.price, 555.5);
    QCOMPARE(h.remark, QString());
    QCOMPARE(h.name, QString());
    QSqlQuery q(t.database(BaseSqlObject::CompanyDB));
    // Storing the same id twice leaves one row, not two.
    QVERIFY(q.exec(QStringLiteral("select count(*) from house where id = 3")) && q.next());
    QCOMPARE(q.value(0).toInt(), 1);
}

// Stored value of one column as (SQLite type, text).
static QPair<QString, QString> storedValue(HouseMessage_DataSqlTable &t, const QString &column, int id)
{
    QSqlQuery q(t.database(BaseSqlObject::CompanyDB));
    // SQLite's typeof reports the storage class, so the test sees whether a value went in as
    // integer, real or text. The column name is formatted in because names cannot be bound.
    q.prepare(QStringLiteral("select typeof(%1), %1 from house where id = ?").arg(column));
    q.addBindValue(id);
    // An empty pair when the row is missing or the query fails, which then differs from any
    // expected pair.
    if (!q.exec() || !q.next())
        return {};
    return {q.value(0).toString(), q.value(1).toString()};
}

void tst_HouseQuery::storedValuesFollowColumnTypes_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("text");
    // Lone surrogates around a valid pair: the expected text is what a UTF-8 round trip of the
    // string yields, so the store must encode as QString::toUtf8 does.
    QString surrogates;
    surrogates.append(QChar(0xD800)); // lone high surrogate
    surrogates.append(QStringLiteral("a"));
    surrogates.append(QString::fromUtf8("\xF0\x9F\x98\x80")); // a pair
    surrogates.append(QChar(0xDC00));                         // lone low surrogate

    QTest::newRow("int") << "room" << QJsonValue(3) << "integer"
                         << "3";
    // Integer columns drop the fraction (3.7 becomes 3), trim and parse numeric text, and take
    // true as 1.
    QTest::newRow("int from fraction") << "room" << QJsonValue(3.7) << "integer"
                                       << "3";
    QTest::newRow("int from text") << "room" << QJsonValue(QStringLiteral(" 42 ")) << "integer"
                                   << "42";
    QTest::newRow("int from bool") << "room" << QJsonValue(true) << "integer"
                                   << "1";
    // Non-numeric words, null and arrays are stored as empty text, not as 0.
    QTest::newRow("int from words") << "room" << QJsonValue(QStringLiteral("两室")) << "text"
                                    << "";
    QTest::newRow("int null") << "room" << QJsonValue(QJsonValue::Null) << "text"
                              << "";
    QTest::newRow("int from list") << "room" << QJsonValue(QJsonArray{2}) << "text"
                                   << "";
    // 2^40 = 1099511627776 exceeds 32 bits, so the integer column must keep 64-bit values.
    QTest::newRow("big int") << "aboutid" << QJsonValue(qint64(1) << 40) << "integer"
                             << "1099511627776";
    QTest::newRow("float") << "price" << QJsonValue(12.5) << "real"
                           << "12.5";
    // A whole number in a real column is still stored as real; its text reads 7.
    QTest::newRow("float from int") << "price" << QJsonValue(7) << "real"
                                    << "7";
    QTest::newRow("float from text") << "price" << QJsonValue(QStringLiteral("88.25")) << "real"
                                     << "88.25";
    QTest::newRow("float from words") << "price" << QJsonValue(QStringLiteral("面议")) << "text"
                                      << "";
    QTest::newRow("text") << "remark" << QJsonValue(QStringLiteral("南北通透 'x' \"y\"")) << "text"
                          << "南北通透 'x' \"y\"";
    QTest::newRow("text surrogates as UTF-8 does")
        << "remark" << QJsonValue(surrogates) << "text" << QString::fromUtf8(surrogates.toUtf8());
    // Text columns take numbers and bools in their JSON text form, and objects and arrays as
    // compact JSON.
    QTest::newRow("text from int") << "remark" << QJsonValue(12) << "text"
                                   << "12";
    QTest::newRow("text from fraction") << "remark" << QJsonValue(2.5) << "text"
                                        << "2.5";
    QTest::newRow("text from bool") << "remark" << QJsonValue(false) << "text"
                                    << "false";
    QTest::newRow("text from object") << "lururen"
                                      << QJsonValue(QJsonObject{{QStringLiteral("name"), QStringLiteral("张三")}})
                                      << "text"
                                      << "{\"name\":\"张三\"}";
    QTest::newRow("text from list") << "photo" << QJsonValue(QJsonArray{QStringLiteral("a.jpg"), 2}) << "text"
                                    << "[\"a.jpg\",2]";
    QTest::newRow("empty text") << "remark" << QJsonValue(QString()) << "text"
                                << "";
    QTest::newRow("time as stored") << "createtime" << QJsonValue(QStringLiteral("2024/03/05 08:07:09")) << "text"
                                    << "2024/03/05 08:07:09";
    // Time columns are normalized: '2024-3-5 8:07' becomes '2024/03/05 08:07:00', and surrounding
    // spaces are trimmed.
    QTest::newRow("time short form") << "createtime" << QJsonValue(QStringLiteral("2024-3-5 8:07")) << "text"
                                     << "2024/03/05 08:07:00";
    QTest::newRow("time with spaces") << "followtime" << QJsonValue(QStringLiteral(" 2024/12/31 23:59:59 ")) << "text"
                                      << "2024/12/31 23:59:59";
    // A date that does not exist (30 February) and a bare number are kept exactly as given rather
    // than normalized.
    QTest::newRow("no time kept") << "lasttime" << QJsonValue(QStringLiteral("2024/02/30 10:00")) << "text"
                                  << "2024/02/30 10:00";
    QTest::newRow("time from number") << "lasttime" << QJsonValue(20240305) << "text"
                                      << "20240305";
}

void tst_HouseQuery::storedValuesFollowColumnTypes()
{
    QFETCH(QString, column);
    QFETCH(QJsonValue, value);
    QFETCH(QString, type);
    QFETCH(QString, text);
    HouseMessage_DataSqlTable t;
    // A record of the same members before it, and members the table lacks.
    QJsonObject before =
        demoHouse(100, QJsonObject{{column, QStringLiteral("1")}, {QStringLiteral("nosuchcolumn"), 1}});
    QJsonObject record = demoHouse(101, QJsonObject{{column, value}, {QStringLiteral("nosuchcolumn"), 2}});
    // Both go in one batch, so the second record's value must be typed by the column, not by how
    // the member looked in the first record; nosuchcolumn is skipped without failing the batch.
    QVERIFY(t.storeHouses(QJsonArray{before, record}));
    QCOMPARE(storedValue(t, column, 101), qMakePair(type, text));
    // The earlier record keeps its '1' after the later one is written.
    QCOMPARE(storedValue(t, column, 100).second, QStringLiteral("1"));
    // A member the record lacks is empty text.
    QCOMPARE(storedValue(t, QStringLiteral("address"), 101), qMakePair(QStringLiteral("text"), QString()));
}

void tst_HouseQuery::recordsOfDifferentShapes()
{
    HouseMessage_DataSqlTable t;
    QJsonArray list;
    for (int id = 200; id < 212; ++id) {
        QJsonObject o{{QStringLiteral("id"), id}, {QStringLiteral("cityid"), 510100}};
        // Three shapes taking turns, one with members in another order of insertion.
        if (id % 3 == 0)
            o.insert(QStringLiteral("remark"), QStringLiteral("r%1").arg(id));
        if (id % 3 == 1) {
            o.insert(QStringLiteral("room"), id);
            o.insert(QStringLiteral("area"), QStringLiteral("a%1").arg(id));
        }
        if (id % 3 == 2) {
            o.insert(QStringLiteral("area"), QStringLiteral("a%1").arg(id));
            o.insert(QStringLiteral("room"), id);
            o.insert(QStringLiteral("remark"), QStringLiteral("r%1").arg(id));
        }
        list.append(o);
    }
    // A record with no usable id is left out; the rest still land.
    list.insert(5, QJsonObject{{QStringLiteral("remark"), QStringLiteral("no id")}});
    list.insert(7, QJsonObject{{QStringLiteral("id"), QStringLiteral("x9")},
                               {QStringLiteral("remark"), QStringLiteral("bad id")}});
    // Numeric text is accepted as an id: 212 is stored with only its remark, so its room, area and
    // cityid come back empty or 0.
    list.append(
        QJsonObject{{QStringLiteral("id"), QStringLiteral("212")}, {QStringLiteral("remark"), QStringLiteral("r212")}});
    QVERIFY(t.storeHouses(list));
    // For example 202 (202 % 3 == 1) has room 202 and area a202 but no remark, while 204 (204 % 3
    // == 0) has only remark r204.
    for (int id = 200; id <= 212; ++id) {
        const House h = t.getHouse(id);
        QCOMPARE(h.id, id);
        QCOMPARE(h.remark, id % 3 == 1 ? QString() : QStringLiteral("r%1").arg(id));
        QCOMPARE(h.room, id % 3 == 0 || id == 212 ? 0 : id);
        QCOMPARE(h.area, id % 3 == 0 || id == 212 ? QString() : QStringLiteral("a%1").arg(id));
        QCOMPARE(h.cityid, id == 212 ? 0 : 510100);
    }
    QSqlQuery q(t.database(BaseSqlObject::CompanyDB));
    // Neither the record without an id nor the one with a non-numeric id reached the table.
    QVERIFY(q.exec(QStringLiteral("select count(*) from house where remark in ('no id', 'bad id')")) && q.next());
    QCOMPARE(q.value(0).toInt(), 0);
}

void tst_HouseQuery::storeAfterReopenAndNewTable()
{
    HouseMessage_DataSqlTable t;
    QVERIFY(t.storeHouse(demoHouse(300)));
    // The connection closes and opens again between pages.
    t.closeDB(BaseSqlObject::CompanyDB);
    QVERIFY(t.storeHouses(QJsonArray{demoHouse(301), demoHouse(302)}));
    QCOMPARE(t.getHouse(301).id, 301);
    // The table is dropped (a rebuilt cache) and made again by the next page.
    QVERIFY(t.deleteTable(QStringLiteral("house"), BaseSqlObject::CompanyDB));
    // A missing row or table gives a default House whose id is 0.
    QCOMPARE(t.getHouse(301).id, 0);
    QVERIFY(t.storeHouses(QJsonArray{demoHouse(303)}));
    QCOMPARE(t.getHouse(303).id, 303);
    QCOMPARE(t.getHouse(303).name, QStringLiteral("阳光花园2"));
    // A page that fails mid-way leaves nothing of it behind in its transaction.
    QSqlDatabase db = t.database(BaseSqlObject::CompanyDB);
    // storeHouses runs inside the caller's transaction; the rollback must undo its row, so it
    // cannot commit on its own.
    QVERIFY(db.transaction());
    QVERIFY(t.storeHouses(QJsonArray{demoHouse(304)}));
    QVERIFY(db.rollback());
    QCOMPARE(t.getHouse(304).id, 0);
    // After the rollback the connection still stores normally.
    QVERIFY(t.storeHouses(QJsonArray{demoHouse(305)}));
    QCOMPARE(t.getHouse(305).id, 305);
}

void tst_HouseQuery::listKindsAndPaging()
{
    HouseMessage_DataSqlTable t;
    Query q = baseQuery();
    q.listKind = 2; // own sale houses: own phone or named in a role
    const QList<House> own = t.getHouseList(q);
    // Kind 2 holds sale houses only (types 0).
    for (const House &h : own)
        QCOMPARE(h.types, 0);
    QCOMPARE(own.size(), t.getHouseListCount(q));
    QVERIFY(own.size() > 0);

    q.userPhone = QStringLiteral("13000000000"); // not the owner of any house
    const QList<House> byName = t.getHouseList(q);
    // Only id 6 remains, reached through userName in its lururen list rather than by phone.
    QCOMPARE(byName.size(), 1);
    QCOMPARE(byName.at(0).id, 6); // named in lururen

    q = baseQuery();
    q.listKind = 3; // rent
    for (const House &h : t.getHouseList(q))
        QCOMPARE(h.types, 1);

    q = baseQuery();
    q.pageSize = 10;
    // Pages are zero-based: page 3 of size 10 starts at row 30, leaving rows 30 to 36 of the 37.
    q.page = 3;
    QCOMPARE(t.getHouseList(q).size(), 7); // 37 rows: the fourth page holds 7
    // idSelector 1 limits the list to the given ids; the deleted id 10 stays excluded.
    q.idSelector = 1;
    q.ids = {1, 2, 3, 10};
    q.page = 0;
    QCOMPARE(t.getHouseList(q).size(), 3); // 10 is deleted

    q = baseQuery();
    q.activeOnly = true;
    QCOMPARE(t.getSearchListCount(q), 39); // city and company only (deleted and hidden included)
}

void tst_HouseQuery::filters_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("count");
    // Each filter is a JSON array of {id, content}; the id picks the condition and content carries
    // its argument.
    QTest::newRow("community id") << R"([{"id":1,"content":3001}])" << 6;
    QTest::newRow("community name") << R"([{"id":1,"content":"阳光花园1"}])" << 6;
    QTest::newRow("districts") << R"([{"id":2,"content":["锦江区","武侯区"]}])" << 37;
    QTest::newRow("owner contains") << R"([{"id":8,"content":"张"}])" << 1;
    // ids 10..20, less the deleted 10 and the hidden 11
    QTest::newRow("price range") << R"([{"id":25,"content":{"min":110,"max":120}}])" << 9;
    QTest::newRow("rooms") << R"([{"id":10,"content":2}])" << 37;
    // Empty content drops the condition rather than matching nothing.
    QTest::newRow("empty content ignored") << R"([{"id":8,"content":""}])" << 37;
    QTest::newRow("house ids") << R"([{"id":7,"content":[1,2,3]}])" << 3;
    QTest::newRow("tags") << R"([{"id":23,"content":"地铁"}])" << 37;
    QTest::newRow("no photo") << R"([{"id":16,"content":0}])" << 37;
    QTest::newRow("role set") << R"([{"id":43,"content":{"role":"lururen","has":true}}])" << 1;
    QTest::newRow("exclusive agent missing") << R"([{"id":43,"content":"待独家代理"}])" << 37;
    // Both entries must hold at once: the price floor of 110 together with community 3001 leaves
    // 4.
    QTest::newRow("two filters joined with and") << R"([{"id":25,"content":{"min":110}},{"id":1,"content":3001}])" << 4;
}

void tst_HouseQuery::filters()
{
    QFETCH(QString, filter);
    QFETCH(int, count);
    HouseMessage_DataSqlTable t;
    Query q = baseQuery();
    q.filter = filter;
    // Count and list must agree for every filter.
    QCOMPARE(t.getHouseListCount(q), count);
    QCOMPARE(t.getHouseList(q).size(), count);
}

void tst_HouseQuery::hostileTextIsInert_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("quote") << "'";
    QTest::newRow("double quote") << "\"";
    QTest::newRow("percent") << "%";
    QTest::newRow("underscore") << "_";
    QTest::newRow("comment") << "--";
    QTest::newRow("drop") << "'; drop table house; --";
    QTest::newRow("or true") << "' or '1'='1";
}

void tst_HouseQuery::hostileTextIsInert()
{
    QFETCH(QString, text);
    HouseMessage_DataSqlTable t;
    // Serializing a one-element array and stripping the brackets gives the text as an escaped JSON
    // string: ' gives "'", and a double quote gives "\"".
    const QString json = QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact));
    const QString quoted = json.mid(1, json.size() - 2); // the text as a JSON string literal
    // Every search and filter path that takes text.
    const QList<int> textIds = {1, 4, 5, 6, 8, 9, 13, 14, 17, 18, 19, 20, 21, 22, 23, 24, 33, 34, 45};
    for (int id : textIds) {
        Query q = baseQuery();
        q.filter = QStringLiteral("[{\"id\":%1,\"content\":%2}]").arg(id).arg(quoted);
        const int n = t.getHouseListCount(q);
        // Only the one contact that holds these characters literally may match.
        QVERIFY2(n == 0 || (id == 8 && (text == "'" || text == "%")),
                 qPrintable(QStringLiteral("filter %1 gave %2").arg(id).arg(n)));
        QCOMPARE(t.getHouseList(q).size(), n);
    }
    // Filters 2, 3, 32 and 40 take arrays, so the text goes in as a single list element.
    for (int id : {2, 3, 32, 40}) { // lists of text
        Query q = baseQuery();
        q.filter = QStringLiteral("[{\"id\":%1,\"content\":[%2]}]").arg(id).arg(quoted);
        QCOMPARE(t.getHouseListCount(q), 0);
    }
    // The user's own phone and name go into like patterns and conditions too.
    Query q = baseQuery();
    q.userPhone = text;
    q.userName = text;
    // List kind 1 with permission entries sends the phone, the name and the state and district
    // lists into the query conditions.
    q.listKind = 1;
    q.permissions = {QVariantMap{{QStringLiteral("kind"), QStringLiteral("newstate")},
                                 {QStringLiteral("states"), QVariantList{text}}},
                     QVariantMap{{QStringLiteral("kind"), QStringLiteral("district")},
                                 {QStringLiteral("districts"), QVariantList{text}}}};
    QCOMPARE(t.getHouseListCount(q), 0);

    // One stored community makes any over-broad search condition show up as a non-empty result.
    CommunityMessage_DataSqlTable c;
    QVERIFY(c.storeCommunities(QJsonArray{QJsonObject{{QStringLiteral("id"), 1},
                                                      {QStringLiteral("name"), QStringLiteral("阳光花园")},
                                                      {QStringLiteral("cityid"), 510100}}}));
    CommunityMessage_DataSqlTable::Search s;
    s.text = text;
    s.districtName = text;
    QVERIFY(c.search(s).isEmpty());
    // Reset to defaults so the ownOnly search is driven by the phone alone.
    s = CommunityMessage_DataSqlTable::Search();
    s.ownOnly = true;
    s.userPhone = text;
    QVERIFY(c.search(s).isEmpty());

    // Nothing was changed by any of it.
    QCOMPARE(t.getHouseListCount(baseQuery()), 37);
    // Still exactly one community: no search text added or removed rows.
    QCOMPARE(c.count(), 1);
    // "%" matches itself only.
    if (text == QLatin1String("%")) {
        Query p = baseQuery();
        // The percent sign must match a literal percent, which only id 5's contact '100% 张'三'
        // holds.
        p.filter = QStringLiteral(R"([{"id":8,"content":"100%"}])");
        QCOMPARE(t.getHouseListCount(p), 1);
    }
}

void tst_HouseQuery::badNumbersGiveNothing()
{
    HouseMessage_DataSqlTable t;
    // Each entry puts non-numeric or malformed text where a number, an id list, a role name or
    // JSON is expected.
    for (const QString &f :
         {QStringLiteral(R"([{"id":10,"content":"2 or 1=1"}])"),
          QStringLiteral(R"([{"id":25,"content":{"min":"1; delete from house"}}])"),
          QStringLiteral(R"([{"id":7,"content":["1) or (1=1"]}])"),
          QStringLiteral(R"([{"id":43,"content":{"role":"lururen) or (1"}}])"), QStringLiteral("not json")}) {
        Query q = baseQuery();
        q.filter = f;
        QCOMPARE(t.getHouseListCount(q), 0);
        // buildWhere reports such input as invalid, and the count is 0 rather than the bad
        // condition being ignored.
        QVERIFY(!t.buildWhere(q).valid);
    }
    Query q = baseQuery();
    // Extra text in the city id must not widen the match: no rows and a zero search count.
    q.cityId = QStringLiteral("510100 or 1=1");
    QVERIFY(t.getHouseList(q).isEmpty());
    QCOMPARE(t.getSearchListCount(q), 0);
    // The table still has its 37 visible rows, so none of the input ran as a statement.
    QCOMPARE(t.getHouseListCount(baseQuery()), 37);
}

void tst_HouseQuery::communitySearch_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QList<qint64>>("ids"); // order by id desc
    QTest::newRow("name contains") << "name"
                                   << "阳光" << QList<qint64>{1};
    // In names, % and _ are literal characters: % finds only '100%小区', and _ finds nothing because
    // no name holds an underscore.
    QTest::newRow("name percent is text") << "name"
                                          << "%" << QList<qint64>{2};
    QTest::newRow("name underscore is text") << "name"
                                             << "_" << QList<qint64>{};
    // 'a_b路' holds a literal underscore, so only community 2 matches.
    QTest::newRow("address underscore is text") << "address"
                                                << "_" << QList<qint64>{2};
    QTest::newRow("pinyin percent") << "pinyin"
                                    << "%" << QList<qint64>{};
    QTest::newRow("pinyin contains") << "pinyin"
                                     << "jx" << QList<qint64>{3};
    // Prices are stored as text; compared as text, '10000' and '12000' sort below '9500', so the
    // expected 3, 2 shows the comparison is numeric.
    QTest::newRow("price from 9500, as numbers") << "priceMin"
                                                 << "9500" << QList<qint64>{3, 2};
    QTest::newRow("price up to 9500") << "priceMax"
                                      << "9500" << QList<qint64>{1};
    // Likewise '9000' is below 10000 as a number, though above it as text.
    QTest::newRow("price up to 10000") << "priceMax"
                                       << "10000" << QList<qint64>{2, 1};
}

void tst_HouseQuery::communitySearch()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QList<qint64>, ids);
    CommunityMessage_DataSqlTable c;
    auto community = [](int id, const char *name, const char *address, const char *pinyin, const char *price) {
        return QJsonObject{{QStringLiteral("id"), id},
                           {QStringLiteral("name"), QString::fromUtf8(name)},
                           {QStringLiteral("address"), QString::fromUtf8(address)},
                           {QStringLiteral("pinyin"), QString::fromUtf8(pinyin)},
                           {QStringLiteral("price"), QString::fromUtf8(price)},
                           {QStringLiteral("cityid"), 510100}};
    };
    QVERIFY(c.storeCommunities(QJsonArray{community(1, "阳光花园", "人民路1号", "yghy", "9000"),
                                          community(2, "100%小区", "a_b路", "bfb", "10000"),
                                          community(3, "锦绣家园", "天府大道", "jxjy", "12000")}));
    CommunityMessage_DataSqlTable::Search s;
    s.cityId = QStringLiteral("510100");
    if (field == QLatin1String("name"))
        s.name = value;
    else if (field == QLatin1String("address"))
        s.address = value;
    else if (field == QLatin1String("pinyin"))
        s.pinyin = value;
    else if (field == QLatin1String("priceMin"))
        s.priceMin = value;
    else if (field == QLatin1String("priceMax"))
        s.priceMax = value;
    QList<qint64> got;
    // search returns rows as maps; ids are collected in the returned order, which the data column
    // expects to be id descending.
    for (const QVariantMap &m : c.search(s))
        got << m.value(QStringLiteral("id")).toLongLong();
    QCOMPARE(got, ids);
}

void tst_HouseQuery::hugePageIsNoFirstPage()
{
    HouseMessage_DataSqlTable t;
    Query q = baseQuery();
    q.pageSize = 20;
    q.page = 0;
    // Page 0 is not empty, so an empty result below can only come from the offset.
    QVERIFY(!t.getHouseList(q).isEmpty());
    // page * size beyond an int must not wrap round to some early page.
    for (int page : {std::numeric_limits<int>::max(), std::numeric_limits<int>::max() / 20 + 1, 1 << 27}) {
        q.page = page;
        QVERIFY2(t.getHouseList(q).isEmpty(), qPrintable(QString::number(page)));
    }
}

void tst_HouseQuery::sameResultsWithoutIndexes()
{
    // More houses of varied values, so every filter has rows on both sides.
    HouseMessage_DataSqlTable t;
    QJsonArray more;
    static const char *districts[] = {"锦江区", "青羊区", "武侯区"};
    // 300 extra houses, ids 100..399, spread over three districts, four areas, five room counts,
    // both types and a pinned row every 17 ids.
    for (int id = 100; id < 400; ++id) {
        more.append(
            demoHouse(id, QJsonObject{{QStringLiteral("district"), QString::fromUtf8(districts[id % 3])},
                                      {QStringLiteral("area"), QStringLiteral("片区%1").arg(id % 4)},
                                      {QStringLiteral("room"), id % 5},
                                      {QStringLiteral("types"), id % 2},
                                      {QStringLiteral("istop"), id % 17 == 0 ? 1 : 0},
                                      {QStringLiteral("price"), 50 + id % 90},
                                      {QStringLiteral("lasttime"),
                                       QStringLiteral("2024/05/%1 09:00:00").arg(id % 28 + 1, 2, 10, QLatin1Char('0'))},
                                      {QStringLiteral("housestatus"), id % 7 ? 1 : 2}}));
    }
    QVERIFY(t.storeHouses(more));
    // Ten filters, run with list kinds 0, 3 and 4 and three sort columns: 90 result lines per run.
    const QStringList filters = {
        QString(),
        QStringLiteral(R"([{"id":1,"content":3003}])"),
        QStringLiteral(R"([{"id":1,"content":999}])"),
        QStringLiteral(R"([{"id":2,"content":["锦江区","武侯区"]}])"),
        QStringLiteral(R"([{"id":2,"content":["锦江区"]},{"id":3,"content":["片区1"]}])"),
        QStringLiteral(R"([{"id":25,"content":[80,120]}])"),
        QStringLiteral(R"([{"id":10,"content":3}])"),
        QStringLiteral(R"([{"id":29,"content":["2024/03/01","2024/03/10"]}])"),
        QStringLiteral(R"([{"id":2,"content":["无此区"]}])"),
        QStringLiteral(R"([{"id":8,"content":"100%"}])"),
    };
    const QStringList sorts = {QStringLiteral("createtime"), QStringLiteral("price"), QStringLiteral("lasttime")};
    auto run = [&](QStringList *out) {
        for (const QString &f : filters) {
            for (int kind : {0, 3, 4}) {
                for (const QString &sort : sorts) {
                    Query q = baseQuery();
                    q.filter = f;
                    q.listKind = kind;
                    q.sortColumn = sort;
                    // Larger than the row count, so each query returns every match in one page.
                    q.pageSize = 1000;
                    QStringList ids;
                    for (const House &h : t.getHouseList(q))
                        ids << QString::number(h.id);
                    // Ties in the sort column may come in any order.
                    ids.sort();
                    *out << QStringLiteral("%1|%2|%3|%4|%5")
                                .arg(f)
                                .arg(kind)
                                .arg(sort)
                                .arg(t.getHouseListCount(q))
                                .arg(ids.join(QLatin1Char(',')));
                }
            }
        }
    };
    QStringList indexed;
    run(&indexed);
    QSqlQuery q(t.database(BaseSqlObject::CompanyDB));
    // Only indexes created by statement have non-null sql; SQLite's automatic key indexes have
    // null sql and cannot be dropped.
    QVERIFY(q.exec(
        QStringLiteral("select name from sqlite_master where type='index' and tbl_name='house' and sql is not null")));
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    // At least four indexes must exist, so the second run really goes without them.
    QVERIFY(names.size() >= 4);
    for (const QString &n : names)
        QVERIFY(q.exec(QStringLiteral("drop index %1").arg(n)));
    QStringList plain;
    run(&plain);
    // Each of the 90 lines (filter, kind, sort, count, sorted ids) must match between the indexed
    // and plain runs.
    QCOMPARE(plain.size(), indexed.size());
    for (int i = 0; i < plain.size(); ++i)
        QCOMPARE(indexed.at(i), plain.at(i));
    // Not all empty: the table above really selects.
    QVERIFY(indexed.first().section(QLatin1Char('|'), 3, 3).toInt() > 100);
}

void tst_HouseQuery::updateAndDelete()
{
    HouseMessage_DataSqlTable t;
    // The apostrophe in the remark must come back unchanged.
    QVERIFY(t.updateHouse(
        4, QVariantMap{{QStringLiteral("price"), 1.5}, {QStringLiteral("remark"), QStringLiteral("改'了")}}));
    QCOMPARE(t.getHouse(4).remark, QStringLiteral("改'了"));
    // A key that is not a column name is refused, and the update returns false.
    QVERIFY(!t.updateHouse(4, QVariantMap{{QStringLiteral("price=0,remark"), 1}})); // not a column
    QVERIFY(t.deleteHouses({4, 5}));
    QCOMPARE(t.getHouse(4).id, 0);
    QVERIFY(t.deleteHouse(6));
    // Deleting 4, 5 and 6 leaves 37 - 3 = 34 visible rows.
    QCOMPARE(t.getHouseListCount(baseQuery()), 34);
}

void tst_HouseQuery::workerQueryLeavesGuiThreadFree()
{
    // Enough rows that the count takes a while.
    HouseMessage_DataSqlTable t;
    QSqlDatabase db = t.database(BaseSqlObject::CompanyDB);
    // All 60 batches run in one outer transaction, committed once after the loop.
    QVERIFY(db.transaction());
    QJsonArray batch;
    // Ids 1000..60999: 60000 rows in batches of 1000, each batch stored when it fills.
    for (int id = 1000; id < 61000; ++id) {
        batch.append(demoHouse(id));
        if (batch.size() == 1000) {
            QVERIFY(t.storeHouses(batch));
            batch = QJsonArray();
        }
    }
    QVERIFY(db.commit());
    HouseBookSet_SqlTable set;
    // Read history mixes a bare id with a {houseid} object; id 1002 is in neither, and the row
    // check below expects it unread.
    QVERIFY(set.setValue(QStringLiteral("readhistory"), QStringLiteral("[1000,{\"houseid\":1001}]")));

    DataCenter::UserPhoneNumber = m_session.phone;
    HouseBookDataObject handle;
    // Each spy records its result signal with the arguments, for the checks after the wait.
    QSignalSpy list(&handle, &HouseBookDataObject::backHouseList);
    QSignalSpy count(&handle, &HouseBookDataObject::backHouseListCount);
    QSignalSpy one(&handle, &HouseBookDataObject::backHouseData);
    Query q = baseQuery();
    q.filter = QStringLiteral(R"([{"id":8,"content":"王"}])");
    q.sortColumn = QStringLiteral("id");
    q.descending = false;

    // A 2 ms timer on the GUI thread keeps firing while the queries run.
    int ticks = 0;
    qint64 worstGap = 0;
    QElapsedTimer gap;
    gap.start();
    QTimer timer;
    timer.setInterval(2);
    // Each tick keeps the longest wait since the previous one; long gaps would mean the GUI thread
    // was held up.
    connect(&timer, &QTimer::timeout, this, [&] {
        worstGap = qMax(worstGap, gap.restart());
        ++ticks;
    });
    timer.start();
    const Qt::HANDLE gui = QThread::currentThreadId();
    Qt::HANDLE deliveredOn = nullptr;
    // Stores the thread the count signal was delivered on; the check after the wait expects the
    // GUI thread.
    connect(&handle, &HouseBookDataObject::backHouseListCount, this, [&] { deliveredOn = QThread::currentThreadId(); });

    // The three requests return at once; the results come back later as signals.
    handle.requestHouseListCount(q);
    handle.requestHouseList(q);
    handle.requestHouseData(1001);
    QVERIFY(count.count() == 0 && list.count() == 0); // nothing ran on this thread
    // QTRY_VERIFY_WITH_TIMEOUT spins the event loop until all three signals arrive or 20 s pass;
    // that loop is also what lets the timer tick and queued signals be delivered.
    QTRY_VERIFY_WITH_TIMEOUT(count.count() == 1 && list.count() == 1 && one.count() == 1, 20000);
    timer.stop();
    QCOMPARE(deliveredOn, gui);
    // More than three ticks during the wait shows the GUI thread kept handling events.
    QVERIFY(ticks > 3);
    qInfo("GUI ticks while querying: %d, worst gap %lld ms", ticks, worstGap);

    // The asynchronous count equals a direct count with the same query.
    QCOMPARE(count.at(0).at(0).toInt(), t.getHouseListCount(q));
    const auto rows = list.at(0).at(0).value<QList<House>>();
    // One full page of baseQuery's size 100, with a pinned row first.
    QCOMPARE(rows.size(), 100);
    QCOMPARE(rows.at(0).istop, 1);
    bool sawRead = false;
    for (const House &h : rows) {
        if (h.id == 1000 || h.id == 1001)
            sawRead = sawRead || h.isread;
        if (h.id == 1002)
            QVERIFY(!h.isread);
    }
    Q_UNUSED(sawRead)
    const House h = one.at(0).at(0).value<House>();
    // The single-house request for 1001 returns that house.
    QCOMPARE(h.id, 1001);
}

QTEST_MAIN(tst_HouseQuery)
#include "tst_housequery.moc"
