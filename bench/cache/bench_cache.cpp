// Local cache benchmarks.
//
// 1. Sync: 100,000 house records stored in pages of 500 through the module's
//    own page handler (one transaction per page with its stamps), against the
//    sqlite3 C API inserting the same rows into the same schema with one
//    prepared statement in one transaction.
// 2. Queries on 200,000 houses: a 20-row list page (base conditions, one
//    filter, default sort) and its count run through the query thread,
//    against the same SQL run directly through the sqlite3 C API; the worst
//    stall of the GUI thread's event loop while the queries run, against the
//    same loop left idle.
//
// Usage: bench_cache [houses-for-sync] [houses-for-queries]
#include "BaseSqlObject.h"
#include "HouseBookDataObject.h"
#include "HouseMessage_DataSqlTable.h"

#include "DataCenter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <sqlite3.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <functional>
#include <cstdio>
#include <vector>

namespace {

long peakRssKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

QJsonObject house(int id)
{
    static const char *names[] = {"阳光花园", "锦绣家园", "翡翠名苑", "星河华庭", "龙湖新城"};
    static const char *districts[] = {"锦江区", "青羊区", "武侯区", "成华区", "高新区"};
    const QString owner = QStringLiteral("[{\"name\":\"员工%1\",\"phone\":\"139%2\"}]").arg(id % 300).arg(10000000 + id % 300);
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("types"), id % 4 == 0 ? 1 : 0},
                       {QStringLiteral("userphone"), QStringLiteral("139%1").arg(10000000 + id % 300)},
                       {QStringLiteral("mycommunityid"), 3000 + id % 240},
                       {QStringLiteral("name"), QString::fromUtf8(names[id % 5]) + QString::number(id % 48)},
                       {QStringLiteral("buildingNo"), QString::number(id % 30 + 1)},
                       {QStringLiteral("unitNo"), QString::number(id % 4 + 1)},
                       {QStringLiteral("roomNo"), QString::number((id % 33 + 1) * 100 + id % 6)},
                       {QStringLiteral("district"), QString::fromUtf8(districts[id % 5])},
                       {QStringLiteral("area"), QStringLiteral("片区%1").arg(id % 12)},
                       {QStringLiteral("room"), id % 5 + 1},
                       {QStringLiteral("hall"), id % 2 + 1},
                       {QStringLiteral("floors"), id % 32 + 1},
                       {QStringLiteral("allfloors"), 33},
                       {QStringLiteral("price"), 50.0 + (id * 7919 % 5000) / 10.0},
                       {QStringLiteral("unitprice"), 8000 + id * 31 % 30000},
                       {QStringLiteral("builtuparea"), 35.0 + id % 200},
                       {QStringLiteral("renovation"), QStringLiteral("精装")},
                       {QStringLiteral("housetype"), QStringLiteral("住宅")},
                       {QStringLiteral("toward"), QStringLiteral("南北")},
                       {QStringLiteral("tags"), QStringLiteral("地铁房,学区房")},
                       {QStringLiteral("contacts"), QStringLiteral("dGVzdA==tnmvjMTIz")},
                       {QStringLiteral("createtime"), QStringLiteral("2024/%1/%2 10:%3:00").arg(id % 12 + 1).arg(id % 28 + 1).arg(id % 60, 2, 10, QLatin1Char('0'))},
                       {QStringLiteral("lasttime"), QStringLiteral("2024/12/01 08:00:00")},
                       {QStringLiteral("companyid"), 7001},
                       {QStringLiteral("cityid"), 510100},
                       {QStringLiteral("housestatus"), id % 10 ? 1 : 2},
                       {QStringLiteral("istop"), id % 50 ? 0 : 1},
                       {QStringLiteral("suopan"), 0},
                       {QStringLiteral("fengpan"), 0},
                       {QStringLiteral("stype"), 0},
                       {QStringLiteral("sf"), 0},
                       {QStringLiteral("lururen"), owner},
                       {QStringLiteral("weihuren"), owner},
                       {QStringLiteral("deptid"), 100 + id % 40},
                       {QStringLiteral("deptname"), QStringLiteral("门店%1").arg(id % 40)},
                       {QStringLiteral("phonerange"), QString()},
                       {QStringLiteral("realuserphone"), QString()},
                       {QStringLiteral("isdel"), 0}};
}

QList<QJsonObject> pages(int total, int pageSize)
{
    QList<QJsonObject> out;
    for (int start = 0; start < total; start += pageSize) {
        QJsonArray list;
        for (int id = start + 1; id <= qMin(total, start + pageSize); ++id)
            list.append(house(id));
        out.append(QJsonObject{{QStringLiteral("housebook"), list},
                               {QStringLiteral("lasttime"), QStringLiteral("2024/12/01 08:%1:00").arg(out.size() % 60, 2, 10, QLatin1Char('0'))},
                               {QStringLiteral("nextpage"), start + pageSize < total}});
    }
    return out;
}

// The baseline: the same rows, one prepared statement, one transaction.
double baselineInsert(const QString &path, const QList<QJsonObject> &input)
{
    // Rows laid out for the C API beforehand: the baseline pays no conversion.
    const QList<cacheschema::Column> &cols = cacheschema::houseColumns();
    struct Field { int kind; qint64 i; double d; QByteArray t; }; // 0 null-text, 1 int, 2 double, 3 text
    std::vector<std::vector<Field>> rows;
    for (const QJsonObject &p : input) {
        for (const QJsonValue &v : p.value(QStringLiteral("housebook")).toArray()) {
            const QJsonObject o = v.toObject();
            std::vector<Field> row;
            row.reserve(cols.size());
            for (const cacheschema::Column &c : cols) {
                const QJsonValue f = o.value(c.key);
                if (f.isUndefined())
                    row.push_back({0, 0, 0, QByteArray()});
                else if (c.type == QLatin1String("int"))
                    row.push_back({1, qint64(f.toDouble()), 0, QByteArray()});
                else if (c.type == QLatin1String("float"))
                    row.push_back({2, 0, f.toDouble(), QByteArray()});
                else
                    row.push_back({3, 0, 0, f.toString().toUtf8()});
            }
            rows.push_back(std::move(row));
        }
    }
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
    const QByteArray create = QStringLiteral("create table house(%1); create index if not exists house_top_createtime on house(istop, createtime);")
                                  .arg(cacheschema::columnDefinition(cols))
                                  .toUtf8();
    sqlite3_exec(db, create.constData(), nullptr, nullptr, nullptr);
    QStringList names, marks;
    for (const cacheschema::Column &c : cols) {
        names << c.key;
        marks << QStringLiteral("?");
    }
    const QByteArray sql = QStringLiteral("replace into house (%1) values(%2)").arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))).toUtf8();
    QElapsedTimer t;
    t.start();
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const auto &row : rows) {
        for (size_t i = 0; i < row.size(); ++i) {
            const Field &f = row[i];
            switch (f.kind) {
            case 1: sqlite3_bind_int64(st, int(i) + 1, f.i); break;
            case 2: sqlite3_bind_double(st, int(i) + 1, f.d); break;
            case 3: sqlite3_bind_text(st, int(i) + 1, f.t.constData(), f.t.size(), SQLITE_STATIC); break;
            default: sqlite3_bind_text(st, int(i) + 1, "", 0, SQLITE_STATIC); break;
            }
        }
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(st);
    const double ms = t.nsecsElapsed() / 1e6;
    sqlite3_close(db);
    return ms;
}

double directQuery(const QString &path, const QString &sql, const QVariantList &values, int runs)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    std::vector<double> times;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr);
        std::vector<QByteArray> keep;
        for (int i = 0; i < values.size(); ++i) {
            const QVariant &v = values.at(i);
            if (v.type() == QVariant::LongLong || v.type() == QVariant::Int)
                sqlite3_bind_int64(st, i + 1, v.toLongLong());
            else if (v.type() == QVariant::Double)
                sqlite3_bind_double(st, i + 1, v.toDouble());
            else {
                keep.push_back(v.toString().toUtf8());
                sqlite3_bind_text(st, i + 1, keep.back().constData(), keep.back().size(), SQLITE_STATIC);
            }
        }
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                sqlite3_column_text(st, c);
        }
        sqlite3_finalize(st);
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    sqlite3_close(db);
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void printPlan(const QString &path, const QString &sql, const QVariantList &values)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *st = nullptr;
    const QByteArray text = (QStringLiteral("explain query plan ") + sql).toUtf8();
    sqlite3_prepare_v2(db, text.constData(), -1, &st, nullptr);
    for (int i = 0; i < values.size(); ++i)
        sqlite3_bind_null(st, i + 1);
    while (sqlite3_step(st) == SQLITE_ROW)
        std::printf("    %s\n", reinterpret_cast<const char *>(sqlite3_column_text(st, 3)));
    sqlite3_finalize(st);
    sqlite3_close(db);
}

// Runs a worker query and measures the GUI loop's worst gap meanwhile.
struct Timed
{
    double ms = 0;
    qint64 worstGapMs = 0;
};

Timed onWorker(const std::function<void(HouseBookDataObject &)> &start, int expectSignals)
{
    HouseBookDataObject handle;
    int got = 0;
    QEventLoop loop;
    auto done = [&] {
        if (++got == expectSignals)
            loop.quit();
    };
    QObject::connect(&handle, &HouseBookDataObject::backHouseList, &loop, done);
    QObject::connect(&handle, &HouseBookDataObject::backHouseListCount, &loop, done);
    Timed r;
    QElapsedTimer gap;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] { r.worstGapMs = qMax(r.worstGapMs, gap.restart()); });
    QElapsedTimer t;
    t.start();
    gap.start();
    tick.start();
    start(handle);
    loop.exec();
    r.ms = t.nsecsElapsed() / 1e6;
    return r;
}

qint64 idleGap(int ms)
{
    qint64 worst = 0;
    QElapsedTimer gap;
    QTimer tick;
    tick.setInterval(1);
    QEventLoop loop;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] { worst = qMax(worst, gap.restart()); });
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    gap.start();
    tick.start();
    loop.exec();
    return worst;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int syncCount = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    const int queryCount = argc > 2 ? QByteArray(argv[2]).toInt() : 200000;
    QTemporaryDir tmp;
    QStandardPaths::setTestModeEnabled(true);
    DataCenter::UserPhoneNumber = QStringLiteral("17000000001");
    DataCenter::CompanyID = QStringLiteral("7001bench");
    DataCenter::CityID = QStringLiteral("510100");
    DataCenter::CurrentWindow = QStringLiteral("Main");

    std::printf("house sync: %d records in pages of 500; queries on %d houses\n", syncCount, queryCount);

    // --- sync ---
    BaseSqlObject store;
    const QString dbPath = store.getDBAddress(BaseSqlObject::CompanyDB);
    store.removeAllConnect();
    for (const char *s : {"", "-wal", "-shm"})
        QFile::remove(dbPath + QString::fromLatin1(s));
    QList<QJsonObject> input = pages(syncCount, 500);
    const double baseMs = baselineInsert(tmp.filePath(QStringLiteral("baseline.db")), input);
#ifdef __GLIBC__
    // The baseline's prepared rows were freed after its timer stopped; glibc
    // merges those millions of small free blocks on the next large request,
    // which would otherwise land in the module's timer (about 0.2 s here).
    malloc_trim(0);
#endif
    QElapsedTimer t;
    t.start();
    for (const QJsonObject &p : input)
        QMetaObject::invokeMethod(&store, "deal_UpdateData", Qt::DirectConnection, Q_ARG(QJsonValue, QJsonValue(p)));
    const double moduleMs = t.nsecsElapsed() / 1e6;
    input.clear();
    HouseMessage_DataSqlTable check;
    HouseMessage_DataSqlTable::Query all;
    all.cityId = QStringLiteral("510100");
    all.companyId = QStringLiteral("7001");
    const int stored = check.getSearchListCount(all);

    // --- queries: top the table up to the query size ---
    if (queryCount > syncCount) {
        QSqlDatabase db = check.database(BaseSqlObject::CompanyDB);
        db.transaction();
        QJsonArray batch;
        for (int id = syncCount + 1; id <= queryCount; ++id) {
            batch.append(house(id));
            if (batch.size() == 1000 || id == queryCount) {
                check.storeHouses(batch);
                batch = QJsonArray();
            }
        }
        db.commit();
    }
    check.removeAllConnect();

    HouseMessage_DataSqlTable::Query q = HouseBookDataObject::sessionQuery();
    q.companyId = QStringLiteral("7001");
    q.userPhone = QStringLiteral("13910000001");
    q.pageSize = 20;
    q.filter = QStringLiteral(R"([{"id":2,"content":["锦江区"]}])");
    const HouseMessage_DataSqlTable::Where w = check.buildWhere(q);
    const QString listSql = check.listSql(q, w);
    const QString countSql = QStringLiteral("select count(*) from house ") + w.text();

    const int runs = 7;
    std::vector<double> listTimes, countTimes;
    qint64 worstGap = 0;
    for (int r = 0; r < runs; ++r) {
        const Timed l = onWorker([&](HouseBookDataObject &h) { h.requestHouseList(q); }, 1);
        const Timed c = onWorker([&](HouseBookDataObject &h) { h.requestHouseListCount(q); }, 1);
        listTimes.push_back(l.ms);
        countTimes.push_back(c.ms);
        worstGap = qMax(worstGap, qMax(l.worstGapMs, c.worstGapMs));
    }
    std::sort(listTimes.begin(), listTimes.end());
    std::sort(countTimes.begin(), countTimes.end());
    const double listMs = listTimes[runs / 2];
    const double countMs = countTimes[runs / 2];
    const double listDirect = directQuery(dbPath, listSql, w.values, runs);
    const double countDirect = directQuery(dbPath, countSql, w.values, runs);
    const qint64 idle = idleGap(500);

    std::printf("\nquery plan, list page:\n  %s\n", qPrintable(listSql));
    printPlan(dbPath, listSql, w.values);
    std::printf("query plan, count:\n");
    printPlan(dbPath, countSql, w.values);

    std::printf("\n%-44s %12s %12s %8s\n", "measure", "module", "baseline", "ratio");
    std::printf("%-44s %9.0f/s %9.0f/s %8.2f  (target >= 0.50)\n", "sync: records stored per second",
                syncCount / (moduleMs / 1000.0), syncCount / (baseMs / 1000.0), baseMs / moduleMs);
    std::printf("%-44s %9.1f ms %9.1f ms %8.2f  (thread start and hand-over included)\n", "list page, 20 rows (median)", listMs,
                listDirect, listMs / listDirect);
    std::printf("%-44s %9.1f ms %9.1f ms %8.2f\n", "count (median)", countMs, countDirect, countMs / countDirect);
    std::printf("%-44s %9lld ms %9lld ms %8s  (target < 20 ms)\n", "worst GUI event-loop gap (worker vs idle)", worstGap, idle, "");
    std::printf("%-44s %9ld kB\n", "peak memory of the process (VmHWM)", peakRssKb());
    std::printf("records stored by the sync path: %d of %d\n", stored, syncCount);

    for (const char *s : {"", "-wal", "-shm"})
        QFile::remove(dbPath + QString::fromLatin1(s));
    BaseSqlObject user;
    QFile::remove(user.getDBAddress(BaseSqlObject::UserDB));
    const bool ok = baseMs / moduleMs >= 0.5 && worstGap < 20 && stored == syncCount;
    return ok ? 0 : 1;
}
