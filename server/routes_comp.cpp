// Computer binding: the company's switch that limits logins to bound
// computers, the recorded computers of each department's staff, and
// binding, unbinding, deleting and annotating them. Changes need the
// manager or function 3 ("管理员工电脑") over the computer's user.
#include "DemoData.h"
#include "ServerCore.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>

#include <httplib.h>

namespace {

// The item id looked up inside app 1 of a job's permission set, and the value searched for in the
// comma-separated rights list.
constexpr int kComputerRight = 3;
// Rows per page in the computer list; it is also the step used for the offset.
constexpr int kPageSize = 20;
// Maximum remark length, counted in QString units, which means UTF-16 code units.
constexpr int kMaxRemark = 500;

// Whose computers the caller may manage.
struct ComputerRange
{
    // held: the caller has the right at all. whole: every computer of the company is reachable.
    // self: only the caller's own computers. depts: departments whose members' computers are
    // reachable.
    bool held = false;
    bool whole = false;
    bool self = false;
    QSet<int> depts;
};

// Accepts a JSON bool, any non-zero number, or the text "1" or "true" in any letter case; anything
// else counts as false, including null and "yes".
bool isTrue(const QJsonValue &v)
{
    if (v.isBool())
        return v.toBool();
    if (v.isDouble())
        return v.toDouble() != 0;
    const QString t = v.toString().trimmed();
    return t == QLatin1String("1") || t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// Returns the department together with every department below it. The starting id is always in the
// result, even when no such department exists. Children are limited to the given company, and
// UNION removes repeats, so a loop in parent_id still ends.
QSet<int> subtree(Db &db, qint64 company, int dept)
{
    QSet<int> out;
    for (const QVariantMap &r :
         db.query(QStringLiteral("WITH RECURSIVE t(id) AS (SELECT ? UNION SELECT d.id FROM departments d JOIN t ON "
                                 "d.parent_id = t.id WHERE d.company_id = ?) SELECT id FROM t"),
                  {dept, company}))
        out.insert(r.value(QStringLiteral("id")).toInt());
    return out;
}

// Every department the staff member is linked to, so one person can belong to several.
QSet<int> ownDepts(Db &db, qint64 staffId)
{
    QSet<int> out;
    for (const QVariantMap &r :
         db.query(QStringLiteral("SELECT dept_id FROM staff_depts WHERE staff_id = ?"), {staffId}))
        out.insert(r.value(QStringLiteral("dept_id")).toInt());
    return out;
}

// The job's item 3: from its full permission set when it has one, else
// from the short list of rights (store managers reach their own store and
// what lies below it, as the cached set says).
ComputerRange computerRange(Db &db, const Session &s)
{
    // Managers hold the right with no limit on whose computers they reach.
    ComputerRange r;
    if (s.isManager) {
        r.held = r.whole = true;
        return r;
    }
    // The job must belong to the staff member's own company; without a matching job, nothing is
    // held.
    const QVariantMap job =
        db.one(QStringLiteral("SELECT j.id, j.rights, j.auth FROM staff s JOIN jobs j ON j.id = s.job_id "
                              "WHERE s.id = ? AND j.company_id = s.company_id"),
               {s.staffId});
    if (job.isEmpty())
        return r;
    int range = 0;
    QString bumens;
    // Invalid JSON or a non-array value gives an empty set, which falls back to the rights list.
    const QJsonArray set = QJsonDocument::fromJson(job.value(QStringLiteral("auth")).toString().toUtf8()).array();
    if (!set.isEmpty()) {
        for (const QJsonValue &app : set) {
            // Only the app whose id is 1 is searched for the item.
            if (app.toObject().value(QStringLiteral("id")).toInt() != 1)
                continue;
            for (const QJsonValue &item : app.toObject().value(QStringLiteral("content")).toArray()) {
                const QJsonObject o = item.toObject();
                if (o.value(QStringLiteral("id")).toInt() != kComputerRight)
                    continue;
                // An item without "selected" counts as held. If the item appears more than once,
                // the last one wins.
                r.held = !o.contains(QStringLiteral("selected")) || isTrue(o.value(QStringLiteral("selected")));
                // Going through QVariant lets the range arrive either as a number or as numeric
                // text.
                range = o.value(QStringLiteral("range")).toVariant().toInt();
                bumens = o.value(QStringLiteral("bumens")).toString();
            }
        }
    } else {
        // Rights such as "1, 3,5" are split on commas and trimmed, so " 3" still counts.
        for (const QString &part :
             job.value(QStringLiteral("rights")).toString().split(QLatin1Char(','), Qt::SkipEmptyParts))
            r.held = r.held || part.trimmed().toInt() == kComputerRight;
        // Without a permission set, job id 3 gets range 4 (own departments and below). Every other
        // job gets 0, which falls to the default and reaches the whole company.
        range = job.value(QStringLiteral("id")).toInt() == 3 ? 4 : 0;
    }
    if (!r.held)
        return r;
    // 1 and 6 give the caller's own departments, 2 gives only his own computers, and 3 and 4 add
    // everything below his departments. 5 takes the listed departments, and any other value, 0
    // included, reaches the whole company.
    switch (range) {
    case 1:
    case 6:
        r.depts = ownDepts(db, s.staffId);
        break;
    case 2:
        r.self = true;
        break;
    case 3:
    case 4:
        for (int d : ownDepts(db, s.staffId))
            r.depts.unite(subtree(db, s.companyId, d));
        break;
    case 5:
        // bumens is JSON text nested inside the item and is parsed again here; text that does not
        // parse adds no departments. Each entry adds one department, or its whole subtree when
        // with_down is true.
        for (const QJsonValue &v : QJsonDocument::fromJson(bumens.toUtf8()).array()) {
            const QJsonObject o = v.toObject();
            const int id = o.value(QStringLiteral("dept_id")).toVariant().toInt();
            if (isTrue(o.value(QStringLiteral("with_down"))))
                r.depts.unite(subtree(db, s.companyId, id));
            else
                r.depts.insert(id);
        }
        break;
    default:
        r.whole = true;
        break;
    }
    return r;
}

// A computer is reachable when its owner is in any department of the range. With an empty
// department set, only whole or self can make it true.
bool reaches(Db &db, const ComputerRange &r, const Session &s, const QVariantMap &computer)
{
    if (r.whole)
        return true;
    const qint64 user = computer.value(QStringLiteral("staff_id")).toLongLong();
    if (r.self)
        return user == s.staffId;
    for (int d : ownDepts(db, user)) {
        if (r.depts.contains(d))
            return true;
    }
    return false;
}

QString blankless(QString s)
{
    s.remove(QRegularExpression(QStringLiteral("\\s")));
    return s;
}

QString containsPattern(QString text)
{
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    text.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + text + QLatin1Char('%');
}

// On a failed parse, *out keeps the caller's default. Zero and negative numbers are accepted, so
// callers check the range themselves.
bool wholeParam(const QVariantMap &p, const QString &key, qint64 *out)
{
    bool ok = false;
    const qint64 v = p.value(key).toString().trimmed().toLongLong(&ok);
    if (ok)
        *out = v;
    return ok;
}

// A non-zero status reads as bound whatever applying holds; otherwise a pending application reads
// as applying, and anything else as unbound.
QString statusName(const QVariantMap &row)
{
    if (row.value(QStringLiteral("status")).toInt() != 0)
        return QStringLiteral("已绑定");
    return row.value(QStringLiteral("applying")).toInt() != 0 ? QStringLiteral("申请中") : QStringLiteral("未绑定");
}

// The caller's session and a computer record of his company that he may
// manage; replies and returns false otherwise.
bool reachableComputer(ServerContext &ctx, const httplib::Request &req, httplib::Response &res, Session &s,
                       QVariantMap *computer)
{
    // Checks run in order: session, then the id (401), then a record in the caller's company, then
    // the caller's range (both 405). On success, *computer holds the full row.
    if (!api::requireSession(ctx, req, res, s))
        return false;
    qint64 id = 0;
    if (!wholeParam(api::params(req), QStringLiteral("id"), &id) || id <= 0) {
        api::fail(res, 401, QStringLiteral("参数错误：id"));
        return false;
    }
    *computer = ctx.db->one(QStringLiteral("SELECT * FROM pc_auth WHERE id = ? AND company_id = ?"), {id, s.companyId});
    if (computer->isEmpty()) {
        api::fail(res, 405, QStringLiteral("该电脑记录不存在！"));
        return false;
    }
    const ComputerRange range = computerRange(*ctx.db, s);
    if (!range.held || !reaches(*ctx.db, range, s, *computer)) {
        api::fail(res, 405, QStringLiteral("您没有管理该员工电脑的权限！"));
        return false;
    }
    return true;
}

bool switchOn(Db &db, qint64 company)
{
    // The switch is on only when the stored value converts to a non-zero number.
    return db.value(QStringLiteral("SELECT auth FROM pc_auth_switch WHERE company_id = ?"), {company}).toInt() != 0;
}

} // namespace

static void routes(ServerContext &ctx)
{
    // Reports the company's switch and whether the caller holds the computer right at all.
    api::getAndPost(ctx, "/workcenter/authmenulist", [&ctx](const httplib::Request &req, httplib::Response &res) {
        Session s;
        if (!api::requireSession(ctx, req, res, s))
            return;
        const ComputerRange range = computerRange(*ctx.db, s);
        api::ok(res, QJsonObject{{QStringLiteral("auth"), switchOn(*ctx.db, s.companyId)},
                                 {QStringLiteral("manage"), range.held}});
    });

    api::getAndPost(ctx, "/workcenter/setauth", [&ctx](const httplib::Request &req, httplib::Response &res) {
        Session s;
        if (!api::requireSession(ctx, req, res, s))
            return;
        // Any holder of the right may flip the company-wide switch, whatever the range of that
        // right.
        if (!computerRange(*ctx.db, s).held) {
            api::fail(res, 405, QStringLiteral("您没有管理员工电脑的权限！"));
            return;
        }
        qint64 status = -1;
        // status must parse and be exactly 0 or 1; "2" or "on" get a 401.
        if (!wholeParam(api::params(req), QStringLiteral("status"), &status) || (status != 0 && status != 1)) {
            api::fail(res, 401, QStringLiteral("参数错误：status"));
            return;
        }
        // Upserts the company's single switch row, keyed by company_id.
        ctx.db->exec(QStringLiteral("INSERT INTO pc_auth_switch(company_id, auth) VALUES(?, ?) "
                                    "ON CONFLICT(company_id) DO UPDATE SET auth = excluded.auth"),
                     {s.companyId, status});
        api::ok(res, QJsonObject{{QStringLiteral("auth"), status == 1}}, QStringLiteral("设置成功！"));
    });

    api::getAndPost(ctx, "/omp/base/pcauthposts", [&ctx](const httplib::Request &req, httplib::Response &res) {
        Session s;
        if (!api::requireSession(ctx, req, res, s))
            return;
        Db &db = *ctx.db;
        if (!computerRange(db, s).held) {
            api::fail(res, 405, QStringLiteral("您没有管理员工电脑的权限！"));
            return;
        }
        const QVariantMap p = api::params(req);
        // -1 means no department filter and page 1 is the default; both stay unchanged when their
        // parameter is missing or malformed.
        qint64 dept = -1, page = 1;
        wholeParam(p, QStringLiteral("deptid"), &dept);
        wholeParam(p, QStringLiteral("pageindex"), &page);
        // Keeps the page between 1 and 1000000, so 0 or a negative page reads page 1.
        page = qBound<qint64>(1, page, 1000000);
        const QString name = blankless(p.value(QStringLiteral("name")).toString()).left(50);

        QString where = QStringLiteral("WHERE p.company_id = ?");
        QVariantList args{s.companyId};
        if (dept != -1) {
            // The department's staff, and the staff of every department below it.
            const QSet<int> ids = subtree(db, s.companyId, int(qBound<qint64>(INT_MIN, dept, INT_MAX)));
            QStringList marks;
            for (int id : ids) {
                marks << QStringLiteral("?");
                // One placeholder per department id, bound in the same order as the marks.
                args << id;
            }
            where += QStringLiteral(" AND p.staff_id IN (SELECT sd.staff_id FROM staff_depts sd JOIN departments d ON "
                                    "d.id = sd.dept_id WHERE d.company_id = p.company_id AND sd.dept_id IN (%1))")
                         .arg(marks.join(QLatin1Char(',')));
        }
        // The name filter matches either the owner's name or the last user's name.
        if (!name.isEmpty()) {
            where += QStringLiteral(" AND (u.name LIKE ? ESCAPE '\\' OR l.name LIKE ? ESCAPE '\\')");
            args << containsPattern(name) << containsPattern(name);
        }
        // LIMIT and OFFSET are bound last to match their placeholders at the end of the query;
        // page 3 gives offset 40.
        args << kPageSize << (page - 1) * kPageSize;
        // Pending applications sort first. The inner join drops computers whose owner row is
        // missing, while the LEFT JOIN keeps computers never logged in, leaving lastname empty.
        const QList<QVariantMap> rows = db.query(
            QStringLiteral(
                "SELECT p.*, u.name AS username, l.name AS lastname, "
                "(SELECT name FROM departments WHERE id = u.main_dept_id) AS deptname "
                "FROM pc_auth p JOIN staff u ON u.id = p.staff_id LEFT JOIN staff l ON l.id = p.last_staff_id ") +
                where + QStringLiteral(" ORDER BY p.applying DESC, p.id LIMIT ? OFFSET ?"),
            args);
        QJsonArray out;
        for (const QVariantMap &r : rows) {
            QJsonArray depts;
            // Runs one department query per listed computer.
            for (int d : ownDepts(db, r.value(QStringLiteral("staff_id")).toLongLong()))
                depts.append(d);
            out.append(QJsonObject{{QStringLiteral("id"), r.value(QStringLiteral("id")).toLongLong()},
                                   {QStringLiteral("mac"), r.value(QStringLiteral("mac")).toString()},
                                   {QStringLiteral("status"), r.value(QStringLiteral("status")).toInt()},
                                   {QStringLiteral("statusname"), statusName(r)},
                                   {QStringLiteral("username"), r.value(QStringLiteral("username")).toString()},
                                   {QStringLiteral("deptname"), r.value(QStringLiteral("deptname")).toString()},
                                   {QStringLiteral("lastname"), r.value(QStringLiteral("lastname")).toString()},
                                   {QStringLiteral("lasttime"), r.value(QStringLiteral("lasttime")).toString()},
                                   {QStringLiteral("remark"), r.value(QStringLiteral("remark")).toString()},
                                   {QStringLiteral("userdeptids"), depts}});
        }
        api::ok(res, out);
    });

    api::getAndPost(ctx, "/workcenter/authbind", [&ctx](const httplib::Request &req, httplib::Response &res) {
        Session s;
        QVariantMap computer;
        if (!reachableComputer(ctx, req, res, s, &computer))
            return;
        qint64 status = -1;
        // The same 0 or 1 rule as the switch applies. Either value clears applying, so a pending
        // request is settled by binding or unbinding.
        if (!wholeParam(api::params(req), QStringLiteral("status"), &status) || (status != 0 && status != 1)) {
            api::fail(res, 401, QStringLiteral("参数错误：status"));
            return;
        }
        // The company filter is repeated on the write, besides the check already done by
        // reachableComputer.
        ctx.db->exec(QStringLiteral("UPDATE pc_auth SET status = ?, applying = 0 WHERE id = ? AND company_id = ?"),
                     {status, computer.value(QStringLiteral("id")), s.companyId});
        api::ok(res, QJsonValue::Null, status == 1 ? QStringLiteral("绑定成功！") : QStringLiteral("解绑成功！"));
    });

    api::getAndPost(ctx, "/workcenter/authdelete", [&ctx](const httplib::Request &req, httplib::Response &res) {
        Session s;
        QVariantMap computer;
        if (!reachableComputer(ctx, req, res, s, &computer))
            return;
        ctx.db->exec(QStringLiteral("DELETE FROM pc_auth WHERE id = ? AND company_id = ?"),
                     {computer.value(QStringLiteral("id")), s.companyId});
        api::ok(res, QJsonValue::Null, QStringLiteral("删除成功！"));
    });

    api::getAndPost(ctx, "/workcenter/UpdateRemark", [&ctx](const httplib::Request &req, httplib::Response &res) {
        Session s;
        QVariantMap computer;
        if (!reachableComputer(ctx, req, res, s, &computer))
            return;
        // The remark is stored as sent, without trimming; an empty value clears it.
        const QString remark = api::params(req).value(QStringLiteral("remark")).toString();
        if (remark.size() > kMaxRemark) {
            api::fail(res, 405, QStringLiteral("备注不能超过%1个字！").arg(kMaxRemark));
            return;
        }
        ctx.db->exec(QStringLiteral("UPDATE pc_auth SET remark = ? WHERE id = ? AND company_id = ?"),
                     {remark, computer.value(QStringLiteral("id")), s.companyId});
        api::ok(res, QJsonValue::Null, QStringLiteral("修改成功！"));
    });
}
KV_SERVER_ROUTES(routes)

// A few hundred recorded computers across the departments: most bound, some
// applying, some unbound, some never logged in.
static void seed(ServerContext &ctx, bool fresh)
{
    Db &db = *ctx.db;
    // Tables and the index are created on every start, before the fresh check, so the routes find
    // them in an older database too.
    db.script(QStringLiteral(R"SQL(
CREATE TABLE IF NOT EXISTS pc_auth(
  id INTEGER PRIMARY KEY, company_id INTEGER, staff_id INTEGER, mac TEXT, status INTEGER DEFAULT 0,
  applying INTEGER DEFAULT 1, last_staff_id INTEGER DEFAULT 0, lasttime TEXT DEFAULT '', remark TEXT DEFAULT '',
  created TEXT);
CREATE INDEX IF NOT EXISTS idx_pc_auth_company ON pc_auth(company_id, staff_id);
CREATE TABLE IF NOT EXISTS pc_auth_switch(company_id INTEGER PRIMARY KEY, auth INTEGER DEFAULT 0);
)SQL"));
    if (!fresh)
        return;
    DemoRandom rnd(20261215);
    // The demo company starts with the switch on.
    db.exec(QStringLiteral("INSERT OR IGNORE INTO pc_auth_switch(company_id, auth) VALUES(?, 1)"), {demo::CompanyId});
    // Only staff with status 0 get computers.
    const QList<QVariantMap> staff = db.query(
        QStringLiteral("SELECT id FROM staff WHERE company_id = ? AND status = 0 ORDER BY id"), {demo::CompanyId});
    // The trailing '|' yields an empty last entry, so some computers get no remark.
    const QStringList remarks = QString::fromUtf8("前台电脑|店长办公室|财务专用|会议室|新员工临时使用|家里电脑|笔记本|")
                                    .split(QLatin1Char('|'));
    // ids are pre-incremented on insert, so the first record gets 7001.
    int id = 7000;
    for (const QVariantMap &st : staff) {
        const int staffId = st.value(QStringLiteral("id")).toInt();
        // Staff whose id is a multiple of 7 get two computers.
        const int computers = staffId % 7 == 0 ? 2 : 1;
        for (int c = 0; c < computers; ++c) {
            QString mac;
            // Six random bytes as uppercase two-digit hex joined by '-', in the form
            // "0A-1B-2C-3D-4E-5F".
            for (int i = 0; i < 6; ++i)
                mac += QStringLiteral("%1").arg(rnd.range(0, 255), 2, 16, QLatin1Char('0')).toUpper() +
                       (i < 5 ? QStringLiteral("-") : QString());
            // Kinds below 6 are bound, 6 to 8 are unbound and applying, and any other kind is
            // unbound with no application.
            const int kind = rnd.range(0, 9);
            const int status = kind < 6 ? 1 : 0;
            const int applying = kind >= 6 && kind < 9 ? 1 : 0;
            // A computer never logged in gets last_staff_id 0 and an empty lasttime.
            const bool neverLogged = rnd.range(0, 11) == 0;
            // Every part of the timestamp is zero-padded to two digits.
            const QString lasttime = neverLogged ? QString()
                                                 : QStringLiteral("2026-%1-%2 %3:%4:00")
                                                       .arg(rnd.range(9, 12), 2, 10, QLatin1Char('0'))
                                                       .arg(rnd.range(1, 28), 2, 10, QLatin1Char('0'))
                                                       .arg(rnd.range(8, 20), 2, 10, QLatin1Char('0'))
                                                       .arg(rnd.range(0, 59), 2, 10, QLatin1Char('0'));
            db.exec(
                QStringLiteral("INSERT INTO pc_auth(id, company_id, staff_id, mac, status, applying, last_staff_id, "
                               "lasttime, remark, created) VALUES(?,?,?,?,?,?,?,?,?,?)"),
                {++id, demo::CompanyId, staffId, mac, status, applying, neverLogged ? 0 : staffId, lasttime,
                 remarks.at(rnd.range(0, remarks.size() - 1)), QStringLiteral("2026-06-01 09:00:00")});
        }
    }
}
KV_SERVER_SEED(55, seed)
