// Local cache benchmarks.
//
// 1. Sync: 100,000 house records, every one of the 97 members filled, in
//    pages of 500 as the platform server sends them (the envelope text). The
//    module runs its real sync against a loopback server that hands out
//    those bytes: the request, parsing, storing on the sync thread, the
//    signals on the GUI thread, and the work after the last page (analysis,
//    checkpoint) are all inside its timer. The baseline stores the same
//    records, parsed beforehand, through the sqlite3 C API: one prepared
//    statement, one transaction, the same schema and indexes, the same
//    journal, synchronous and checkpoint settings, and its own final
//    checkpoint inside its timer. Also measured: the module's own memory
//    (growth of peak resident memory over the sync, after resetting the
//    peak) and the worst stall of the GUI thread's event loop.
// 2. Queries on 200,000 houses: every filter and sort combination of the
//    table below, list page (20 rows) and count, through the query thread
//    as the house book runs them, beside the same SQL on a copy of the
//    table with only the index it had before (istop, createtime).
//
// Usage: bench_cache [houses-for-sync] [houses-for-queries]
#include "BaseSqlObject.h"
#include "CacheSchema.h"
#include "HouseBookDataObject.h"
#include "HouseMessage_DataSqlTable.h"

#include "DataCenter.h"
#include "HostSettings.h"

#include <httplib.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>

#include <sqlite3.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <csignal>
#include <cstdlib>

#include <cstdio>
#include <ctime>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Scans /proc/self/status for the line that starts with key and returns the first number after it,
// in the kB the kernel reports; -1 if the file cannot be opened or the key is absent. Example:
// "VmRSS:\t  51234 kB" loses the key, trimmed() drops the tab and spaces, and the first
// space-separated token "51234" is returned.
long statusKb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// User-space CPU time of the calling thread: the module's own code, without
// the kernel work (loopback network interrupts among it) charged to the
// thread that happened to be running.
qint64 threadUserNs()
{
    rusage ru{};
    // Linux-only per-thread accounting; ru is zero-initialised, so a failed call reads as zero
    // time.
    getrusage(RUSAGE_THREAD, &ru);
    // Seconds and microseconds folded into one nanosecond count so it can be subtracted from
    // threadCpuNs-style readings.
    return qint64(ru.ru_utime.tv_sec) * 1000000000 + qint64(ru.ru_utime.tv_usec) * 1000;
}

// User plus system CPU time of the calling thread; the difference from threadUserNs is the
// kernel's share.
qint64 threadCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Ticks the event loop every millisecond. The worst gap between ticks is
// what a user feels, but on a shared machine it includes time the thread
// was not even scheduled; the GUI thread's own CPU time between two ticks
// is what the module's work on that thread costs.
struct LoopWatch
{
    // Wall time since the previous tick; restart() both reads and resets it.
    QElapsedTimer wall;
    // CPU readings taken at the previous tick, so each tick charges only the time since then.
    qint64 lastCpu = 0;
    qint64 lastUser = 0;
    // Maxima are never reset by start(), so each watch serves one measurement; onWorker builds a
    // fresh one per query.
    qint64 worstGapMs = 0;
    qint64 worstBusyNs = 0;
    qint64 worstUserNs = 0;
    QTimer tick;

    LoopWatch()
    {
        tick.setInterval(1);
        // No context object is given; the lambda is safe only because tick is a member and dies
        // with the watch.
        QObject::connect(&tick, &QTimer::timeout, [this] {
            worstGapMs = qMax(worstGapMs, wall.restart());
            const qint64 cpu = threadCpuNs();
            worstBusyNs = qMax(worstBusyNs, cpu - lastCpu);
            lastCpu = cpu;
            const qint64 user = threadUserNs();
            worstUserNs = qMax(worstUserNs, user - lastUser);
            lastUser = user;
        });
    }
    // Takes the first readings before ticking, so the first tick measures from start() and not
    // from construction.
    void start()
    {
        wall.start();
        lastCpu = threadCpuNs();
        lastUser = threadUserNs();
        tick.start();
    }
    // Only stops ticking; the worst values stay readable afterwards.
    void stop() { tick.stop(); }
    double worstBusyMs() const { return worstBusyNs / 1e6; }
    double worstUserMs() const { return worstUserNs / 1e6; }
};

// Resets the peak counter to the current resident size.
void resetPeak()
{
    // If the file cannot be opened nothing is reset, and VmHWM then still holds any earlier peak
    // of the process.
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// A house record as the platform sends it: all 97 members, realistic sizes.
QJsonObject house(int id)
{
    // Five names and districts, picked by id % 5, so district filters match one fifth of the rows.
    static const char *names[] = {"阳光花园", "锦绣家园", "翡翠名苑", "星河华庭", "龙湖新城"};
    static const char *districts[] = {"锦江区", "青羊区", "武侯区", "成华区", "高新区"};
    // 300 distinct phones: id 301 gives 10000000 + 1, i.e. "13910000001", the phone the query
    // combinations use as userPhone.
    const QString phone = QStringLiteral("139%1").arg(10000000 + id % 300);
    // One staff JSON string per record, reused for every member whose key ends in "ren".
    const QString staff = QStringLiteral("[{\"id\":%1,\"name\":\"员工%2\",\"phone\":\"%3\",\"dept\":\"门店%4\"}]")
                              .arg(1000 + id % 300)
                              .arg(id % 300)
                              .arg(phone)
                              .arg(id % 40);
    // Month id % 12 + 1, day id % 28 + 1, minute id % 60, each padded to two digits; id 14 gives
    // "2024/03/15 10:14:00".
    const QString time = QStringLiteral("2024/%1/%2 10:%3:00")
                             .arg(id % 12 + 1, 2, 10, QLatin1Char('0'))
                             .arg(id % 28 + 1, 2, 10, QLatin1Char('0'))
                             .arg(id % 60, 2, 10, QLatin1Char('0'));
    QJsonObject o;
    // Walks the schema's column list, so every column gets a value and the keys follow the
    // schema's order.
    for (const cacheschema::Column &c : cacheschema::houseColumns()) {
        const QString &k = c.key;
        QJsonValue v;
        if (k == QLatin1String("id"))
            v = id;
        else if (k == QLatin1String("types"))
            v = id % 4 == 0 ? 1 : 0;
        else if (k == QLatin1String("userphone") || k == QLatin1String("realuserphone"))
            v = k == QLatin1String("userphone") ? phone : QString();
        else if (k == QLatin1String("mycommunityid"))
            v = 3000 + id % 240;
        else if (k == QLatin1String("name"))
            v = QString::fromUtf8(names[id % 5]) + QString::number(id % 48);
        else if (k == QLatin1String("district"))
            v = QString::fromUtf8(districts[id % 5]);
        else if (k == QLatin1String("area"))
            v = QStringLiteral("片区%1").arg(id % 12);
        else if (k == QLatin1String("price"))
            v = 50.0 + (id * 7919 % 5000) / 10.0;
        else if (k == QLatin1String("builtuparea"))
            v = 35.5 + id % 200;
        else if (k == QLatin1String("unitprice"))
            v = 8000 + id * 31 % 30000;
        else if (k == QLatin1String("room"))
            v = id % 5 + 1;
        else if (k == QLatin1String("floors"))
            v = id % 32 + 1;
        else if (k == QLatin1String("allfloors"))
            v = 33;
        else if (k == QLatin1String("companyid"))
            v = 7001;
        else if (k == QLatin1String("cityid"))
            v = 510100;
        else if (k == QLatin1String("housestatus"))
            v = id % 10 ? 1 : 2;
        else if (k == QLatin1String("istop"))
            v = id % 50 ? 0 : 1;
        else if (k == QLatin1String("isdel"))
            v = 0;
        else if (k == QLatin1String("deptid"))
            v = 100 + id % 40;
        else if (k == QLatin1String("createtime") || k == QLatin1String("followtime"))
            v = time;
        else if (k == QLatin1String("lasttime"))
            v = QStringLiteral("2024/12/01 08:%1:%2")
                    .arg(id / 6000 % 60, 2, 10, QLatin1Char('0'))
                    .arg(id / 100 % 60, 2, 10, QLatin1Char('0'));
        else if (k.endsWith(QLatin1String("ren")))
            v = staff;
        else if (k == QLatin1String("photo") || k == QLatin1String("describespicture"))
            v = QStringLiteral("[\"http://img.kv.example/h/%1/1.jpg\",\"http://img.kv.example/h/%1/2.jpg\",\"http://"
                               "img.kv.example/h/%1/3.jpg\"]")
                    .arg(id);
        else if (k == QLatin1String("remark") || k == QLatin1String("describes") || k == QLatin1String("follows"))
            v = QStringLiteral("南北通透，采光好，近地铁%1号线，业主诚心出售，看房提前预约。小区环境优美，配套齐全。")
                    .arg(id % 9 + 1);
        else if (k == QLatin1String("contacts"))
            v = QStringLiteral("dGVzdA==tnmvjMTIz%1tnmvjNDU2").arg(id);
        else if (k == QLatin1String("phonerange"))
            v = QString();
        else if (c.type == QLatin1String("int"))
            v = id % 3;
        else if (c.type == QLatin1String("float"))
            v = (id % 100) / 4.0;
        else
            v = QStringLiteral("%1值%2").arg(k).arg(id % 17);
        o.insert(k, v);
    }
    return o;
}

// One sync page's reply bytes, as the platform server writes them.
QByteArray pageBytes(int start, int total, int pageSize, int pageNo)
{
    QJsonArray list;
    // Ids start + 1 to min(total, start + pageSize); with start 99,500 and total 100,000 the last
    // page holds ids 99,501 to 100,000.
    for (int id = start + 1; id <= qMin(total, start + pageSize); ++id)
        list.append(house(id));
    // The stamp rises with pageNo: page 61 gives day 1, minute 01, second 01, "2024/12/01
    // 08:01:01".
    const QString stamp = QStringLiteral("2024/12/%1 08:%2:%3")
                              .arg(pageNo / 3600 % 28 + 1, 2, 10, QLatin1Char('0'))
                              .arg(pageNo / 60 % 60, 2, 10, QLatin1Char('0'))
                              .arg(pageNo % 60, 2, 10, QLatin1Char('0'));
    QJsonObject data{{QStringLiteral("housebook"), list},
                     {QStringLiteral("dels"), QJsonArray()},
                     {QStringLiteral("community"), QJsonArray()},
                     {QStringLiteral("communitydels"), QJsonArray()},
                     {QStringLiteral("lasttime"), QJsonObject{{QStringLiteral("lastupdatatime"), stamp},
                                                              {QStringLiteral("community_lastupdatatime"), stamp}}},
                     {QStringLiteral("nextpage"), start + pageSize < total}};
    // The other sections are sent as empty arrays so the envelope carries every section name.
    for (const char *k : {"collection", "likehistory", "history", "readhistory", "newremindinfo", "noticehistory"})
        data.insert(QString::fromLatin1(k), QJsonArray());
    // Compact JSON with code 200 and an empty message, the reply bytes the loopback server returns
    // verbatim.
    return QJsonDocument(QJsonObject{{QStringLiteral("code"), 200},
                                     {QStringLiteral("message"), QString()},
                                     {QStringLiteral("data"), data}})
        .toJson(QJsonDocument::Compact);
}

const char *const kPragmas = "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=16384; "
                             "PRAGMA journal_size_limit=75497472; PRAGMA cache_size=-8192;";

// The baseline: the same records, parsed beforehand, one prepared statement,
// one transaction, the same schema and settings, its own final checkpoint.
double baselineInsert(const QString &path, const std::vector<QByteArray> &pages)
{
    const QList<cacheschema::Column> &cols = cacheschema::houseColumns();
    struct Field
    {
        // Kind 0 marks a missing or null member; it is bound as empty text, not as SQL NULL.
        int kind; // 0 empty text, 1 int, 2 double, 3 text
        qint64 i;
        double d;
        QByteArray t;
    };
    // All pages are parsed into rows here, before the timer starts, so the baseline's time holds
    // no JSON work.
    std::vector<std::vector<Field>> rows;
    for (const QByteArray &bytes : pages) {
        const QJsonArray list = QJsonDocument::fromJson(bytes)
                                    .object()
                                    .value(QStringLiteral("data"))
                                    .toObject()
                                    .value(QStringLiteral("housebook"))
                                    .toArray();
        for (const QJsonValue &v : list) {
            const QJsonObject o = v.toObject();
            std::vector<Field> row;
            row.reserve(size_t(cols.size()));
            for (const cacheschema::Column &c : cols) {
                const QJsonValue f = o.value(c.key);
                if (f.isUndefined() || f.isNull())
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
    sqlite3_exec(db, kPragmas, nullptr, nullptr, nullptr);
    // The column definition and every index statement are joined with semicolons and run by one
    // sqlite3_exec, which executes them in turn.
    QString create = QStringLiteral("create table house(%1);").arg(cacheschema::columnDefinition(cols));
    for (const QString &index : HouseMessage_DataSqlTable::indexStatements())
        create += index + QLatin1Char(';');
    sqlite3_exec(db, create.toUtf8().constData(), nullptr, nullptr, nullptr);
    QStringList names, marks;
    for (const cacheschema::Column &c : cols) {
        names << c.key;
        marks << QStringLiteral("?");
    }
    // replace into; what counts as a conflicting row depends on the keys the column definition
    // declares.
    const QByteArray sql = QStringLiteral("replace into house (%1) values(%2)")
                               .arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')))
                               .toUtf8();
    // Timed from here: prepare, all binds and steps, the commit and the checkpoint; opening and
    // creating the schema stay outside.
    QElapsedTimer t;
    t.start();
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const auto &row : rows) {
        for (size_t i = 0; i < row.size(); ++i) {
            const Field &f = row[i];
            switch (f.kind) {
            case 1:
                sqlite3_bind_int64(st, int(i) + 1, f.i);
                break;
            case 2:
                sqlite3_bind_double(st, int(i) + 1, f.d);
                break;
            case 3:
                // SQLITE_STATIC is enough because rows outlives every step and the statement is
                // rebound before each next one.
                sqlite3_bind_text(st, int(i) + 1, f.t.constData(), f.t.size(), SQLITE_STATIC);
                break;
            default:
                sqlite3_bind_text(st, int(i) + 1, "", 0, SQLITE_STATIC);
                break;
            }
        }
        // Reset keeps the statement prepared; every column is bound again on each row, so no value
        // carries over.
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(st);
    // The final checkpoint runs inside the timer; close follows after the elapsed time is read.
    sqlite3_exec(db, "PRAGMA wal_checkpoint(PASSIVE)", nullptr, nullptr, nullptr);
    const double ms = t.nsecsElapsed() / 1e6;
    sqlite3_close(db);
    return ms;
}

// Times prepare, bind, step and finalize of one statement; rowsOut, when given, receives the
// number of result rows.
double runDirect(sqlite3 *db, const QString &sql, const QVariantList &values, int *rowsOut = nullptr)
{
    QElapsedTimer t;
    t.start();
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr);
    std::vector<QByteArray> keep;
    // Reserved to values.size(), the most entries keep can get, so push_back never reallocates
    // while earlier bound pointers are in use.
    keep.reserve(size_t(values.size()));
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &v = values.at(i);
        // Int and LongLong bind as integers, Double as real; every other variant, null included,
        // binds as its UTF-8 text.
        if (v.type() == QVariant::LongLong || v.type() == QVariant::Int)
            sqlite3_bind_int64(st, i + 1, v.toLongLong());
        else if (v.type() == QVariant::Double)
            sqlite3_bind_double(st, i + 1, v.toDouble());
        else {
            keep.push_back(v.toString().toUtf8());
            sqlite3_bind_text(st, i + 1, keep.back().constData(), keep.back().size(), SQLITE_STATIC);
        }
    }
    int rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++rows;
        // Every column of every row is fetched as text so the time includes producing the values,
        // as a reader would.
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            sqlite3_column_text(st, c);
    }
    sqlite3_finalize(st);
    if (rowsOut)
        *rowsOut = rows;
    return t.nsecsElapsed() / 1e6;
}

// Prefixes explain query plan and joins the detail column (index 3) of each plan row with "; ".
QString plan(sqlite3 *db, const QString &sql)
{
    sqlite3_stmt *st = nullptr;
    const QByteArray text = (QStringLiteral("explain query plan ") + sql).toUtf8();
    sqlite3_prepare_v2(db, text.constData(), -1, &st, nullptr);
    QStringList parts;
    while (sqlite3_step(st) == SQLITE_ROW)
        parts << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 3)));
    sqlite3_finalize(st);
    return parts.join(QStringLiteral("; "));
}

// Takes a copy and sorts it; an even count gives the upper middle element, five runs give index 2,
// empty input gives 0.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Runs one worker query (as the house book does) and waits for its result.
double onWorker(const std::function<void(HouseBookDataObject &)> &start, qint64 *worstGap, double *worstBusy)
{
    // A fresh handle and loop per call, so no result of an earlier query can end this wait.
    HouseBookDataObject handle;
    QEventLoop loop;
    // Either signal ends the wait, so whatever start issues must emit one of them or loop.exec()
    // never returns.
    QObject::connect(&handle, &HouseBookDataObject::backHouseList, &loop, &QEventLoop::quit);
    QObject::connect(&handle, &HouseBookDataObject::backHouseListCount, &loop, &QEventLoop::quit);
    LoopWatch watch;
    QElapsedTimer t;
    // Timed from before start, so the posting of the request to the query thread is included.
    t.start();
    watch.start();
    start(handle);
    loop.exec();
    const double ms = t.nsecsElapsed() / 1e6;
    watch.stop();
    *worstGap = qMax(*worstGap, watch.worstGapMs);
    *worstBusy = qMax(*worstBusy, watch.worstBusyMs());
    return ms;
}

struct Combo
{
    const char *name;
    // JSON filter items as the house book sends them; empty means no filter.
    const char *filter; // JSON filter items
    int listKind;
    const char *sort;
};

void row(const char *measure, const QString &module, const QString &base, const QString &ratio, const char *target)
{
    // Fixed-width columns; the qPrintable temporaries live until printf returns.
    std::printf("%-46s %14s %14s %8s  %s\n", measure, qPrintable(module), qPrintable(base), qPrintable(ratio), target);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A non-numeric argument parses as 0 records.
    const int syncCount = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    const int queryCount = argc > 2 ? QByteArray(argv[2]).toInt() : 200000;
    const int pageSize = 500;
    QTemporaryDir tmp;
    // Test mode moves the standard locations to test directories, so the module's databases here
    // never touch a user's own.
    QStandardPaths::setTestModeEnabled(true);
    DataCenter::UserPhoneNumber = QStringLiteral("17000000001");
    // The session company is "7001bench", while the records and the queries below use companyid
    // 7001.
    DataCenter::CompanyID = QStringLiteral("7001bench");
    DataCenter::CityID = QStringLiteral("510100");
    DataCenter::CurrentWindow = QStringLiteral("Main");

    std::printf("house sync: %d records (97 members each) in pages of %d, from reply bytes; queries on %d houses\n",
                syncCount, pageSize, queryCount);

    // --- sync ---
    std::vector<QByteArray> pages;
    qint64 replyBytes = 0;
    // Page numbers start at 1 to match the server's pageindex handling; 100,000 records make 200
    // pages.
    for (int start = 0, n = 1; start < syncCount; start += pageSize, ++n) {
        pages.push_back(pageBytes(start, syncCount, pageSize, n));
        replyBytes += pages.back().size();
    }
    // The baseline runs in a child process (its rows never touch this
    // process's memory) while this thread's event loop ticks: the loop's
    // worst gap there is what the machine alone costs.
    double baseMs = 0;
    qint64 idleGap = 0;
    {
        int resultPipe[2];
        if (pipe(resultPipe) != 0)
            return 2;
        const pid_t baseline = fork();
        // Child process: it runs the baseline and returns its time through the pipe.
        if (baseline == 0) {
            const double ms = baselineInsert(tmp.filePath(QStringLiteral("baseline.db")), pages);
            // _exit skips destructors, so the child's copy of tmp does not delete the temporary
            // directory the parent still uses.
            _exit(write(resultPipe[1], &ms, sizeof ms) == sizeof ms ? 0 : 1);
        }
        ::close(resultPipe[1]);
        QEventLoop wait;
        QElapsedTimer g;
        QTimer beat;
        beat.setInterval(1);
        // Every 1 ms: record the longest gap and poll the child without blocking; the loop ends
        // once it is reaped.
        QObject::connect(&beat, &QTimer::timeout, [&] {
            idleGap = qMax(idleGap, g.restart());
            if (waitpid(baseline, nullptr, WNOHANG) == baseline)
                wait.quit();
        });
        g.start();
        beat.start();
        wait.exec();
        // The child wrote before it exited, so the time is already waiting in the pipe.
        if (read(resultPipe[0], &baseMs, sizeof baseMs) != sizeof baseMs)
            return 2;
        ::close(resultPipe[0]);
    }
    // The pages are served from a child process, so that the serving side's
    // buffers are not counted as the module's memory.
    int portPipe[2];
    if (pipe(portPipe) != 0)
        return 2;
    const pid_t child = fork();
    // Serving child: it owns its forked copy of pages and answers until it receives SIGTERM.
    if (child == 0) {
        httplib::Server http;
        http.set_tcp_nodelay(true);
        // The check endpoint always answers code 200 with empty data, for GET and POST alike.
        const auto check = [](const httplib::Request &, httplib::Response &res) {
            res.set_content(R"({"code":200,"message":"","data":""})", "application/json; charset=utf-8");
        };
        http.Get("/hbook/checkhousedb", check);
        http.Post("/hbook/checkhousedb", check);
        http.Get("/app/synchousebook", [&pages](const httplib::Request &req, httplib::Response &res) {
            // atoi yields 0 for a missing pageindex; qBound maps that to page 1 and anything past
            // the end to the last page.
            const int n = std::atoi(req.get_param_value("pageindex").c_str());
            const QByteArray &b = pages.at(size_t(qBound(1, n, int(pages.size()))) - 1);
            res.set_content(b.constData(), size_t(b.size()), "application/json; charset=utf-8");
        });
        // Binds to loopback on a free port, reported to the parent; a failed bind gives a
        // non-positive port, which the parent rejects.
        const int port = http.bind_to_any_port("127.0.0.1");
        if (write(portPipe[1], &port, sizeof port) != sizeof port)
            _exit(1);
        // Blocks serving requests until the process is terminated.
        http.listen_after_bind();
        _exit(0);
    }
    int port = 0;
    if (read(portPipe[0], &port, sizeof port) != sizeof port || port <= 0)
        return 2;
    // Every request base of the module now points at the loopback server.
    HostSettings::setAllBases(QStringLiteral("http://127.0.0.1:%1/").arg(port));
    // The parent drops its own copy; shrink_to_fit releases the vector's storage too.
    pages.clear();
    pages.shrink_to_fit();

    // The company database path is taken from a throwaway object whose connections are then
    // closed, so the files can be removed.
    const QString dbPath = [] {
        BaseSqlObject o;
        const QString p = o.getDBAddress(BaseSqlObject::CompanyDB);
        o.removeAllConnect();
        return p;
    }();
    // Database, WAL and shared-memory files are removed so the sync starts from an empty cache.
    for (const char *s : {"", "-wal", "-shm"})
        QFile::remove(dbPath + QString::fromLatin1(s));

#ifdef __GLIBC__
    // The pages live on in the serving child; give their memory back here
    // so that what the module allocates is counted from a lean start.
    malloc_trim(0);
#endif
    // The store is built before resetPeak, so its construction is not counted in the growth.
    HouseMessage_DataSqlTable store;
    LoopWatch watch;
    QEventLoop loop;
    // allLoadFinish ends the wait, after the last page and the work that follows it.
    QObject::connect(&store, &BaseSqlObject::allLoadFinish, &loop, &QEventLoop::quit);
    resetPeak();
    const long rssBefore = statusKb("VmRSS:");
    QElapsedTimer t;
    t.start();
    watch.start();
    store.updataSqlData(1);
    loop.exec();
    const double moduleMs = t.nsecsElapsed() / 1e6;
    watch.stop();
    const qint64 worstGap = watch.worstGapMs;
    // Growth in kB: the peak resident size since the reset minus the size just before the sync
    // started.
    const long growthKb = statusKb("VmHWM:") - rssBefore;
    // The serving child is stopped and reaped before the stored rows are counted.
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);

    HouseMessage_DataSqlTable check;
    HouseMessage_DataSqlTable::Query all;
    // Matches the cityid and companyid every generated record carries, so the count should equal
    // syncCount.
    all.cityId = QStringLiteral("510100");
    all.companyId = QStringLiteral("7001");
    const int stored = check.getSearchListCount(all);

    std::printf("\n%-46s %14s %14s %8s  %s\n", "measure", "module", "baseline", "ratio", "target");
    // Ratio is baseline time over module time; baseline 2,000 ms against module 3,000 ms gives
    // 0.67, a pass against 0.50.
    row("sync: records stored per second", QStringLiteral("%1/s").arg(syncCount / (moduleMs / 1000.0), 0, 'f', 0),
        QStringLiteral("%1/s").arg(syncCount / (baseMs / 1000.0), 0, 'f', 0),
        QString::number(baseMs / moduleMs, 'f', 2), ">= 0.50");
    row("sync: wall time", QStringLiteral("%1 ms").arg(moduleMs, 0, 'f', 0),
        QStringLiteral("%1 ms").arg(baseMs, 0, 'f', 0), QString(), "(baseline: records parsed beforehand)");
    row("sync: growth of peak resident memory", QStringLiteral("%1 MB").arg(growthKb / 1024.0, 0, 'f', 1), QString(),
        QString(), "<= 32 MB");
    row("sync: worst GUI event-loop gap", QStringLiteral("%1 ms").arg(worstGap), QStringLiteral("%1 ms").arg(idleGap),
        QString(), "< 20 ms (baseline: idle loop beside the baseline's thread)");
    row("sync: GUI thread's own CPU between two ticks", QStringLiteral("%1 ms").arg(watch.worstBusyMs(), 0, 'f', 1),
        QString(), QString(), "< 20 ms");
    row("  the same, user space only", QStringLiteral("%1 ms").arg(watch.worstUserMs(), 0, 'f', 1), QString(),
        QString(), "(without kernel work charged to the thread)");
    std::printf("reply bytes: %.1f MB; records stored: %d of %d; sync failed: %s\n", replyBytes / 1048576.0, stored,
                syncCount, store.lastHouseSyncFailed() ? "yes" : "no");
    // The wall-clock gap is printed beside the idle loop's for judgement;
    // the pass mark uses the thread's own CPU time, which machine load does
    // not inflate.
    const bool syncOk =
        baseMs / moduleMs >= 0.5 && watch.worstBusyMs() < 20 && growthKb <= 32 * 1024 && stored == syncCount;

    // --- queries: top the table up, then the same step a sync ends with ---
    if (queryCount > syncCount) {
        QSqlDatabase db = check.database(BaseSqlObject::CompanyDB);
        db.transaction();
        QJsonArray batch;
        for (int id = syncCount + 1; id <= queryCount; ++id) {
            batch.append(house(id));
            // Batches of 1,000; the id == queryCount test flushes the last partial batch, and one
            // transaction wraps them all.
            if (batch.size() == 1000 || id == queryCount) {
                check.storeHouses(batch);
                batch = QJsonArray();
            }
        }
        db.commit();
    }
    // Closes the module's connections before the file is copied through the C API.
    check.removeAllConnect();

    // The plain copy: the table with only the index it had before (istop, createtime).
    const QString plainPath = tmp.filePath(QStringLiteral("plain.db"));
    {
        sqlite3 *src = nullptr;
        sqlite3 *dst = nullptr;
        sqlite3_open(dbPath.toUtf8().constData(), &src);
        sqlite3_open(plainPath.toUtf8().constData(), &dst);
        sqlite3_backup *b = sqlite3_backup_init(dst, "main", src, "main");
        // A step of -1 copies every page in one call.
        sqlite3_backup_step(b, -1);
        sqlite3_backup_finish(b);
        // The copy keeps the data but is left with only the istop, createtime index.
        sqlite3_exec(
            dst,
            "drop index if exists house_top_price; drop index if exists house_top_lasttime; "
            "drop index if exists house_community; drop index if exists house_count; drop index house_top_createtime; "
            "create index house_top_createtime on house(istop, createtime);",
            nullptr, nullptr, nullptr);
        sqlite3_close(src);
        sqlite3_close(dst);
    }

    const Combo combos[] = {
        {"default list", "", 0, "createtime"},
        {"default list, by price", "", 0, "price"},
        {"default list, by update time", "", 0, "lasttime"},
        {"sale list (kind 4)", "", 4, "createtime"},
        {"rent list (kind 3), by price", "", 3, "price"},
        {"community id", R"([{"id":1,"content":3017}])", 0, "createtime"},
        {"community id, by price", R"([{"id":1,"content":3017}])", 0, "price"},
        {"district", R"([{"id":2,"content":["锦江区"]}])", 0, "createtime"},
        {"district, by update time", R"([{"id":2,"content":["锦江区"]}])", 0, "lasttime"},
        {"district and area", R"([{"id":2,"content":["锦江区"]},{"id":3,"content":["片区5"]}])", 0, "price"},
        {"price range", R"([{"id":25,"content":[100,200]}])", 4, "createtime"},
        {"price range, by price", R"([{"id":25,"content":[100,200]}])", 0, "price"},
        {"rooms", R"([{"id":10,"content":3}])", 0, "createtime"},
        {"created in a month", R"([{"id":29,"content":["2024/03/01","2024/03/31"]}])", 0, "createtime"},
        {"community matching nothing", R"([{"id":1,"content":999999}])", 0, "createtime"},
        {"community matching nothing, by price", R"([{"id":1,"content":999999}])", 0, "price"},
        {"district matching nothing, by update time", R"([{"id":2,"content":["无此区"]}])", 0, "lasttime"},
    };

    sqlite3 *plain = nullptr;
    sqlite3 *indexed = nullptr;
    // Both handles are read-only, so the direct runs cannot change either table.
    sqlite3_open_v2(plainPath.toUtf8().constData(), &plain, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_open_v2(dbPath.toUtf8().constData(), &indexed, SQLITE_OPEN_READONLY, nullptr);
    std::vector<double> listTimes, countTimes;
    double worstList = 0, worstCount = 0;
    qint64 queryGap = 0;
    double queryBusy = 0;
    bool identical = true;
    std::printf("\nqueries on %d houses (median of 5 through the query thread; plain: same SQL, table with only its "
                "old index)\n",
                queryCount);
    std::printf("%-42s %9s %9s %9s %9s  plan\n", "combination", "list ms", "plain", "count ms", "plain");
    for (const Combo &c : combos) {
        // Starts from the house book's session query and then overrides the company, phone, page
        // size, kind, filter and sort.
        HouseMessage_DataSqlTable::Query q = HouseBookDataObject::sessionQuery();
        q.companyId = QStringLiteral("7001");
        // The phone of records whose id % 300 == 1, as generated in house().
        q.userPhone = QStringLiteral("13910000001");
        q.pageSize = 20;
        q.listKind = c.listKind;
        q.filter = QString::fromUtf8(c.filter);
        q.sortColumn = QString::fromLatin1(c.sort);
        // The same where text and values feed the worker queries and the direct runs, so both
        // sides run identical SQL.
        const HouseMessage_DataSqlTable::Where w = check.buildWhere(q);
        const QString listSql = check.listSql(q, w);
        const QString countSql = QStringLiteral("select count(*) from house ") + w.text();
        std::vector<double> l, n;
        // Five rounds alternating list and count; each median then ignores single outliers.
        for (int r = 0; r < 5; ++r) {
            l.push_back(onWorker([&](HouseBookDataObject &h) { h.requestHouseList(q); }, &queryGap, &queryBusy));
            n.push_back(onWorker([&](HouseBookDataObject &h) { h.requestHouseListCount(q); }, &queryGap, &queryBusy));
        }
        const double lm = median(l), nm = median(n);
        listTimes.push_back(lm);
        countTimes.push_back(nm);
        worstList = qMax(worstList, lm);
        worstCount = qMax(worstCount, nm);
        int plainRows = 0, indexedRows = 0;
        // Only the plain copy's runs are timed for the table; the indexed run serves the row-count
        // comparison.
        const double lp = runDirect(plain, listSql, w.values, &plainRows);
        const double np = runDirect(plain, countSql, w.values);
        runDirect(indexed, listSql, w.values, &indexedRows);
        // Compares row counts only, not row contents.
        identical = identical && plainRows == indexedRows;
        // The printed plans come from the indexed database, the one the module queries.
        std::printf("%-42s %9.1f %9.1f %9.1f %9.1f  %s\n", c.name, lm, lp, nm, np, qPrintable(plan(indexed, listSql)));
        std::printf("%-42s %9s %9s %9s %9s  count: %s\n", "", "", "", "", "", qPrintable(plan(indexed, countSql)));
    }
    sqlite3_close(plain);
    sqlite3_close(indexed);

    // With the 17 combinations the median is the ninth-fastest.
    const double listMedian = median(listTimes), countMedian = median(countTimes);
    std::printf("\n%-46s %14s %14s %8s  %s\n", "measure", "module", "baseline", "ratio", "target");
    row("queries: list page, median of combinations", QStringLiteral("%1 ms").arg(listMedian, 0, 'f', 1), QString(),
        QString(), "<= 30 ms");
    row("queries: count, median of combinations", QStringLiteral("%1 ms").arg(countMedian, 0, 'f', 1), QString(),
        QString(), "<= 40 ms");
    row("queries: slowest combination (list / count)",
        QStringLiteral("%1 / %2 ms").arg(worstList, 0, 'f', 0).arg(worstCount, 0, 'f', 0), QString(), QString(),
        "<= 150 ms");
    row("queries: worst GUI event-loop gap", QStringLiteral("%1 ms").arg(queryGap), QString(), QString(),
        "(machine's share included)");
    row("queries: GUI thread's own CPU between two ticks", QStringLiteral("%1 ms").arg(queryBusy, 0, 'f', 1), QString(),
        QString(), "< 20 ms");
    std::printf("rows per list page identical with and without the new indexes: %s\n", identical ? "yes" : "NO");

    // Removes the company database files and the user database so no cache is left behind.
    for (const char *s : {"", "-wal", "-shm"})
        QFile::remove(dbPath + QString::fromLatin1(s));
    BaseSqlObject user;
    QFile::remove(user.getDBAddress(BaseSqlObject::UserDB));
    const bool queriesOk = listMedian <= 30 && countMedian <= 40 && worstList <= 150 && worstCount <= 150 && identical;
    // Exit code 0 only when both the sync and the query marks pass.
    return syncOk && queriesOk ? 0 : 1;
}
