// The company's operation log and the fishing log.
//
// Every successful change made through the server is logged by one
// post-routing hook (the table below names the endpoints that change data),
// so the log shows what a user just did without each endpoint writing it.
// House views come from the house detail path; a view of a decoy ("fishing")
// house is also recorded for the fishing log.
#include "DemoData.h"
#include "ServerCore.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <httplib.h>

namespace {

// Keeps the company's operation log and the fishing log of decoy houses. A post-routing hook
// matches each successful POST against kLogged and writes one operation_log row through append.
// The house view route and the decoy add, edit and delete routes write their own rows. fish_houses
// marks which cache_houses rows are decoys, and fish_views records who opened them. fishermen
// reads who may manage decoys from the housebookconfig setting, and requireFisherman checks it
// before any fishing route. Both list routes share dateParam and paging. seed creates the tables
// and, on a fresh start, fills about two months of demo entries.
enum OperationType {
    HouseChanged = 1,
    HouseViewed = 2,
    StaffOperation = 3,
    DeptOperation = 4,
    JobOperation = 5,
    CompanyOperation = 6,
    ComputerOperation = 7,
    ArchiveOperation = 8,
    CityOperation = 9,
    FishingOperation = 10,
};

// Item kinds of a log entry: 1 and 2 houses (sale, rent), 3 customer,
// 4 contract, 5 staff member, 6 department; 0 none.
enum ItemType { NoItem = 0, SaleHouse = 1, RentHouse = 2, Customer = 3, Contract = 4, StaffItem = 5, DeptItem = 6 };

// Maps the OperationType values; any other stored value gets the generic label, so such rows still
// list.
QString typeName(int type)
{
    switch (type) {
    case HouseChanged: return QStringLiteral("房源修改");
    case HouseViewed: return QStringLiteral("房源查看");
    case StaffOperation: return QStringLiteral("员工管理");
    case DeptOperation: return QStringLiteral("部门管理");
    case JobOperation: return QStringLiteral("职位权限");
    case CompanyOperation: return QStringLiteral("公司设置");
    case ComputerOperation: return QStringLiteral("电脑绑定");
    case ArchiveOperation: return QStringLiteral("档案管理");
    case CityOperation: return QStringLiteral("城市管理");
    case FishingOperation: return QStringLiteral("钓鱼房源");
    default: return QStringLiteral("其他操作");
    }
}

// Endpoints that change company data, with what their log entry says.
struct Logged
{
    // Compared exactly with req.path, case included.
    const char *path;
    int type;
    // UTF-8 text stored as the entry's action.
    const char *action;
    // Applies only when the request gives a name or a positive id; otherwise the entry is stored
    // with NoItem.
    int itemType;
    const char *idKey;   // parameter naming the item, or nullptr
    const char *nameKey; // parameter naming it for people, or nullptr
};

// Searched in order, and the first exact path match wins; a path not listed writes nothing.
// Entries with NoItem stay NoItem even when they name an id, so jobedit stores its id and name
// with itemtype 0.
const Logged kLogged[] = {
    {"/workcenter/companyedit", CompanyOperation, "修改了公司信息", NoItem, nullptr, nullptr},
    {"/workcenter/addstaff", StaffOperation, "添加了员工", StaffItem, nullptr, "name"},
    {"/omp/dept/Add", DeptOperation, "添加了部门", DeptItem, nullptr, "name"},
    {"/omp/dept/edit", DeptOperation, "修改了部门", DeptItem, "deptId", "name"},
    {"/workcenter/jobadd", JobOperation, "添加了职位", NoItem, nullptr, "name"},
    {"/workcenter/jobedit", JobOperation, "修改了职位", NoItem, "id", "name"},
    {"/workcenter/jobdelete", JobOperation, "删除了职位", NoItem, "id", nullptr},
    {"/workcenter/setauth", ComputerOperation, "修改了绑定电脑开关", NoItem, nullptr, nullptr},
    {"/workcenter/authbind", ComputerOperation, "修改了电脑绑定", NoItem, "id", nullptr},
    {"/workcenter/authdelete", ComputerOperation, "删除了绑定电脑", NoItem, "id", nullptr},
    {"/workcenter/UpdateRemark", ComputerOperation, "修改了电脑备注", NoItem, "id", "remark"},
    {"/Mcitys/AddMoreCity", CityOperation, "添加了城市", NoItem, nullptr, "cityname"},
    {"/Mcitys/MoreCityDel", CityOperation, "删除了城市", NoItem, nullptr, nullptr},
    {"/archives/customFieldSetting/addFieldWithContact", ArchiveOperation, "添加了员工档案字段", NoItem, nullptr, "name"},
    {"/archives/customFieldSetting/updateFieldWithContact", ArchiveOperation, "修改了员工档案字段", NoItem, nullptr, "name"},
    {"/archives/customFieldSetting/deleteFieldWithContact", ArchiveOperation, "删除了员工档案字段", NoItem, nullptr, nullptr},
    {"/omp/customFieldSetting/addFieldWithContact", ArchiveOperation, "添加了部门档案字段", NoItem, nullptr, "name"},
    {"/omp/customFieldSetting/updateFieldWithContact", ArchiveOperation, "修改了部门档案字段", NoItem, nullptr, "name"},
    {"/omp/customFieldSetting/deleteFieldWithContact", ArchiveOperation, "删除了部门档案字段", NoItem, nullptr, nullptr},
};

QString nowText()
{
    // Same text form as seed's past(), so the time column sorts and compares correctly as text,
    // which the date filters and ORDER BY rely on.
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Text from a request kept to a sane length in the log.
QString shortText(const QString &text, int max = 60)
{
    // simplified() trims and collapses whitespace runs. A 70-character name keeps its first 60
    // characters plus an ellipsis, 61 characters in all.
    QString t = text.simplified();
    if (t.size() > max)
        t = t.left(max) + QStringLiteral("…");
    return t;
}

qint64 intParam(const QVariantMap &p, const QString &key, qint64 fallback = 0)
{
    bool ok = false;
    const qint64 v = p.value(key).toString().trimmed().toLongLong(&ok);
    // Missing or non-numeric values such as "12a" give fallback.
    return ok ? v : fallback;
}

void append(Db &db, qint64 companyId, qint64 yonghuId, const QString &time, int type, const QString &action,
            int itemType, qint64 itemId, const QString &itemName, const QString &describe)
{
    // Every log writer goes through here: the hook, the fishing routes, the house view route and
    // seed.
    db.exec(QStringLiteral("INSERT INTO operation_log(company_id,yonghuid,time,operation_type,action,itemtype,itemid,"
                           "item_name,describe) VALUES(?,?,?,?,?,?,?,?,?)"),
            {companyId, yonghuId, time, type, action, itemType, itemId, itemName, describe});
}

// The fishermen of a company: yonghuids from the house-book configuration.
QSet<qint64> fishermen(Db &db, qint64 companyId)
{
    QSet<qint64> out;
    const QString text = db.value(QStringLiteral("SELECT value FROM cache_settings WHERE company_id = ? AND key = ?"),
                                  {companyId, QStringLiteral("housebookconfig")})
                             .toString();
    const QJsonObject config = QJsonDocument::fromJson(text.toUtf8()).object();
    // The setting is JSON whose fisherman member is itself a JSON array stored as a string, so it
    // is parsed twice. A missing setting, bad JSON or a missing member gives an empty set, and
    // then nobody is a fisherman.
    const QJsonArray list = QJsonDocument::fromJson(config.value(QStringLiteral("fisherman")).toString().toUtf8()).array();
    for (const QJsonValue &v : list) {
        bool ok = false;
        // Going through QVariant to text accepts yonghuid as either a JSON string or a number.
        const qint64 id = v.toObject().value(QStringLiteral("yonghuid")).toVariant().toString().toLongLong(&ok);
        if (ok)
            out.insert(id);
    }
    return out;
}

bool requireFisherman(ServerContext &ctx, const httplib::Request &req, httplib::Response &res, Session &s)
{
    // When requireSession fails, this returns false without adding a reply of its own.
    if (!api::requireSession(ctx, req, res, s))
        return false;
    if (!fishermen(*ctx.db, s.companyId).contains(s.yonghuId)) {
        api::fail(res, 403, QStringLiteral("您不是钓鱼人，无权查看钓鱼记录！"));
        return false;
    }
    return true;
}

// Managers always may. Others need the token 170 in their job's rights: "1,3,170" passes and
// "1,4,5" does not. auth is not consulted here.
bool mayReadLog(Db &db, const Session &s)
{
    if (s.isManager)
        return true;
    const QString rights = db.value(QStringLiteral("SELECT j.rights FROM staff s JOIN jobs j ON j.id = s.job_id WHERE s.id = ?"),
                                    {s.staffId})
                               .toString();
    return rights.split(QLatin1Char(',')).contains(QStringLiteral("170"));
}

// "yyyy-M-d" (or with leading zeros); invalid when it is not a date.
QDate dateParam(const QVariantMap &p, const QString &key)
{
    const QString t = p.value(key).toString().trimmed();
    // This format also accepts single-digit month and day; the zero-padded form is tried only if
    // it fails. An empty value is invalid, and the caller then skips that filter.
    QDate d = QDate::fromString(t, QStringLiteral("yyyy-M-d"));
    if (!d.isValid())
        d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
    return d;
}

// Paging parameters, clamped so no value can overflow an offset.
void paging(const QVariantMap &p, int *size, qint64 *offset)
{
    // Defaults are 20 and 1. size is held to 1–200 and index to 1–1000000, so the largest offset
    // is 999999 × 200, far inside qint64.
    const qint64 pageSize = qBound<qint64>(1, intParam(p, QStringLiteral("pagesize"), 20), 200);
    const qint64 index = qBound<qint64>(1, intParam(p, QStringLiteral("pageindex"), 1), 1000000);
    *size = int(pageSize);
    *offset = (index - 1) * pageSize;
}

QJsonObject agentOf(const QVariantMap &r)
{
    // Reads the columns joined by operationLogList. A row whose yonghuid has no staff row gives an
    // empty name, phone, photo and department.
    return QJsonObject{{QStringLiteral("userid"), r.value(QStringLiteral("yonghuid")).toLongLong()},
                       {QStringLiteral("companyName"), r.value(QStringLiteral("company_name")).toString()},
                       {QStringLiteral("name"), r.value(QStringLiteral("staff_name")).toString()},
                       {QStringLiteral("phone"), r.value(QStringLiteral("phone")).toString()},
                       {QStringLiteral("headimgurl"), r.value(QStringLiteral("photo")).toString()},
                       {QStringLiteral("deptname"), r.value(QStringLiteral("dept_name")).toString()}};
}

// A house's title as lists show it: community, rooms and halls.
QString houseTitle(const QJsonObject &h)
{
    // Missing members give an empty name and zero rooms and halls.
    return QStringLiteral("%1 %2室%3厅")
        .arg(h.value(QStringLiteral("name")).toString())
        .arg(h.value(QStringLiteral("room")).toInt())
        .arg(h.value(QStringLiteral("hall")).toInt());
}

QJsonObject houseData(Db &db, qint64 id, qint64 companyId)
{
    // Only a live (isdel 0) house of the given company. A miss or bad JSON gives an empty object,
    // which callers treat as not found.
    const QVariantMap row = db.one(QStringLiteral("SELECT data FROM cache_houses WHERE id = ? AND company_id = ? AND isdel = 0"),
                                   {id, companyId});
    return row.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(row.value(QStringLiteral("data")).toString().toUtf8()).object();
}

QString syncStamp()
{
    // Slash form used for cache_houses lasttime, unlike the dashed form nowText uses in the logs.
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}

void seed(ServerContext &ctx, bool fresh)
{
    Db &db = *ctx.db;
    // Runs on every start, so the tables and indexes exist before the hook or any route writes;
    // only the demo rows depend on fresh.
    db.script(QStringLiteral(R"SQL(
CREATE TABLE IF NOT EXISTS operation_log(
  id INTEGER PRIMARY KEY, company_id INTEGER, yonghuid INTEGER, time TEXT, operation_type INTEGER,
  action TEXT, itemtype INTEGER DEFAULT 0, itemid INTEGER DEFAULT 0, item_name TEXT DEFAULT '',
  describe TEXT DEFAULT '');
CREATE INDEX IF NOT EXISTS idx_oplog_company_time ON operation_log(company_id, time);
CREATE TABLE IF NOT EXISTS fish_houses(
  houseid INTEGER PRIMARY KEY, company_id INTEGER, time TEXT, lururen INTEGER, fisherman INTEGER);
CREATE TABLE IF NOT EXISTS fish_views(
  id INTEGER PRIMARY KEY, houseid INTEGER, yonghuid INTEGER, time TEXT);
CREATE INDEX IF NOT EXISTS idx_fish_views_house ON fish_views(houseid);
)SQL"));
    if (!fresh)
        return;
    DemoRandom rnd(917);
    const QDateTime now = QDateTime::currentDateTime();
    const QList<QVariantMap> staff = db.query(
        QStringLiteral("SELECT yonghuid FROM staff WHERE company_id = ? AND status = 0 ORDER BY id LIMIT 60"), {demo::CompanyId});
    const QList<QVariantMap> houses = db.query(
        QStringLiteral("SELECT id, data FROM cache_houses WHERE company_id = ? AND isdel = 0 ORDER BY id LIMIT 400"),
        {demo::CompanyId});
    // With no active staff there is no operator for entries, so nothing is seeded. An empty house
    // list skips only the house entries and the decoys.
    if (staff.isEmpty())
        return;
    auto someone = [&] { return staff.at(rnd.range(0, staff.size() - 1)).value(QStringLiteral("yonghuid")).toLongLong(); };
    // A random time 5 to maxMinutes minutes before now; 60 * 24 * 60 minutes is 60 days.
    auto past = [&](int maxMinutes) {
        return now.addSecs(-60LL * rnd.range(5, maxMinutes)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    };

    db.transaction([&] {
        // Two months of house views and changes, and some staff work.
        const QStringList changes = {QStringLiteral("修改了房源价格"), QStringLiteral("修改了房源状态"),
                                     QStringLiteral("上传了房源图片"), QStringLiteral("修改了房源跟进")};
        for (int i = 0; i < 420 && !houses.isEmpty(); ++i) {
            const QVariantMap &h = houses.at(rnd.range(0, houses.size() - 1));
            const QJsonObject data = QJsonDocument::fromJson(h.value(QStringLiteral("data")).toString().toUtf8()).object();
            // types 1 is read as a rent house, anything else as a sale house, as in the list
            // routes.
            const int kind = data.value(QStringLiteral("types")).toInt() == 1 ? RentHouse : SaleHouse;
            // range(0, 2) > 0 makes about two in three entries views; the rest take a random
            // change label.
            const bool view = rnd.range(0, 2) > 0;
            const QString title = houseTitle(data);
            append(db, demo::CompanyId, someone(), past(60 * 24 * 60), view ? HouseViewed : HouseChanged,
                   view ? QStringLiteral("查看了房源") : changes.at(rnd.range(0, changes.size() - 1)), kind,
                   h.value(QStringLiteral("id")).toLongLong(), title,
                   view ? QStringLiteral("（查看了业主电话）") : QString());
        }
        // Customer and contract entries carry ids 9000–9039 and 7000–7019, with names built from
        // those ids.
        for (int i = 0; i < 40; ++i)
            append(db, demo::CompanyId, someone(), past(60 * 24 * 60), StaffOperation, QStringLiteral("修改了客户跟进"),
                   Customer, 9000 + i, QStringLiteral("客户%1").arg(9000 + i), QString());
        for (int i = 0; i < 20; ++i)
            append(db, demo::CompanyId, someone(), past(60 * 24 * 60), StaffOperation, QStringLiteral("签订了合同"),
                   Contract, 7000 + i, QStringLiteral("HT2026%1").arg(7000 + i), QString());

        // The fishermen: the manager and one store manager.
        const QVariantMap config = db.one(QStringLiteral("SELECT value FROM cache_settings WHERE company_id = ? AND key = ?"),
                                          {demo::CompanyId, QStringLiteral("housebookconfig")});
        // Skipped when the company has no housebookconfig. Otherwise the fisherman member is
        // replaced with a compact JSON array string, the form fishermen() parses, holding the demo
        // manager and, if present, staff id 3.
        if (!config.isEmpty()) {
            QJsonObject o = QJsonDocument::fromJson(config.value(QStringLiteral("value")).toString().toUtf8()).object();
            const QVariantMap second = db.one(QStringLiteral("SELECT yonghuid, name FROM staff WHERE id = 3"));
            QJsonArray list{QJsonObject{{QStringLiteral("yonghuid"), QString::number(demo::ManagerYonghuId)},
                                        {QStringLiteral("name"), QStringLiteral("陈总")}}};
            if (!second.isEmpty())
                list.append(QJsonObject{{QStringLiteral("yonghuid"), second.value(QStringLiteral("yonghuid")).toString()},
                                        {QStringLiteral("name"), second.value(QStringLiteral("name")).toString()}});
            o.insert(QStringLiteral("fisherman"), QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)));
            db.exec(QStringLiteral("UPDATE cache_settings SET value = ? WHERE company_id = ? AND key = ?"),
                    {QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)), demo::CompanyId,
                     QStringLiteral("housebookconfig")});
        }

        // Decoys: real houses of the house book, so they open like any other.
        for (int i = 0; i < 8 && !houses.isEmpty(); ++i) {
            // (i * 47) % size spreads the eight picks: with 400 houses they are indexes 0, 47, 94
            // … 329. With fewer houses picks can repeat; OR IGNORE keeps one fish_houses row per
            // house, while views still accumulate.
            const qint64 houseId = houses.at((i * 47) % houses.size()).value(QStringLiteral("id")).toLongLong();
            db.exec(QStringLiteral("INSERT OR IGNORE INTO fish_houses(houseid,company_id,time,lururen,fisherman) VALUES(?,?,?,?,?)"),
                    {houseId, demo::CompanyId, past(60 * 24 * 40), demo::ManagerYonghuId, demo::ManagerYonghuId});
            // Each decoy gets 0 to 6 views by random active staff within the last 30 days.
            const int views = rnd.range(0, 6);
            for (int v = 0; v < views; ++v)
                db.exec(QStringLiteral("INSERT INTO fish_views(houseid,yonghuid,time) VALUES(?,?,?)"),
                        {houseId, someone(), past(60 * 24 * 30)});
        }
        return true;
    });
}

// One viewing record as the fishing log shows it: "name（dept）time".
QJsonArray viewsOf(Db &db, qint64 houseId)
{
    // Newest first, with the id breaking ties on equal times. The LEFT JOINs keep views by a
    // yonghuid with no staff row, giving an empty name and department.
    QJsonArray out;
    for (const QVariantMap &v : db.query(
             QStringLiteral("SELECT v.yonghuid, v.time, s.name, d.name AS dept FROM fish_views v "
                            "LEFT JOIN staff s ON s.yonghuid = v.yonghuid LEFT JOIN departments d ON d.id = s.main_dept_id "
                            "WHERE v.houseid = ? ORDER BY v.time DESC, v.id DESC"),
             {houseId})) {
        out.append(QJsonObject{{QStringLiteral("yonghuid"), v.value(QStringLiteral("yonghuid")).toLongLong()},
                               {QStringLiteral("name"), v.value(QStringLiteral("name")).toString()},
                               {QStringLiteral("deptname"), v.value(QStringLiteral("dept")).toString()},
                               {QStringLiteral("time"), v.value(QStringLiteral("time")).toString()}});
    }
    return out;
}

QString staffName(Db &db, qint64 yonghuId)
{
    // An unknown yonghuid gives an empty string.
    return db.value(QStringLiteral("SELECT name FROM staff WHERE yonghuid = ?"), {yonghuId}).toString();
}

void routes(ServerContext &ctx)
{
    // The log of every successful change. Runs after the endpoint's own
    // handler on the same request, so it only sees what really happened.
    ctx.http->set_post_routing_handler([&ctx](const httplib::Request &req, httplib::Response &res) {
        // Only POST requests with HTTP 200 count; GET calls to the same paths and failed requests
        // write nothing.
        if (req.method != "POST" || res.status != 200)
            return;
        const Logged *entry = nullptr;
        for (const Logged &l : kLogged) {
            if (req.path == l.path) {
                entry = &l;
                break;
            }
        }
        if (!entry)
            return;
        // The JSON reply's own code must be 200 as well. An unparsable body gives code 0 and is
        // skipped.
        const QJsonObject reply = QJsonDocument::fromJson(QByteArray::fromStdString(res.body)).object();
        if (reply.value(QStringLiteral("code")).toInt() != 200)
            return;
        const Session s = api::session(ctx, req);
        // Without a valid session there is no company or operator to record, so nothing is
        // written.
        if (!s.valid)
            return;
        const QVariantMap p = api::params(req);
        // 0 when the entry has no idKey or the parameter is missing or non-numeric.
        const qint64 itemId = entry->idKey ? intParam(p, QString::fromLatin1(entry->idKey)) : 0;
        const QString itemName = entry->nameKey ? shortText(p.value(QString::fromLatin1(entry->nameKey)).toString()) : QString();
        // itemtype drops to NoItem when there is neither a name nor a positive id. addstaff with
        // an empty name stores 0; with a name it stores StaffItem.
        append(*ctx.db, s.companyId, s.yonghuId, nowText(), entry->type, QString::fromUtf8(entry->action),
               itemName.isEmpty() && itemId <= 0 ? int(NoItem) : entry->itemType, itemId, itemName, QString());
    });

    api::getAndPost(ctx, "/log/operationLogList", [&ctx](const httplib::Request &req, httplib::Response &res) {
        Session s;
        if (!api::requireSession(ctx, req, res, s))
            return;
        if (!mayReadLog(*ctx.db, s)) {
            api::fail(res, 403, QStringLiteral("您没有查看操作日志的权限！"));
            return;
        }
        const QVariantMap p = api::params(req);
        QString where = QStringLiteral("l.company_id = ?");
        QVariantList args{s.companyId};
        const qint64 type = intParam(p, QStringLiteral("type"));
        // A type of 0 or no type lists all types; the same holds for operatorId below.
        if (type > 0) {
            where += QStringLiteral(" AND l.operation_type = ?");
            args << type;
        }
        const qint64 operatorId = intParam(p, QStringLiteral("operatorId"));
        if (operatorId > 0) {
            where += QStringLiteral(" AND l.yonghuid = ?");
            args << operatorId;
        }
        const QDate start = dateParam(p, QStringLiteral("startdate"));
        const QDate end = dateParam(p, QStringLiteral("enddate"));
        // Text comparison on time: start is inclusive from its midnight, and end is exclusive at
        // the next day's midnight, so enddate covers its whole day.
        if (start.isValid()) {
            where += QStringLiteral(" AND l.time >= ?");
            args << start.toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
        }
        if (end.isValid()) {
            where += QStringLiteral(" AND l.time < ?");
            args << end.addDays(1).toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
        }
        int size = 20;
        qint64 offset = 0;
        paging(p, &size, &offset);
        // The count skips the joins; where refers only to l columns, so it fits both queries.
        const qint64 total = ctx.db->value(QStringLiteral("SELECT COUNT(*) FROM operation_log l WHERE ") + where, args).toLongLong();
        QVariantList pageArgs = args;
        pageArgs << size << offset;
        const QList<QVariantMap> rows = ctx.db->query(
            QStringLiteral("SELECT l.*, s.name AS staff_name, s.phone, s.photo, d.name AS dept_name, c.name AS company_name "
                           "FROM operation_log l LEFT JOIN staff s ON s.yonghuid = l.yonghuid "
                           "LEFT JOIN departments d ON d.id = s.main_dept_id LEFT JOIN company c ON c.id = l.company_id "
                           "WHERE ")
                + where + QStringLiteral(" ORDER BY l.time DESC, l.id DESC LIMIT ? OFFSET ?"),
            pageArgs);
        QJsonArray data;
        for (const QVariantMap &r : rows) {
            const int t = r.value(QStringLiteral("operation_type")).toInt();
            data.append(QJsonObject{{QStringLiteral("time"), r.value(QStringLiteral("time")).toString()},
                                    {QStringLiteral("agent"), agentOf(r)},
                                    {QStringLiteral("typeName"), typeName(t)},
                                    {QStringLiteral("operationType"), t},
                                    {QStringLiteral("action"), r.value(QStringLiteral("action")).toString()},
                                    {QStringLiteral("itemtype"), r.value(QStringLiteral("itemtype")).toInt()},
                                    {QStringLiteral("itemid"), r.value(QStringLiteral("itemid")).toLongLong()},
                                    {QStringLiteral("itemName"), r.value(QStringLiteral("item_name")).toString()},
                                    {QStringLiteral("describe"), r.value(QStringLiteral("describe")).toString()}});
        }
        api::ok(res, QJsonObject{{QStringLiteral("total"), total}, {QStringLiteral("data"), data}});
    });

    api::getAndPost(ctx, "/log/fishingList", [&ctx](const httplib::Request &req, httplib::Response &res) {
        Session s;
        if (!requireFisherman(ctx, req, res, s))
            return;
        const QVariantMap p = api::params(req);
        // Lists only decoys whose house is still live; a decoy whose house was deleted drops out
        // of both the count and the page.
        QString where = QStringLiteral("f.company_id = ? AND h.isdel = 0");
        QVariantList args{s.companyId};
        // fishedid keeps only decoys that the given user has viewed at least once.
        const qint64 fished = intParam(p, QStringLiteral("fishedid"));
        if (fished > 0) {
            where += QStringLiteral(" AND EXISTS(SELECT 1 FROM fish_views v WHERE v.houseid = f.houseid AND v.yonghuid = ?)");
            args << fished;
        }
        const QDate start = dateParam(p, QStringLiteral("startdate"));
        const QDate end = dateParam(p, QStringLiteral("enddate"));
        if (start.isValid()) {
            where += QStringLiteral(" AND f.time >= ?");
            args << start.toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
        }
        if (end.isValid()) {
            where += QStringLiteral(" AND f.time < ?");
            args << end.addDays(1).toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
        }
        int size = 20;
        qint64 offset = 0;
        paging(p, &size, &offset);
        const QString from = QStringLiteral(" FROM fish_houses f JOIN cache_houses h ON h.id = f.houseid WHERE ");
        const qint64 total = ctx.db->value(QStringLiteral("SELECT COUNT(*)") + from + where, args).toLongLong();
        QVariantList pageArgs = args;
        pageArgs << size << offset;
        QJsonArray data;
        for (const QVariantMap &r : ctx.db->query(QStringLiteral("SELECT f.*, h.data") + from + where
                                                      + QStringLiteral(" ORDER BY f.time DESC, f.houseid DESC LIMIT ? OFFSET ?"),
                                                  pageArgs)) {
            // Each decoy row costs two staffName lookups and one viewsOf query.
            const qint64 id = r.value(QStringLiteral("houseid")).toLongLong();
            const QJsonObject house = QJsonDocument::fromJson(r.value(QStringLiteral("data")).toString().toUtf8()).object();
            data.append(QJsonObject{{QStringLiteral("houseid"), id},
                                    {QStringLiteral("title"), houseTitle(house)},
                                    {QStringLiteral("time"), r.value(QStringLiteral("time")).toString()},
                                    {QStringLiteral("kind"), house.value(QStringLiteral("types")).toInt() == 1 ? RentHouse : SaleHouse},
                                    {QStringLiteral("lururen"), staffName(*ctx.db, r.value(QStringLiteral("lururen")).toLongLong())},
                                    {QStringLiteral("fisherman"), staffName(*ctx.db, r.value(QStringLiteral("fisherman")).toLongLong())},
                                    {QStringLiteral("fished"), viewsOf(*ctx.db, id)}});
        }
        api::ok(res, QJsonObject{{QStringLiteral("total"), total}, {QStringLiteral("data"), data}});
    });

    // Deleting a decoy takes the house out of the house book too (the next
    // sync removes it from the clients' caches).
    ctx.http->Post("/app/FishHouseDelete", [&ctx](const httplib::Request &req, httplib::Response &res) {
        Session s;
        if (!requireFisherman(ctx, req, res, s))
            return;
        const qint64 id = intParam(api::params(req), QStringLiteral("id"));
        // The house must be a decoy of the caller's company and still live in the house book;
        // otherwise the reply is 404.
        const bool decoy = !ctx.db->one(QStringLiteral("SELECT houseid FROM fish_houses WHERE houseid = ? AND company_id = ?"),
                                        {id, s.companyId}).isEmpty();
        const QJsonObject house = houseData(*ctx.db, id, s.companyId);
        if (!decoy || house.isEmpty()) {
            api::fail(res, 404, QStringLiteral("该钓鱼房源不存在或已删除！"));
            return;
        }
        // The views, the decoy mark, the soft delete with a fresh lasttime, and the log entry all
        // run in one transaction.
        ctx.db->transaction([&] {
            ctx.db->exec(QStringLiteral("DELETE FROM fish_views WHERE houseid = ?"), {id});
            ctx.db->exec(QStringLiteral("DELETE FROM fish_houses WHERE houseid = ?"), {id});
            ctx.db->exec(QStringLiteral("UPDATE cache_houses SET isdel = 1, lasttime = ? WHERE id = ?"), {syncStamp(), id});
            // This path is not in kLogged, so this row is the only log entry; it stores the title
            // with NoItem and id 0.
            append(*ctx.db, s.companyId, s.yonghuId, nowText(), FishingOperation, QStringLiteral("删除了钓鱼房源"), NoItem, 0,
                   houseTitle(house), QString());
            return true;
        });
        api::ok(res, QJsonValue::Null, QStringLiteral("删除成功"));
    });

    // The house book's decoy forms (fishermen only): a new decoy is a new
    // house of the book built on one of the company's houses; an edit
    // changes its price, area and remark.
    auto saveDecoy = [&ctx](const httplib::Request &req, httplib::Response &res, bool isNew) {
        Session s;
        if (!requireFisherman(ctx, req, res, s))
            return;
        const QVariantMap p = api::params(req);
        bool priceOk = false, areaOk = false;
        const double price = p.value(QStringLiteral("price")).toString().toDouble(&priceOk);
        const double area = p.value(QStringLiteral("area")).toString().toDouble(&areaOk);
        // Both values must parse and lie strictly inside (0, 1e7) for price and (0, 1e5) for area.
        // The negated form also rejects NaN, for which every comparison is false.
        if (!priceOk || !areaOk || !(price > 0 && price < 1e7) || !(area > 0 && area < 1e5)) {
            api::fail(res, 400, QStringLiteral("请填写正确的价格和面积！"));
            return;
        }
        // The remark is cut to 200 characters, not the default 60.
        const QString remark = shortText(p.value(QStringLiteral("remark")).toString(), 200);
        qint64 id = intParam(p, QStringLiteral("id"));
        QJsonObject house;
        bool done = false;
        // Returning false ends the save with done still false, so a missing base house, a missing
        // decoy or a failed write all get the 404 reply below.
        ctx.db->transaction([&] {
            if (isNew) {
                const qint64 communityId = intParam(p, QStringLiteral("communityid"));
                // With communityid 0 or absent, the first live house of the company is the base.
                // Otherwise it is the first house whose stored JSON has that mycommunityid.
                const QVariantMap base = ctx.db->one(
                    QStringLiteral("SELECT data FROM cache_houses WHERE company_id = ? AND isdel = 0 "
                                   "AND (? = 0 OR json_extract(data,'$.mycommunityid') = ?) ORDER BY id LIMIT 1"),
                    {s.companyId, communityId, communityId});
                if (base.isEmpty())
                    return false;
                house = QJsonDocument::fromJson(base.value(QStringLiteral("data")).toString().toUtf8()).object();
                // One above the largest id of any company's house, or 100001 on an empty table.
                id = ctx.db->value(QStringLiteral("SELECT COALESCE(MAX(id),100000)+1 FROM cache_houses")).toLongLong();
                // kind 2 stores types 1, which the lists show as rent; any other kind stores 0.
                const int kind = intParam(p, QStringLiteral("kind"), 1) == 2 ? 1 : 0;
                const QString stamp = syncStamp();
                house.insert(QStringLiteral("id"), id);
                house.insert(QStringLiteral("types"), kind);
                house.insert(QStringLiteral("createtime"), stamp);
                house.insert(QStringLiteral("lasttime"), stamp);
                house.insert(QStringLiteral("housestatus"), 1);
            } else {
                if (ctx.db->one(QStringLiteral("SELECT houseid FROM fish_houses WHERE houseid = ? AND company_id = ?"), {id, s.companyId}).isEmpty())
                    return false;
                // The edit starts from the stored JSON, so only the fields written below change.
                house = houseData(*ctx.db, id, s.companyId);
                if (house.isEmpty())
                    return false;
                house.insert(QStringLiteral("lasttime"), syncStamp());
            }
            // Set for both new and edited decoys, overwriting whatever the base house carried.
            house.insert(QStringLiteral("price"), price);
            house.insert(QStringLiteral("builtuparea"), area);
            house.insert(QStringLiteral("remark"), remark);
            const QString data = QString::fromUtf8(QJsonDocument(house).toJson(QJsonDocument::Compact));
            if (isNew) {
                const QString city = ctx.db->value(QStringLiteral("SELECT city_id FROM company WHERE id = ?"), {s.companyId}).toString();
                // The new house goes into the house book, and the decoy mark is written with the
                // caller as both lururen and fisherman; done needs both inserts.
                done = ctx.db->exec(QStringLiteral("INSERT INTO cache_houses(id,company_id,city_id,lasttime,isdel,data) VALUES(?,?,?,?,0,?)"),
                                    {id, s.companyId, city, house.value(QStringLiteral("lasttime")).toString(), data})
                       && ctx.db->exec(QStringLiteral("INSERT INTO fish_houses(houseid,company_id,time,lururen,fisherman) VALUES(?,?,?,?,?)"),
                                       {id, s.companyId, nowText(), s.yonghuId, s.yonghuId});
            } else {
                done = ctx.db->exec(QStringLiteral("UPDATE cache_houses SET data = ?, lasttime = ? WHERE id = ?"),
                                    {data, house.value(QStringLiteral("lasttime")).toString(), id});
            }
            // Logged only after a successful write, inside the same transaction.
            if (done)
                append(*ctx.db, s.companyId, s.yonghuId, nowText(), FishingOperation,
                       isNew ? QStringLiteral("添加了钓鱼房源") : QStringLiteral("修改了钓鱼房源"), NoItem, 0, houseTitle(house),
                       QString());
            return done;
        });
        if (!done) {
            api::fail(res, 404, QStringLiteral("该钓鱼房源不存在或已删除！"));
            return;
        }
        api::ok(res, QJsonObject{{QStringLiteral("houseid"), id}, {QStringLiteral("title"), houseTitle(house)}},
                QStringLiteral("保存成功"));
    };
    // Each route keeps its own copy of saveDecoy, which holds ctx by reference.
    ctx.http->Post("/app/FishHouseAdd", [saveDecoy](const httplib::Request &req, httplib::Response &res) { saveDecoy(req, res, true); });
    ctx.http->Post("/app/FishHouseEdit", [saveDecoy](const httplib::Request &req, httplib::Response &res) { saveDecoy(req, res, false); });

    // The house detail the host opens: returns the house and records the
    // view; a decoy's viewer goes to the fishing log.
    api::getAndPost(ctx, "/hbook/houseview", [&ctx](const httplib::Request &req, httplib::Response &res) {
        Session s;
        if (!api::requireSession(ctx, req, res, s))
            return;
        const qint64 id = intParam(api::params(req), QStringLiteral("id"));
        // Only a live house of the caller's company is returned; anything else gets 404 and
        // records nothing.
        const QJsonObject house = houseData(*ctx.db, id, s.companyId);
        if (house.isEmpty()) {
            api::fail(res, 404, QStringLiteral("房源不存在"));
            return;
        }
        ctx.db->transaction([&] {
            // Every view is logged as HouseViewed. A view of a decoy also adds a fish_views row,
            // which fishingList reports under that decoy.
            if (!ctx.db->one(QStringLiteral("SELECT houseid FROM fish_houses WHERE houseid = ?"), {id}).isEmpty())
                ctx.db->exec(QStringLiteral("INSERT INTO fish_views(houseid,yonghuid,time) VALUES(?,?,?)"), {id, s.yonghuId, nowText()});
            append(*ctx.db, s.companyId, s.yonghuId, nowText(), HouseViewed, QStringLiteral("查看了房源"),
                   house.value(QStringLiteral("types")).toInt() == 1 ? RentHouse : SaleHouse, id, houseTitle(house), QString());
            return true;
        });
        api::ok(res, house);
    });
}

} // namespace

// After the house book (order 10) so decoys can borrow house titles.
KV_SERVER_SEED(40, seed)
KV_SERVER_ROUTES(routes)
