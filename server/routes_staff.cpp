// One staff member's record and one department's record as the detail
// pages read and change them: saving, departments, password reset, the
// transfer to another main department, the removal with its hand-over of
// listings, collaborations and clients, and deleting a department.
//
// Staff are named by their staff id ("staffid", "id") or their user id
// ("userid", the yonghuid); people chosen in the chooser come as user ids.
#include "DemoData.h"
#include "OrgRecords.h"
#include "ServerCore.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSet>

#include <httplib.h>

namespace {

const int kOrganizationRight = 1;
// Most listings one person maintains in team collaboration; a hand-over
// beyond it leaves the rest without a maintainer.
const int kXieZuoMax = 200;
const int kMaxText = 200;
// Removed staff keep their record with this status.
const int kStatusRemoved = 3;

enum ClientScope { PrivateClient = 0, StorePublic = 1, CompanyPublic = 2 };

QString nowText()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

qint64 intParam(const QVariantMap &p, const QString &key, qint64 fallback = 0)
{
    const QVariant v = p.value(key);
    bool ok = false;
    const qint64 n = v.type() == QVariant::String ? v.toString().trimmed().toLongLong(&ok) : v.toLongLong(&ok);
    return ok ? n : fallback;
}

bool boolParam(const QVariant &v)
{
    if (v.type() == QVariant::Bool)
        return v.toBool();
    const QString t = v.toString().trimmed().toLower();
    return t == QLatin1String("1") || t == QLatin1String("true");
}

QJsonObject infoOf(const QVariantMap &row)
{
    return QJsonDocument::fromJson(row.value(QStringLiteral("info")).toString().toUtf8()).object();
}

QString compact(const QJsonObject &o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

QString statusName(int status)
{
    return status == kStatusRemoved ? QStringLiteral("已离职") : orgrecords::statusName(status);
}

void logEntry(Db &db, const Session &s, int type, const QString &action, int itemType, qint64 itemId,
              const QString &itemName, const QString &describe)
{
    db.exec(QStringLiteral("INSERT INTO operation_log(company_id,yonghuid,time,operation_type,action,itemtype,itemid,"
                           "item_name,describe) VALUES(?,?,?,?,?,?,?,?,?)"),
            {s.companyId, s.yonghuId, nowText(), type, action, itemType, itemId, itemName, describe});
}
const int kStaffOperation = 3, kDeptOperation = 4, kStaffItem = 5, kDeptItem = 6;

// ---- rights -------------------------------------------------------------

QList<int> subtree(Db &db, qint64 company, const QList<int> &roots)
{
    // Breadth-first walk from the roots down parent_id links within one company. The result holds
    // each root and every descendant once; an id already taken is skipped, so a repeated root or a
    // parent_id loop cannot keep the walk going. Empty roots give an empty list.
    QList<int> out;
    QList<int> todo = roots;
    while (!todo.isEmpty()) {
        const int id = todo.takeFirst();
        if (out.contains(id))
            continue;
        out << id;
        for (const QVariantMap &r : db.query(
                 QStringLiteral("SELECT id FROM departments WHERE parent_id = ? AND company_id = ?"), {id, company}))
            todo << r.value(QStringLiteral("id")).toInt();
    }
    return out;
}

QList<int> ownDepts(Db &db, qint64 staffId)
{
    // Every department the staff id is linked to in staff_depts, with no company filter. The main
    // department is in the list only if it also has a link row.
    QList<int> out;
    for (const QVariantMap &r :
         db.query(QStringLiteral("SELECT dept_id FROM staff_depts WHERE staff_id = ?"), {staffId}))
        out << r.value(QStringLiteral("dept_id")).toInt();
    return out;
}

// The departments the caller's organization right reaches; *all is set for
// the whole company. Empty without the right.
QList<int> reach(Db &db, const Session &s, bool *all)
{
    *all = false;
    // Company administrators reach every department without their job being read.
    if (s.isManager) {
        *all = true;
        return {};
    }
    const QVariantMap job =
        db.one(QStringLiteral("SELECT j.* FROM staff s JOIN jobs j ON j.id = s.job_id WHERE s.id = ?"), {s.staffId});
    // A staff member without a job, or whose job row is gone, reaches nothing.
    if (job.isEmpty())
        return {};
    // A job edited in the permission editor carries its own set; the seeded
    // ones carry a list of rights (store managers reach their own store).
    int range = job.value(QStringLiteral("id")).toInt() == 3 ? 4 : 0;
    bool held = false;
    QJsonArray chosen;
    const QJsonArray auth = QJsonDocument::fromJson(job.value(QStringLiteral("auth")).toString().toUtf8()).array();
    bool fromAuth = false;
    // When several auth items carry the organization right, the last one seen decides held, range
    // and the chosen departments, since each match overwrites all three.
    for (const QJsonValue &app : auth) {
        for (const QJsonValue &item : app.toObject().value(QStringLiteral("content")).toArray()) {
            const QJsonObject o = item.toObject();
            if (o.value(QStringLiteral("id")).toVariant().toInt() != kOrganizationRight)
                continue;
            fromAuth = true;
            held = o.value(QStringLiteral("selected")).toVariant().toBool();
            range = o.value(QStringLiteral("range")).toVariant().toInt();
            // The chosen departments are a JSON array stored as a string inside the item. A
            // missing or invalid string gives an empty array, so range 5 then reaches nothing.
            chosen = QJsonDocument::fromJson(o.value(QStringLiteral("bumens")).toString().toUtf8()).array();
        }
    }
    // The comma-separated rights list is read only for jobs whose auth JSON has no organization
    // item. For those jobs the range stays at its starting value from above, so job 3 gets 4 and
    // every other job gets 0.
    if (!fromAuth) {
        for (const QString &r :
             job.value(QStringLiteral("rights")).toString().split(QLatin1Char(','), Qt::SkipEmptyParts))
            held = held || r.trimmed().toInt() == kOrganizationRight;
    }
    if (!held)
        return {};
    // Ranges 1 and 6 reach the caller's own departments, and 3 and 4 those plus everything beneath
    // them. Range 5 reaches the chosen departments, each with or without its subtree, and 2
    // reaches nothing. Any other value, including the starting 0, sets *all for the whole company.
    switch (range) {
    case 1:
    case 6:
        return ownDepts(db, s.staffId);
    case 3:
    case 4:
        return subtree(db, s.companyId, ownDepts(db, s.staffId));
    case 5: {
        // The list may hold an id more than once when chosen subtrees overlap; callers only test
        // membership.
        QList<int> out;
        for (const QJsonValue &v : chosen) {
            const QJsonObject o = v.toObject();
            const int id = o.value(QStringLiteral("dept_id")).toVariant().toInt();
            if (o.value(QStringLiteral("with_down")).toVariant().toBool())
                out << subtree(db, s.companyId, {id});
            else
                out << id;
        }
        return out;
    }
    case 2:
        return {};
    default:
        *all = true;
        return {};
    }
}

// True when the caller reaches the whole company or at least one of the given departments; a
// single overlap is enough. For example, a person linked to departments 4 and 9 is manageable by
// someone reaching only 9. An empty list passes only with whole-company reach.
bool mayManageDepts(Db &db, const Session &s, const QList<int> &depts)
{
    bool all = false;
    const QList<int> ids = reach(db, s, &all);
    if (all)
        return true;
    for (int d : depts) {
        if (ids.contains(d))
            return true;
    }
    return false;
}

// ---- lookups ------------------------------------------------------------

QVariantMap staffById(Db &db, qint64 company, qint64 staffId)
{
    // Scoped to the caller's company, so an id belonging to another company gives an empty map,
    // the same as an unknown id.
    return db.one(QStringLiteral("SELECT * FROM staff WHERE id = ? AND company_id = ?"), {staffId, company});
}

QVariantMap staffByUser(Db &db, qint64 company, qint64 yonghuId)
{
    return db.one(QStringLiteral("SELECT * FROM staff WHERE yonghuid = ? AND company_id = ?"), {yonghuId, company});
}

// Loads the staff member a request names and checks the caller may manage
// them; replies and returns an empty map otherwise.
QVariantMap targetStaff(ServerContext &ctx, const Session &s, const QVariantMap &row, httplib::Response &res,
                        bool change = true)
{
    // A missing staff member, including one in another company, is answered with 404.
    if (row.isEmpty()) {
        api::fail(res, 404, QStringLiteral("该员工不存在！"));
        return {};
    }
    // The company's administrators are changed by administrators only.
    if (change && row.value(QStringLiteral("is_manager")).toInt() == 1 && !s.isManager) {
        api::fail(res, 405, QStringLiteral("您没有管理该员工的权限！"));
        return {};
    }
    // The target counts as manageable when the caller reaches any of their linked departments or
    // their main department. Removed staff have no staff_depts rows left, so for them only the
    // main department counts.
    QList<int> depts = ownDepts(*ctx.db, row.value(QStringLiteral("id")).toLongLong());
    depts << row.value(QStringLiteral("main_dept_id")).toInt();
    if (!mayManageDepts(*ctx.db, s, depts)) {
        api::fail(res, 405, QStringLiteral("您没有管理该员工的权限！"));
        return {};
    }
    // The same row comes back, so callers can look up and check in one expression and then test
    // isEmpty.
    return row;
}

QString siling(const QString &entry)
{
    // Computes length of service from a yyyy-MM-dd entry date; an empty or malformed date gives an
    // empty string.
    const QDate d = QDate::fromString(entry, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        return QString();
    const QDate today = QDate::currentDate();
    // Counts whole calendar months, minus one while today's day of month is before the entry day.
    // For an entry on the 20th, fourteen months back, with today being the 10th, 14 becomes 13 and
    // the text is "1年1个月".
    int months = (today.year() - d.year()) * 12 + today.month() - d.month();
    if (today.day() < d.day())
        --months;
    // An entry date in the future counts as zero months and gives "0个月".
    if (months < 0)
        months = 0;
    return months >= 12 ? QStringLiteral("%1年%2个月").arg(months / 12).arg(months % 12)
                        : QStringLiteral("%1个月").arg(months);
}

QJsonObject detailOf(Db &db, const QVariantMap &row)
{
    // Builds the staff detail page JSON from the row, its info JSON, and lookups of the job, main
    // department, city and recommender names plus the linked departments.
    const qint64 staffId = row.value(QStringLiteral("id")).toLongLong();
    const QJsonObject info = infoOf(row);
    const QString cityId = row.value(QStringLiteral("city_id")).toString();
    const QVariantMap job =
        db.one(QStringLiteral("SELECT name FROM jobs WHERE id = ?"), {row.value(QStringLiteral("job_id"))});
    const QVariantMap store = db.one(QStringLiteral("SELECT name FROM departments WHERE id = ?"),
                                     {row.value(QStringLiteral("main_dept_id"))});
    // The recommender is kept in info as a user id. Zero or absent means none, which gives an
    // empty recommenderid and an empty recommender name.
    const qint64 recommender = info.value(QStringLiteral("recommender")).toVariant().toLongLong();
    const QString recommenderName =
        recommender > 0
            ? db.value(QStringLiteral("SELECT name FROM staff WHERE yonghuid = ?"), {recommender}).toString()
            : QString();
    // The linked departments are listed by ascending level value, then by id.
    QJsonArray depts;
    for (const QVariantMap &d :
         db.query(QStringLiteral("SELECT d.id, d.name FROM staff_depts sd JOIN departments d ON "
                                 "d.id = sd.dept_id WHERE sd.staff_id = ? ORDER BY d.level, d.id"),
                  {staffId}))
        depts.append(QJsonObject{{QStringLiteral("deptid"), d.value(QStringLiteral("id")).toInt()},
                                 {QStringLiteral("name"), d.value(QStringLiteral("name")).toString()}});
    // Administrators show job and role as administrator whatever their job_id holds.
    const bool boss = row.value(QStringLiteral("is_manager")).toInt() == 1;
    return QJsonObject{
        {QStringLiteral("headerphoto"), row.value(QStringLiteral("photo")).toString()},
        {QStringLiteral("companyid"), row.value(QStringLiteral("company_id")).toLongLong()},
        {QStringLiteral("staffid"), staffId},
        {QStringLiteral("cityid"), cityId.toInt()},
        {QStringLiteral("cityname"),
         db.value(QStringLiteral("SELECT name FROM cities WHERE id = ?"), {cityId}).toString()},
        {QStringLiteral("userid"), row.value(QStringLiteral("yonghuid")).toLongLong()},
        {QStringLiteral("name"), row.value(QStringLiteral("name")).toString()},
        {QStringLiteral("phone"), row.value(QStringLiteral("phone")).toString()},
        {QStringLiteral("storeid"), row.value(QStringLiteral("main_dept_id")).toInt()},
        {QStringLiteral("storename"), store.value(QStringLiteral("name")).toString()},
        {QStringLiteral("job"), boss ? QStringLiteral("管理员") : job.value(QStringLiteral("name")).toString()},
        {QStringLiteral("jobid"), row.value(QStringLiteral("job_id")).toInt()},
        {QStringLiteral("pcstatus"), info.value(QStringLiteral("pcstatus")).toBool()},
        {QStringLiteral("mobilestatus"), info.value(QStringLiteral("mobilestatus")).toBool()},
        {QStringLiteral("statusname"), statusName(row.value(QStringLiteral("status")).toInt())},
        {QStringLiteral("isboss"), boss},
        {QStringLiteral("recommenderid"), recommender > 0 ? QString::number(recommender) : QString()},
        {QStringLiteral("recommender"), recommenderName},
        {QStringLiteral("level"), info.value(QStringLiteral("level")).toString()},
        {QStringLiteral("email"), info.value(QStringLiteral("email")).toString()},
        {QStringLiteral("gonghao"), info.value(QStringLiteral("gonghao")).toString()},
        {QStringLiteral("remark"), info.value(QStringLiteral("remark")).toString()},
        {QStringLiteral("ruzhishijian"), row.value(QStringLiteral("entry_date")).toString()},
        {QStringLiteral("siling"), siling(row.value(QStringLiteral("entry_date")).toString())},
        {QStringLiteral("role"), boss ? QStringLiteral("管理员") : QStringLiteral("员工")},
        {QStringLiteral("hidephone"), info.value(QStringLiteral("hidephone")).toBool()},
        {QStringLiteral("addtime"),
         info.value(QStringLiteral("addtime")).toString(QStringLiteral("2026-01-05 09:00:00"))},
        {QStringLiteral("dept"), depts}};
}

// A receiver of a hand-over: an active member of the company other than
// the person leaving.
QVariantMap receiver(Db &db, qint64 company, qint64 yonghuId, qint64 leaverStaffId)
{
    // Only status 0 is accepted. A removed member, a member of another company, user id 0, an
    // unknown id, or the leaver's own record all give an empty map, which callers treat as no
    // receiver chosen.
    const QVariantMap r = staffByUser(db, company, yonghuId);
    if (r.isEmpty() || r.value(QStringLiteral("status")).toInt() != 0 ||
        r.value(QStringLiteral("id")).toLongLong() == leaverStaffId)
        return {};
    return r;
}

// Holds what one person has to hand over: the listings they own, the listings they maintain in
// collaboration, and their private clients.
struct HandOver
{
    int houses = 0;
    int xiezuo = 0;
    int clients = 0;
};

HandOver countsOf(Db &db, qint64 company, qint64 yonghuId)
{
    // These are the same three sets newDelStaff later moves. Collaboration listings are counted by
    // xiezuo_yonghuid regardless of who owns them, and clients only with scope 0.
    HandOver h;
    h.houses = db.value(QStringLiteral("SELECT COUNT(*) FROM staff_houses WHERE company_id = ? AND owner_yonghuid = ?"),
                        {company, yonghuId})
                   .toInt();
    h.xiezuo =
        db.value(QStringLiteral("SELECT COUNT(*) FROM staff_houses WHERE company_id = ? AND xiezuo_yonghuid = ?"),
                 {company, yonghuId})
            .toInt();
    h.clients =
        db.value(QStringLiteral("SELECT COUNT(*) FROM staff_clients WHERE company_id = ? AND owner_yonghuid = ? "
                                "AND scope = 0"),
                 {company, yonghuId})
            .toInt();
    return h;
}

// Moves the person's own listings to another member.
int moveHouses(Db &db, qint64 company, qint64 from, qint64 to)
{
    // The count is taken before the update, so the return value is the number of rows the update
    // moves. Both callers run this inside a transaction.
    const int n =
        db.value(QStringLiteral("SELECT COUNT(*) FROM staff_houses WHERE company_id = ? AND owner_yonghuid = ?"),
                 {company, from})
            .toInt();
    db.exec(QStringLiteral("UPDATE staff_houses SET owner_yonghuid = ? WHERE company_id = ? AND owner_yonghuid = ?"),
            {to, company, from});
    return n;
}

// ---- department detail ----------------------------------------------------

QJsonObject deptDetailOf(Db &db, const QVariantMap &d)
{
    // Builds the department detail JSON from the stored columns and the parts of info, giving each
    // missing part an empty default.
    const QJsonObject info = infoOf(d);
    const int parent = d.value(QStringLiteral("parent_id")).toInt();
    // A parent_id of -1 marks a top-level department, whose superior is shown as the company
    // itself.
    const QString parentName =
        parent == -1
            ? db.value(QStringLiteral("SELECT name FROM company WHERE id = ?"), {d.value(QStringLiteral("company_id"))})
                  .toString()
            : db.value(QStringLiteral("SELECT name FROM departments WHERE id = ?"), {parent}).toString();
    // Coordinates are sent as text with six decimals, so 106.5 becomes "106.500000". A null or
    // empty column gives "" rather than "0.000000".
    auto coord = [&d](const char *key) {
        const QVariant v = d.value(QString::fromLatin1(key));
        return v.isNull() || v.toString().isEmpty() ? QString() : QString::number(v.toDouble(), 'f', 6);
    };
    QJsonObject manager = info.value(QStringLiteral("manager")).toObject();
    // Without a stored head, manager becomes id 0 with an empty name, so the page always finds
    // both keys.
    if (manager.isEmpty())
        manager = QJsonObject{{QStringLiteral("id"), 0}, {QStringLiteral("name"), QString()}};
    QJsonObject range = info.value(QStringLiteral("limitrange")).toObject();
    // Without a stored limitrange, the default is range 0 with empty department and user lists.
    if (range.isEmpty())
        range = QJsonObject{{QStringLiteral("range"), 0},
                            {QStringLiteral("dept"), QJsonArray()},
                            {QStringLiteral("user"), QJsonArray()}};
    return QJsonObject{{QStringLiteral("deptId"), d.value(QStringLiteral("id")).toInt()},
                       {QStringLiteral("name"), d.value(QStringLiteral("name")).toString()},
                       {QStringLiteral("superDept"),
                        QJsonObject{{QStringLiteral("id"), parent}, {QStringLiteral("name"), parentName}}},
                       {QStringLiteral("longitude"), coord("lng")},
                       {QStringLiteral("latitude"), coord("lat")},
                       {QStringLiteral("manager"), manager},
                       {QStringLiteral("hidedept"), info.value(QStringLiteral("hidedept")).toVariant().toBool()},
                       {QStringLiteral("limitswitch"), info.value(QStringLiteral("limitswitch")).toVariant().toBool()},
                       {QStringLiteral("statisticsswitch"), info.value(QStringLiteral("statisticsswitch")).toInt()},
                       {QStringLiteral("limitrange"), range},
                       {QStringLiteral("cityinfo"), info.value(QStringLiteral("cityinfo")).toArray()}};
}

// ---- demo data ----------------------------------------------------------

void seed(ServerContext &ctx, bool fresh)
{
    Db &db = *ctx.db;
    // The tables and indexes are created on every start. Only a fresh database gets demo rows, so
    // existing data is not seeded again.
    db.script(QStringLiteral(R"SQL(
CREATE TABLE IF NOT EXISTS staff_houses(
  house_id INTEGER PRIMARY KEY, company_id INTEGER, owner_yonghuid INTEGER, xiezuo_yonghuid INTEGER DEFAULT 0);
CREATE INDEX IF NOT EXISTS idx_staff_houses_owner ON staff_houses(company_id, owner_yonghuid);
CREATE INDEX IF NOT EXISTS idx_staff_houses_xiezuo ON staff_houses(company_id, xiezuo_yonghuid);
CREATE TABLE IF NOT EXISTS staff_clients(
  id INTEGER PRIMARY KEY, company_id INTEGER, owner_yonghuid INTEGER, scope INTEGER DEFAULT 0,
  dept_id INTEGER DEFAULT 0, name TEXT, phone TEXT, created TEXT);
CREATE INDEX IF NOT EXISTS idx_staff_clients_owner ON staff_clients(company_id, owner_yonghuid);
)SQL"));
    if (!fresh)
        return;
    DemoRandom rnd(20261213);
    const QList<QVariantMap> staff =
        db.query(QStringLiteral(
                     "SELECT yonghuid, phone, main_dept_id FROM staff WHERE company_id = ? AND status = 0 ORDER BY id"),
                 {demo::CompanyId});
    // Listings name their keeper by phone. This maps each phone to the user id of an active member
    // of the demo company.
    QHash<QString, qint64> byPhone;
    for (const QVariantMap &s : staff)
        byPhone.insert(s.value(QStringLiteral("phone")).toString(), s.value(QStringLiteral("yonghuid")).toLongLong());
    // Each house of the house book belongs to the member who keeps it; one in
    // seven is also maintained by a colleague in team collaboration.
    for (const QVariantMap &h : db.query(
             QStringLiteral("SELECT id, data FROM cache_houses WHERE company_id = ? ORDER BY id"), {demo::CompanyId})) {
        const QJsonObject o = QJsonDocument::fromJson(h.value(QStringLiteral("data")).toString().toUtf8()).object();
        const qint64 owner = byPhone.value(o.value(QStringLiteral("userphone")).toString(), 0);
        // Listings whose phone matches no active member are left out of staff_houses. As a result,
        // an empty staff list never reaches staff.at below.
        if (owner <= 0)
            continue;
        qint64 xiezuo = 0;
        if (rnd.range(0, 6) == 0) {
            xiezuo = staff.at(rnd.range(0, staff.size() - 1)).value(QStringLiteral("yonghuid")).toLongLong();
            // A member drawn as their own collaborator leaves the listing with no collaborator.
            if (xiezuo == owner)
                xiezuo = 0;
        }
        db.exec(QStringLiteral(
                    "INSERT INTO staff_houses(house_id,company_id,owner_yonghuid,xiezuo_yonghuid) VALUES(?,?,?,?)"),
                {h.value(QStringLiteral("id")), demo::CompanyId, owner, xiezuo});
    }
    // Heads, switches and permitted cities of the top departments and areas.
    for (const QVariantMap &d :
         db.query(QStringLiteral("SELECT id, info, city_id FROM departments WHERE company_id = ? AND "
                                 "level <= 2 ORDER BY id"),
                  {demo::CompanyId})) {
        const int id = d.value(QStringLiteral("id")).toInt();
        QJsonObject info = infoOf(d);
        // The head is the first active member, by staff id, of the department or of its direct
        // children. When nobody is found, manager stays unset.
        const QVariantMap head =
            db.one(QStringLiteral("SELECT s.yonghuid, s.name FROM staff s JOIN staff_depts sd ON "
                                  "sd.staff_id = s.id WHERE sd.dept_id IN (SELECT id FROM departments "
                                  "WHERE id = ? OR parent_id = ?) AND s.status = 0 ORDER BY s.id LIMIT 1"),
                   {id, id});
        // Each block checks contains first, so any value already present in info is kept.
        if (!head.isEmpty() && !info.contains(QStringLiteral("manager")))
            info.insert(QStringLiteral("manager"),
                        QJsonObject{{QStringLiteral("id"), head.value(QStringLiteral("yonghuid")).toLongLong()},
                                    {QStringLiteral("name"), head.value(QStringLiteral("name")).toString()}});
        if (!info.contains(QStringLiteral("cityinfo"))) {
            QJsonArray cities;
            for (const QString &cityId : {d.value(QStringLiteral("city_id")).toString(), QStringLiteral("500100")}) {
                QJsonArray quyu;
                for (const QVariantMap &q : db.query(QStringLiteral("SELECT id, name FROM districts WHERE city_id = ? "
                                                                    "ORDER BY id LIMIT 3"),
                                                     {cityId}))
                    quyu.append(QJsonObject{{QStringLiteral("id"), q.value(QStringLiteral("id")).toInt()},
                                            {QStringLiteral("name"), q.value(QStringLiteral("name")).toString()}});
                cities.append(
                    QJsonObject{{QStringLiteral("cityid"), cityId.toInt()},
                                {QStringLiteral("city"),
                                 db.value(QStringLiteral("SELECT name FROM cities WHERE id = ?"), {cityId}).toString()},
                                {QStringLiteral("quyu"), quyu}});
                // Odd ids stop after their own city, while even ids also get the second fixed
                // city. Each city lists at most three districts, by id.
                if (id % 2)
                    break;
            }
            info.insert(QStringLiteral("cityinfo"), cities);
        }
        // Every third id gets statisticsswitch 1, and even ids get limitswitch true.
        if (!info.contains(QStringLiteral("statisticsswitch")))
            info.insert(QStringLiteral("statisticsswitch"), id % 3 == 0 ? 1 : 0);
        if (!info.contains(QStringLiteral("limitswitch")))
            info.insert(QStringLiteral("limitswitch"), id % 2 == 0);
        db.exec(QStringLiteral("UPDATE departments SET info = ? WHERE id = ?"), {compact(info), id});
    }
    // Staff numbers, levels and a few mailboxes for the detail page.
    const QStringList levels = QString::fromUtf8("初级 中级 高级 资深").split(QLatin1Char(' '));
    for (const QVariantMap &r :
         db.query(QStringLiteral("SELECT id, info FROM staff WHERE company_id = ?"), {demo::CompanyId})) {
        const int id = r.value(QStringLiteral("id")).toInt();
        QJsonObject info = infoOf(r);
        // The staff number is AJ plus the id padded to four digits, so id 7 gives AJ0007; ids
        // above 9999 simply give longer numbers.
        if (!info.contains(QStringLiteral("gonghao")))
            info.insert(QStringLiteral("gonghao"), QStringLiteral("AJ%1").arg(id, 4, 10, QLatin1Char('0')));
        if (!info.contains(QStringLiteral("level")))
            info.insert(QStringLiteral("level"), levels.at(id % levels.size()));
        // Only every third id gets a mailbox.
        if (!info.contains(QStringLiteral("email")) && id % 3 == 0)
            info.insert(QStringLiteral("email"), QStringLiteral("staff%1@anju-demo.cn").arg(id));
        db.exec(QStringLiteral("UPDATE staff SET info = ? WHERE id = ?"), {compact(info), id});
    }
    // Client ids count up from just above this value. Each active member gets between one and
    // eight private clients, filed under their main department.
    int clientId = 900000;
    for (const QVariantMap &s : staff) {
        const int n = rnd.range(1, 8);
        for (int i = 0; i < n; ++i) {
            DemoRandom &r = rnd;
            // The phone is 137 followed by eight digits from 10000000 + clientId % 90000000. The
            // first client, id 900001, gets the suffix 10900001.
            db.exec(QStringLiteral(
                        "INSERT INTO staff_clients(id,company_id,owner_yonghuid,scope,dept_id,name,phone,created) "
                        "VALUES(?,?,?,?,?,?,?,?)"),
                    {++clientId, demo::CompanyId, s.value(QStringLiteral("yonghuid")), int(PrivateClient),
                     s.value(QStringLiteral("main_dept_id")), demo::chineseName(r),
                     QStringLiteral("137%1").arg(10000000 + clientId % 90000000, 8, 10, QLatin1Char('0')),
                     QStringLiteral("2026-01-05 09:00:00")});
        }
    }
}

// ---- routes -------------------------------------------------------------

void routes(ServerContext &ctx)
{
    // Read-only view: change is false, so an administrator's record can be viewed by anyone whose
    // reach covers one of their departments.
    api::getAndPost(ctx, "/omp/emp/dept_staff_detail", [&ctx](const httplib::Request &req, httplib::Response &res) {
        Session s;
        if (!api::requireSession(ctx, req, res, s))
            return;
        const QVariantMap p = api::params(req);
        const QVariantMap row =
            targetStaff(ctx, s, staffById(*ctx.db, s.companyId, intParam(p, QStringLiteral("staffid"))), res, false);
        if (!row.isEmpty())
            api::ok(res, detailOf(*ctx.db, row));
    });

    // The hand-over a removal would do: how many listings, collaboration
    // listings and private clients the person holds.
    api::getAndPost(ctx, "/omp/emp/handover_count", [&ctx](const httplib::Request &req, httplib::Response &res) {
        Session s;
        if (!api::requireSession(ctx, req, res, s))
            return;
        const QVariantMap p = api::params(req);
        const QVariantMap row =
            targetStaff(ctx, s, staffById(*ctx.db, s.companyId, intParam(p, QStringLiteral("id"))), res);
        // This runs the same check as the removal itself, so only a caller who may remove the
        // person sees the counts.
        if (row.isEmpty())
            return;
        const HandOver h = countsOf(*ctx.db, s.companyId, row.value(QStringLiteral("yonghuid")).toLongLong());
        // xiezuomax is sent with the counts so the page can show the per-receiver limit that the
        // removal applies to collaboration listings.
        api::ok(res, QJsonObject{{QStringLiteral("houses"), h.houses},
                                 {QStringLiteral("xiezuo"), h.xiezuo},
                                 {QStringLiteral("clients"), h.clients},
                                 {QStringLiteral("xiezuomax"), kXieZuoMax}});
    });

    // Saves only the fields present in the request; an absent field leaves its column or info key
    // unchanged.
    api::getAndPost(ctx, "/omp/emp/save_staff", [&ctx](const httplib::Request &req, httplib::Response &res) {
        Session s;
        if (!api::requireSession(ctx, req, res, s))
            return;
        Db &db = *ctx.db;
        const QVariantMap p = api::params(req);
        const QVariantMap row =
            targetStaff(ctx, s, staffById(db, s.companyId, intParam(p, QStringLiteral("staffid"))), res);
        if (row.isEmpty())
            return;
        // The user id sent must be the one on the staff id's record, so a request naming two
        // different people is refused.
        if (row.value(QStringLiteral("yonghuid")).toLongLong() != intParam(p, QStringLiteral("userid"))) {
            api::fail(res, 405, QStringLiteral("员工信息不匹配！"));
            return;
        }
        // Only active staff, status 0, may be edited.
        if (row.value(QStringLiteral("status")).toInt() != 0) {
            api::fail(res, 405, QStringLiteral("该员工不在您的公司，暂时不能修改信息！"));
            return;
        }
        const qint64 staffId = row.value(QStringLiteral("id")).toLongLong();
        QStringList sets;
        QVariantList args;
        QJsonObject info = infoOf(row);
        // All length checks run before any other validation or write. headerphoto is limited as
        // well, although it is stored in a column rather than in info.
        for (const char *k : {"username", "gonghao", "level", "email", "remark", "headerphoto"}) {
            const QString key = QString::fromLatin1(k);
            if (p.contains(key) && p.value(key).toString().size() > kMaxText) {
                api::fail(res, 405, QStringLiteral("填写的内容过长！"));
                return;
            }
        }
        if (p.contains(QStringLiteral("username"))) {
            // simplified() trims the ends and collapses inner whitespace, so a name made only of
            // blanks is rejected as empty.
            const QString name = p.value(QStringLiteral("username")).toString().simplified();
            if (name.isEmpty()) {
                api::fail(res, 405, QStringLiteral("请填写姓名，姓名不能为空！"));
                return;
            }
            sets << QStringLiteral("name = ?");
            args << name;
        }
        if (p.contains(QStringLiteral("jobid"))) {
            // The job must belong to the caller's company; an id of 0 or an unparsable id fails
            // the same way.
            const qint64 job = intParam(p, QStringLiteral("jobid"));
            if (db.value(QStringLiteral("SELECT COUNT(*) FROM jobs WHERE id = ? AND company_id = ?"),
                         {job, s.companyId})
                    .toInt() == 0) {
                api::fail(res, 405, QStringLiteral("请选择员工职位！"));
                return;
            }
            sets << QStringLiteral("job_id = ?");
            args << job;
        }
        if (p.contains(QStringLiteral("cityid"))) {
            // The city id passes through intParam and is stored as text. It must be one of the
            // company's cities.
            const QString city = QString::number(intParam(p, QStringLiteral("cityid")));
            if (db.value(QStringLiteral("SELECT COUNT(*) FROM company_cities WHERE company_id = ? AND city_id = ?"),
                         {s.companyId, city})
                    .toInt() == 0) {
                api::fail(res, 405, QStringLiteral("请选择员工所在城市！"));
                return;
            }
            sets << QStringLiteral("city_id = ?");
            args << city;
        }
        if (p.contains(QStringLiteral("ruzhishijian"))) {
            const QString date = p.value(QStringLiteral("ruzhishijian")).toString().trimmed();
            // An empty date is accepted and clears the entry date; siling then shows nothing.
            if (!date.isEmpty() && !QDate::fromString(date, QStringLiteral("yyyy-MM-dd")).isValid()) {
                api::fail(res, 405, QStringLiteral("入职日期格式不正确！"));
                return;
            }
            sets << QStringLiteral("entry_date = ?");
            args << date;
        }
        if (p.contains(QStringLiteral("headerphoto"))) {
            sets << QStringLiteral("photo = ?");
            args << p.value(QStringLiteral("headerphoto")).toString();
        }
        if (p.contains(QStringLiteral("recommender"))) {
            // Zero clears the recommender. A positive id must be a user of the company, in any
            // status.
            const qint64 r = intParam(p, QStringLiteral("recommender"));
            if (r > 0 && staffByUser(db, s.companyId, r).isEmpty()) {
                api::fail(res, 405, QStringLiteral("推荐人不存在！"));
                return;
            }
            info.insert(QStringLiteral("recommender"), r);
        }
        for (const char *k : {"gonghao", "level", "email", "remark"}) {
            const QString key = QString::fromLatin1(k);
            if (p.contains(key))
                info.insert(key, p.value(key).toString());
        }
        if (p.contains(QStringLiteral("pcstate")))
            info.insert(QStringLiteral("pcstatus"), boolParam(p.value(QStringLiteral("pcstate"))));
        if (p.contains(QStringLiteral("mobilestate")))
            info.insert(QStringLiteral("mobilestatus"), boolParam(p.value(QStringLiteral("mobilestate"))));
        if (p.contains(QStringLiteral("hidephone")))
            info.insert(QStringLiteral("hidephone"), boolParam(p.value(QStringLiteral("hidephone"))));
        // info is always written, so the SET list is never empty even when no field was sent.
        // staffId goes last in args to match the WHERE placeholder.
        sets << QStringLiteral("info = ?");
        args << compact(info) << staffId;
        db.exec(QStringLiteral("UPDATE staff SET %1 WHERE id = ?").arg(sets.join(QStringLiteral(", "))), args);
        // The name is read back after the update, so the log carries the new name when it changed.
        const QString name = db.value(QStringLiteral("SELECT name FROM staff WHERE id = ?"), {staffId}).toString();
        logEntry(db, s, kStaffOperation, QStringLiteral("修改了员工资料"), kStaffItem, staffId, name, QString());
        api::ok(res, QJsonValue::Null, QStringLiteral("保存成功！"));
    });

    // Replaces the person's whole set of linked departments with the comma-separated deptIds.
    api::getAndPost(ctx, "/omp/emp/selectdept", [&ctx](const httplib::Request &req, httplib::Response &res) {
        Session s;
        if (!api::requireSession(ctx, req, res, s))
            return;
        Db &db = *ctx.db;
        const QVariantMap p = api::params(req);
        const QVariantMap row =
            targetStaff(ctx, s, staffById(db, s.companyId, intParam(p, QStringLiteral("staffid"))), res);
        if (row.isEmpty())
            return;
        QList<int> ids;
        for (const QString &t :
             p.value(QStringLiteral("deptIds")).toString().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            bool ok = false;
            const int id = t.trimmed().toInt(&ok);
            // One unknown or malformed id rejects the request before anything is written. Repeated
            // ids are kept once, in the position of their first appearance.
            if (!ok || db.value(QStringLiteral("SELECT COUNT(*) FROM departments WHERE id = ? AND company_id = ?"),
                                {id, s.companyId})
                               .toInt() == 0) {
                api::fail(res, 405, QStringLiteral("所选部门不存在！"));
                return;
            }
            if (!ids.contains(id))
                ids << id;
        }
        if (ids.isEmpty()) {
            api::fail(res, 405, QStringLiteral("请至少选择一个部门"));
            return;
        }
        // Every chosen department must be within the caller's reach. This is stricter than the
        // single-overlap test that targetStaff applies to the person.
        bool all = false;
        const QList<int> reachable = reach(db, s, &all);
        for (int id : ids) {
            if (!all && !reachable.contains(id)) {
                api::fail(res, 405, QStringLiteral("您没有管理所选部门的权限！"));
                return;
            }
        }
        const qint64 staffId = row.value(QStringLiteral("id")).toLongLong();
        // Deleting first and then inserting replaces the set. When the old main department is not
        // among the new ids, the first id in request order becomes the main department.
        db.exec(QStringLiteral("DELETE FROM staff_depts WHERE staff_id = ?"), {staffId});
        for (int id : ids)
            db.exec(QStringLiteral("INSERT OR IGNORE INTO staff_depts VALUES(?,?)"), {staffId, id});
        // The main department stays one of the person's departments.
        if (!ids.contains(row.value(QStringLiteral("main_dept_id")).toInt()))
            db.exec(QStringLiteral("UPDATE staff SET main_dept_id = ? WHERE id = ?"), {ids.first(), staffId});
        logEntry(db, s, kStaffOperation, QStringLiteral("修改了员工所属部门"), kStaffItem, staffId,
                 row.value(QStringLiteral("name")).toString(), QString());
        api::ok(res);
    });

    // A new random password, answered once to the manager; only its hash is
    // kept and nothing about it is logged.
    api::getAndPost(ctx, "/workcenter/resetpassword", [&ctx](const httplib::Request &req, httplib::Response &res) {
        Session s;
        if (!api::requireSession(ctx, req, res, s))
            return;
        Db &db = *ctx.db;
        const QVariantMap p = api::params(req);
        const QVariantMap row =
            targetStaff(ctx, s, staffById(db, s.companyId, intParam(p, QStringLiteral("staffid"))), res);
        if (row.isEmpty())
            return;
        // The alphabet leaves out i, l, o, I, L, O, 0 and 1. Ten uniform draws from its 54
        // characters by the system generator make up the password.
        static const QString alphabet = QStringLiteral("abcdefghjkmnpqrstuvwxyzABCDEFGHJKMNPQRSTUVWXYZ23456789");
        QString password;
        QRandomGenerator *rng = QRandomGenerator::system();
        for (int i = 0; i < 10; ++i)
            password += alphabet.at(int(rng->bounded(alphabet.size())));
        const QString hash = api::hashPassword(password);
        // An empty hash stops the reset before the row changes, so the old password stays in
        // place.
        if (hash.isEmpty()) {
            api::fail(res, 500, QStringLiteral("密码重置失败，请稍后再试！"));
            return;
        }
        const qint64 staffId = row.value(QStringLiteral("id")).toLongLong();
        // salt is cleared at the same time as the new hash is stored.
        db.exec(QStringLiteral("UPDATE staff SET salt = '', password_hash = ? WHERE id = ?"), {hash, staffId});
        logEntry(db, s, kStaffOperation, QStringLiteral("重置了员工密码"), kStaffItem, staffId,
                 row.value(QStringLiteral("name")).toString(), QString());
        api::ok(res, password);
    });

    // Changes the main department of a person named by user id, and can hand their own listings to
    // another member.
    api::getAndPost(ctx, "/omp/emp/zhuan_bumen", [&ctx](const httplib::Request &req, httplib::Response &res) {
        Session s;
        if (!api::requireSession(ctx, req, res, s))
            return;
        Db &db = *ctx.db;
        const QVariantMap p = api::params(req);
        const QVariantMap row =
            targetStaff(ctx, s, staffByUser(db, s.companyId, intParam(p, QStringLiteral("userid"))), res);
        if (row.isEmpty())
            return;
        // The new department must exist in the caller's company and lie within the caller's reach.
        // Whether the caller may manage the person was already checked by targetStaff.
        const int newDept = int(intParam(p, QStringLiteral("newdeptid")));
        const QVariantMap dept = db.one(
            QStringLiteral("SELECT id, name FROM departments WHERE id = ? AND company_id = ?"), {newDept, s.companyId});
        if (dept.isEmpty()) {
            api::fail(res, 405, QStringLiteral("请选择员工要转入的主部门"));
            return;
        }
        if (!mayManageDepts(db, s, {newDept})) {
            api::fail(res, 405, QStringLiteral("您没有管理该部门的权限！"));
            return;
        }
        const qint64 staffId = row.value(QStringLiteral("id")).toLongLong();
        const qint64 from = row.value(QStringLiteral("yonghuid")).toLongLong();
        // housetouserid is optional. Zero, an absent value or the person's own id moves no
        // listings; any other id must name an active member other than the person.
        const qint64 to = intParam(p, QStringLiteral("housetouserid"));
        if (to > 0 && to != from && receiver(db, s.companyId, to, staffId).isEmpty()) {
            api::fail(res, 405, QStringLiteral("房源接收人不存在！"));
            return;
        }
        const int oldDept = row.value(QStringLiteral("main_dept_id")).toInt();
        int moved = 0;
        // Only the old main department's link is dropped, and other links stay. INSERT OR IGNORE
        // keeps a single row when newDept was already linked. Choosing the current main department
        // deletes its link and adds it again.
        db.transaction([&] {
            db.exec(QStringLiteral("DELETE FROM staff_depts WHERE staff_id = ? AND dept_id = ?"), {staffId, oldDept});
            db.exec(QStringLiteral("INSERT OR IGNORE INTO staff_depts VALUES(?,?)"), {staffId, newDept});
            db.exec(QStringLiteral("UPDATE staff SET main_dept_id = ? WHERE id = ?"), {newDept, staffId});
            if (to > 0 && to != from)
                moved = moveHouses(db, s.companyId, from, to);
            return true;
        });
        // The log names the new department and how many listings moved, 0 when none did.
        logEntry(db, s, kStaffOperation, QStringLiteral("调动了员工的主部门"), kStaffItem, staffId,
                 row.value(QStringLiteral("name")).toString(),
                 QStringLiteral("转入%1，%2套房源转交").arg(dept.value(QStringLiteral("name")).toString()).arg(moved));
        api::ok(res);
    });

    // Removes a staff member. After the checks, one transaction hands over owned listings,
    // collaboration listings and private clients, marks the record removed and ends its sessions.
    api::getAndPost(ctx, "/workcenter/newDelStaff", [&ctx](const httplib::Request &req, httplib::Response &res) {
        Session s;
        if (!api::requireSession(ctx, req, res, s))
            return;
        Db &db = *ctx.db;
        const QVariantMap p = api::params(req);
        const QVariantMap row = targetStaff(ctx, s, staffById(db, s.companyId, intParam(p, QStringLiteral("id"))), res);
        if (row.isEmpty())
            return;
        const qint64 staffId = row.value(QStringLiteral("id")).toLongLong();
        // Self-removal, removing an administrator and removing someone already removed are
        // refused. The administrator check applies even to callers who are administrators
        // themselves.
        if (staffId == s.staffId) {
            api::fail(res, 405, QStringLiteral("不能删除自己！"));
            return;
        }
        if (row.value(QStringLiteral("is_manager")).toInt() == 1) {
            api::fail(res, 405, QStringLiteral("不能删除公司管理员！"));
            return;
        }
        if (row.value(QStringLiteral("status")).toInt() == kStatusRemoved) {
            api::fail(res, 405, QStringLiteral("该员工已离职！"));
            return;
        }
        // Both listing receivers are required even when the person holds no listings, and they may
        // be the same member.
        const QVariantMap houseTo = receiver(db, s.companyId, intParam(p, QStringLiteral("housetoUserid")), staffId);
        if (houseTo.isEmpty()) {
            api::fail(res, 405, QStringLiteral("请选择删除该员工的房源处理给谁"));
            return;
        }
        const QVariantMap xiezuoTo = receiver(db, s.companyId, intParam(p, QStringLiteral("xiezuoUserid")), staffId);
        if (xiezuoTo.isEmpty()) {
            api::fail(res, 405, QStringLiteral("请选择删除该员工的房源团队协作处理给谁"));
            return;
        }
        // Clients go to a person whenever clienttoUserid is present, whatever clientfenpeitype
        // says. Otherwise clientfenpeitype must be 0 for the store's public pool or 1 for the
        // company's; a missing value falls back to -1 and is refused.
        const bool toPerson = p.contains(QStringLiteral("clienttoUserid"));
        const int kind = toPerson ? 2 : int(intParam(p, QStringLiteral("clientfenpeitype"), -1));
        QVariantMap clientTo;
        if (toPerson) {
            clientTo = receiver(db, s.companyId, intParam(p, QStringLiteral("clienttoUserid")), staffId);
            if (clientTo.isEmpty()) {
                api::fail(res, 405, QStringLiteral("请选择删除该员工的客源处理给谁"));
                return;
            }
        } else if (kind != 0 && kind != 1) {
            api::fail(res, 405, QStringLiteral("请选择客源处理方式"));
            return;
        }
        const qint64 from = row.value(QStringLiteral("yonghuid")).toLongLong();
        const qint64 xiezuoUser = xiezuoTo.value(QStringLiteral("yonghuid")).toLongLong();
        int houses = 0, xiezuo = 0, cleared = 0, clients = 0;
        db.transaction([&] {
            houses = moveHouses(db, s.companyId, from, houseTo.value(QStringLiteral("yonghuid")).toLongLong());
            // Collaboration listings go over up to the receiver's limit; the
            // rest lose their maintainer.
            const int held = db.value(QStringLiteral("SELECT COUNT(*) FROM staff_houses WHERE company_id = ? AND "
                                                     "xiezuo_yonghuid = ?"),
                                      {s.companyId, xiezuoUser})
                                 .toInt();
            // room is how many more collaboration listings the receiver may take. A receiver
            // already holding 190 has room for 10, so of 15 listings from the leaver the first 10
            // by house_id go over and 5 get maintainer 0, counted in cleared.
            const int room = qMax(0, kXieZuoMax - held);
            for (const QVariantMap &h : db.query(
                     QStringLiteral("SELECT house_id FROM staff_houses WHERE company_id = ? AND xiezuo_yonghuid = ? "
                                    "ORDER BY house_id"),
                     {s.companyId, from})) {
                const bool fits = xiezuo < room;
                db.exec(QStringLiteral("UPDATE staff_houses SET xiezuo_yonghuid = ? WHERE house_id = ?"),
                        {fits ? xiezuoUser : 0, h.value(QStringLiteral("house_id"))});
                fits ? ++xiezuo : ++cleared;
            }
            // The count is taken before the update, because afterwards no scope-0 row names the
            // leaver any more.
            clients = db.value(QStringLiteral(
                                   "SELECT COUNT(*) FROM staff_clients WHERE company_id = ? AND owner_yonghuid = ? "
                                   "AND scope = 0"),
                               {s.companyId, from})
                          .toInt();
            // Pooled clients lose their owner and take the leaver's main department as dept_id, so
            // store-pool clients stay with that store.
            if (kind == 2)
                db.exec(QStringLiteral("UPDATE staff_clients SET owner_yonghuid = ? WHERE company_id = ? AND "
                                       "owner_yonghuid = ? AND scope = 0"),
                        {clientTo.value(QStringLiteral("yonghuid")), s.companyId, from});
            else
                db.exec(QStringLiteral("UPDATE staff_clients SET owner_yonghuid = 0, scope = ?, dept_id = ? WHERE "
                                       "company_id = ? AND owner_yonghuid = ? AND scope = 0"),
                        {kind == 0 ? int(StorePublic) : int(CompanyPublic), row.value(QStringLiteral("main_dept_id")),
                         s.companyId, from});
            // The account is closed: no login, no session, out of the tree.
            db.exec(QStringLiteral("UPDATE staff SET status = ? WHERE id = ?"), {kStatusRemoved, staffId});
            db.exec(QStringLiteral("DELETE FROM sessions WHERE staff_id = ?"), {staffId});
            // main_dept_id is left untouched, so the removed record still names its last main
            // department.
            db.exec(QStringLiteral("DELETE FROM staff_depts WHERE staff_id = ?"), {staffId});
            return true;
        });
        // The log text and the reply report the counts gathered inside the transaction.
        const QString clientText =
            kind == 2
                ? QStringLiteral("%1位客源转给%2").arg(clients).arg(clientTo.value(QStringLiteral("name")).toString())
                : QStringLiteral("%1位客源转为%2")
                      .arg(clients)
                      .arg(kind == 0 ? QStringLiteral("门店公客") : QStringLiteral("公司公客"));
        QString describe = QStringLiteral("%1套房源转给%2，%3套协作房源转给%4")
                               .arg(houses)
                               .arg(houseTo.value(QStringLiteral("name")).toString())
                               .arg(xiezuo)
                               .arg(xiezuoTo.value(QStringLiteral("name")).toString());
        // The cleared count is mentioned only when some collaboration listings went over the
        // receiver's limit.
        if (cleared > 0)
            describe += QStringLiteral("（%1套超出上限，维护人已清空）").arg(cleared);
        describe += QStringLiteral("，") + clientText;
        logEntry(db, s, kStaffOperation, QStringLiteral("办理了员工离职"), kStaffItem, staffId,
                 row.value(QStringLiteral("name")).toString(), describe);
        api::ok(res, QJsonObject{{QStringLiteral("houses"), houses},
                                 {QStringLiteral("xiezuo"), xiezuo},
                                 {QStringLiteral("xiezuocleared"), cleared},
                                 {QStringLiteral("clients"), clients}});
    });

    api::getAndPost(ctx, "/omp/dept/dept_detail", [&ctx](const httplib::Request &req, httplib::Response &res) {
        Session s;
        if (!api::requireSession(ctx, req, res, s))
            return;
        const QVariantMap p = api::params(req);
        // Needs only a session; the lookup is limited to the caller's company, and no reach check
        // is made for viewing.
        const QVariantMap d = ctx.db->one(QStringLiteral("SELECT * FROM departments WHERE id = ? AND company_id = ?"),
                                          {intParam(p, QStringLiteral("deptId")), s.companyId});
        if (d.isEmpty()) {
            api::fail(res, 404, QStringLiteral("该部门不存在！"));
            return;
        }
        api::ok(res, deptDetailOf(*ctx.db, d));
    });

    // A department is deleted only when it lies within the caller's reach and has no child
    // departments and no staff member who is not removed.
    api::getAndPost(ctx, "/omp/dept/delete", [&ctx](const httplib::Request &req, httplib::Response &res) {
        Session s;
        if (!api::requireSession(ctx, req, res, s))
            return;
        Db &db = *ctx.db;
        const QVariantMap p = api::params(req);
        const QVariantMap d = db.one(QStringLiteral("SELECT * FROM departments WHERE id = ? AND company_id = ?"),
                                     {intParam(p, QStringLiteral("deptId")), s.companyId});
        if (d.isEmpty()) {
            api::fail(res, 404, QStringLiteral("该部门不存在！"));
            return;
        }
        const int id = d.value(QStringLiteral("id")).toInt();
        if (!mayManageDepts(db, s, {id})) {
            api::fail(res, 405, QStringLiteral("您没有管理该部门的权限！"));
            return;
        }
        if (db.value(QStringLiteral("SELECT COUNT(*) FROM departments WHERE parent_id = ? AND company_id = ?"),
                     {id, s.companyId})
                .toInt() > 0) {
            api::fail(res, 405, QStringLiteral("该部门下还有子部门，请先删除或移走子部门！"));
            return;
        }
        // Members linked through staff_depts and members having it as their main department are
        // added together. A person counted in both still only matters for the total being above
        // zero. Removed staff are left out of both counts.
        const int members =
            db.value(QStringLiteral("SELECT COUNT(*) FROM staff_depts sd JOIN staff st ON st.id = "
                                    "sd.staff_id WHERE sd.dept_id = ? AND st.status <> ?"),
                     {id, kStatusRemoved})
                .toInt() +
            db.value(QStringLiteral("SELECT COUNT(*) FROM staff WHERE main_dept_id = ? AND status <> ?"),
                     {id, kStatusRemoved})
                .toInt();
        if (members > 0) {
            api::fail(res, 405, QStringLiteral("该部门下还有员工，请先将员工移出该部门！"));
            return;
        }
        db.exec(QStringLiteral("DELETE FROM departments WHERE id = ?"), {id});
        // The log uses the name from the row read before the delete.
        logEntry(db, s, kDeptOperation, QStringLiteral("删除了部门"), kDeptItem, id,
                 d.value(QStringLiteral("name")).toString(), QString());
        api::ok(res);
    });
}

} // namespace

KV_SERVER_SEED(50, seed)
KV_SERVER_ROUTES(routes)
