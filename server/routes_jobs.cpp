// Jobs and their permission sets: adding, renaming, deleting a job and
// reading or saving the whole set of every application for one job.
#include "DemoData.h"
#include "ServerCore.h"

#include <QJsonDocument>
#include <QRegularExpression>

#include <httplib.h>

namespace {

// Serves the job pages of a company: adding, renaming and deleting jobs, and reading or saving a
// job's permission set. A set is a JSON array of applications, each with id, title and a content
// array of items; it is stored as compact text in the jobs "auth" column. The "rights" column
// beside it holds only the selected item ids of application 1. seedJobs adds the description
// columns and fills the demo jobs. Every route first passes requireManager. The add, edit and
// delete routes hold the database mutex for their whole run, so a name check and the write that
// follows it see the same rows.
const int kNameMax = 20;
const int kDescribeMax = 100;
// Limit in QChars on the permission set text accepted by validSet; it matches the body limit set
// on the two form routes.
const int kContentMax = 512 * 1024;

QString administratorName()
{
    return QStringLiteral("管理员");
}

// The applications of the client and the items of their pages. Item keys of
// the other applications are theirs; the demo pages read "name" and "selected".
struct AppItem
{
    int id;
    const char *name;
};
struct App
{
    int id;
    const char *title;
    QList<AppItem> items;
};

// Fixed catalogue that every generated set is built from. Application 1 always comes first, and
// seedJobs relies on that by editing set.at(0). Item ids are not always the application id times
// 100 plus an index: application 1 uses 1 to 175, and application 8 uses 133 to 135.
const QList<App> &applications()
{
    static const QList<App> apps = {
        {1,
         "管理中心",
         {{1, "管理员工账号"},
          {3, "管理员工电脑"},
          {5, "充值、续费管理"},
          {137, "允许自行退出公司"},
          {143, "禁止员工修改姓名和头像"},
          {170, "查看日志"},
          {175, "管理公司商学院视频"}}},
        {2,
         "房源本",
         {{201, "新增房源"}, {202, "编辑房源"}, {203, "删除房源"}, {204, "查看业主电话"}, {205, "导出房源"}}},
        {3, "客户本", {{301, "新增客户"}, {302, "编辑客户"}, {303, "删除客户"}, {304, "查看客户电话"}}},
        {4, "楼盘字典", {{401, "新增楼盘"}, {402, "编辑楼盘"}, {403, "删除楼盘"}}},
        {5, "合同管理", {{501, "新建合同"}, {502, "审核合同"}, {503, "作废合同"}, {504, "查看佣金"}}},
        {6, "云端共享", {{601, "发布共享房源"}, {602, "查看共享房源"}}},
        {7, "同城合作", {{701, "发布同城房源"}, {702, "查看同城房源"}}},
        {8, "学区找房", {{133, "学区找房-添加"}, {134, "学区找房-编辑"}, {135, "学区找房-删除"}}},
        {9, "电子签约", {{901, "发起签约"}, {902, "撤回签约"}}},
    };
    return apps;
}

// Names of every job of the company in list order (sort, then id). fullSet uses them to fill the
// "sons" list.
QStringList jobNames(Db &db, qint64 companyId)
{
    QStringList names;
    for (const QVariantMap &j :
         db.query(QStringLiteral("SELECT name FROM jobs WHERE company_id = ? ORDER BY sort, id"), {companyId}))
        names << j.value(QStringLiteral("name")).toString();
    return names;
}

// A job's whole set built from the short list of granted item ids; item 1
// may give every job but the top one.
QJsonArray fullSet(const QList<int> &granted, int range, const QStringList &names)
{
    // An item is selected when its own id is granted. For any application except 1, it is also
    // selected when the id app.id*100 is granted. For example, 200 selects all five items of
    // application 2, while 100 selects nothing, because application 1 has no whole-application
    // grant.
    QJsonArray set;
    for (const App &app : applications()) {
        QJsonArray items;
        for (const AppItem &it : app.items) {
            const bool selected = granted.contains(it.id) || (app.id != 1 && granted.contains(app.id * 100));
            QJsonObject item{{QStringLiteral("id"), it.id},
                             {QStringLiteral("name"), QString::fromUtf8(it.name)},
                             {QStringLiteral("selected"), selected}};
            // Only items 1, 3 and 170 of application 1 carry a range and a "bumens" field.
            // "bumens" is JSON text inside a string, starting as "[]".
            if (app.id == 1 && (it.id == 1 || it.id == 3 || it.id == 170)) {
                item.insert(QStringLiteral("range"), range);
                item.insert(QStringLiteral("bumens"), QStringLiteral("[]"));
            }
            // Item 1 is the only one with "sons". When it is selected, "sons" is every job name
            // except the top one, joined by commas; when it is not, "sons" is an empty string.
            if (app.id == 1 && it.id == 1) {
                QStringList sons;
                if (selected) {
                    for (const QString &n : names) {
                        if (n != QStringLiteral("总经理"))
                            sons << n;
                    }
                }
                item.insert(QStringLiteral("sons"), sons.join(QLatin1Char(',')));
            }
            items.append(item);
        }
        set.append(QJsonObject{{QStringLiteral("id"), app.id},
                               {QStringLiteral("title"), QString::fromUtf8(app.title)},
                               {QStringLiteral("content"), items}});
    }
    return set;
}

QString compact(const QJsonArray &a)
{
    return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
}

// The short list of rights kept beside the set: selected items of the
// manager center's own application.
QString rightsOf(const QJsonArray &set)
{
    // Only application 1 is read. With item 1, 5 and 170 selected there, the result is "1,5,170".
    // Whole-application grants such as 300 never reach "rights".
    QStringList ids;
    for (const QJsonValue &app : set) {
        if (app.toObject().value(QStringLiteral("id")).toInt() != 1)
            continue;
        for (const QJsonValue &item : app.toObject().value(QStringLiteral("content")).toArray()) {
            if (item.toObject().value(QStringLiteral("selected")).toBool())
                ids << QString::number(item.toObject().value(QStringLiteral("id")).toInt());
        }
    }
    return ids.join(QLatin1Char(','));
}

bool hasColumn(Db &db, const QString &table, const QString &column)
{
    for (const QVariantMap &c : db.query(QStringLiteral("PRAGMA table_info(%1)").arg(table))) {
        if (c.value(QStringLiteral("name")).toString() == column)
            return true;
    }
    return false;
}

void seedJobs(ServerContext &ctx, bool fresh)
{
    // The two ALTERs run on every start, fresh or not. Each one is guarded by hasColumn, so a
    // database that already has the column is left alone.
    Db &db = *ctx.db;
    // The job list carries the description twice: "contents" for the list
    // row, "describe" for the edit form.
    if (!hasColumn(db, QStringLiteral("jobs"), QStringLiteral("describe")))
        db.exec(QStringLiteral("ALTER TABLE jobs ADD COLUMN \"describe\" TEXT DEFAULT ''"));
    if (!hasColumn(db, QStringLiteral("jobs"), QStringLiteral("contents")))
        db.exec(QStringLiteral("ALTER TABLE jobs ADD COLUMN contents TEXT DEFAULT ''"));
    // Demo contents are written only on a fresh database, so existing edits are never overwritten.
    if (!fresh)
        return;
    struct Demo
    {
        int id;
        const char *describe;
        QList<int> granted;
        int range;
    };
    // Each entry updates an existing job row by id. If the rows 1 to 6 are missing for the demo
    // company, the UPDATE changes nothing.
    const Demo demos[] = {
        {1,
         "公司经营全面负责，拥有全部管理权限",
         {1, 3, 5, 137, 170, 175, 133, 134, 135, 200, 300, 400, 500, 600, 700, 900},
         0},
        {2, "负责所辖大区的门店经营与人员管理", {1, 5, 170, 133, 134, 201, 202, 204, 300, 401, 501, 504, 601, 602}, 4},
        {3, "负责门店日常经营、带领团队完成业绩", {1, 5, 201, 202, 204, 301, 302, 304, 501, 602, 702}, 6},
        {4, "房源客源开发与带看成交", {5, 201, 202, 301, 302, 602, 702}, 2},
        {5, "员工入离职、电脑绑定与档案管理", {1, 3, 170, 137, 401, 402}, 5},
        {6, "合同收付款与佣金核算", {502, 503, 504}, 0},
    };
    const QStringList names = jobNames(db, demo::CompanyId);
    for (const Demo &d : demos) {
        QJsonArray set = fullSet(d.granted, d.range, names);
        // Range 5 marks the one demo job whose departments are chosen. The first two top-level
        // departments (parent_id = -1) in list order replace "bumens" on every item of application
        // 1 that has that field.
        if (d.range == 5) {
            // The administrative job reaches two chosen parts of the organization.
            QJsonArray chosen;
            for (const QVariantMap &dept :
                 db.query(QStringLiteral("SELECT id, name FROM departments WHERE company_id = ? "
                                         "AND parent_id = -1 ORDER BY sort, id LIMIT 2"),
                          {demo::CompanyId})) {
                chosen.append(QJsonObject{{QStringLiteral("dept_id"), dept.value(QStringLiteral("id")).toInt()},
                                          {QStringLiteral("dept_name"), dept.value(QStringLiteral("name")).toString()},
                                          {QStringLiteral("with_down"), true}});
            }
            QJsonObject app = set.at(0).toObject();
            QJsonArray items = app.value(QStringLiteral("content")).toArray();
            for (int i = 0; i < items.size(); ++i) {
                QJsonObject item = items.at(i).toObject();
                if (item.contains(QStringLiteral("bumens")))
                    item.insert(QStringLiteral("bumens"),
                                QString::fromUtf8(QJsonDocument(chosen).toJson(QJsonDocument::Compact)));
                items.replace(i, item);
            }
            app.insert(QStringLiteral("content"), items);
            set.replace(0, app);
        }
        // The same text goes to both "describe" and "contents", as the add and edit routes also
        // do.
        const QString describe = QString::fromUtf8(d.describe);
        db.exec(
            QStringLiteral(
                "UPDATE jobs SET \"describe\" = ?, contents = ?, auth = ?, rights = ? WHERE id = ? AND company_id = ?"),
            {describe, describe, compact(set), rightsOf(set), d.id, demo::CompanyId});
    }
}

// Sets name jobs in "sons" (item 1: the jobs its holder may give). A job
// renamed or deleted is renamed or dropped there too, so no set keeps a
// name that no longer exists. renamed empty: drop.
bool renameInSons(Db &db, qint64 companyId, const QString &name, const QString &renamed)
{
    // Every job of the company is scanned, including the one being renamed or deleted. An "auth"
    // that is not a JSON array parses to an empty array and is skipped.
    for (const QVariantMap &j :
         db.query(QStringLiteral("SELECT id, auth FROM jobs WHERE company_id = ?"), {companyId})) {
        QJsonArray set = QJsonDocument::fromJson(j.value(QStringLiteral("auth")).toString().toUtf8()).array();
        bool changed = false;
        for (int a = 0; a < set.size(); ++a) {
            QJsonObject app = set.at(a).toObject();
            QJsonArray items = app.value(QStringLiteral("content")).toArray();
            for (int i = 0; i < items.size(); ++i) {
                QJsonObject item = items.at(i).toObject();
                // Only items whose "sons" is a string are touched. Empty pieces from splitting are
                // dropped, so "a,,b" is written back as "a,b".
                if (!item.value(QStringLiteral("sons")).isString())
                    continue;
                QStringList sons =
                    item.value(QStringLiteral("sons")).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
                if (!sons.contains(name))
                    continue;
                if (renamed.isEmpty())
                    sons.removeAll(name);
                else
                    sons.replaceInStrings(
                        QRegularExpression(QStringLiteral("^%1$").arg(QRegularExpression::escape(name))), renamed);
                item.insert(QStringLiteral("sons"), sons.join(QLatin1Char(',')));
                items.replace(i, item);
                changed = true;
            }
            app.insert(QStringLiteral("content"), items);
            set.replace(a, app);
        }
        // A row is written only if something in it changed. The first failed write stops the scan
        // with false, and both callers run this inside db.transaction.
        if (changed && !db.exec(QStringLiteral("UPDATE jobs SET auth = ? WHERE id = ?"),
                                {compact(set), j.value(QStringLiteral("id"))}))
            return false;
    }
    return true;
}

// Refusals here and in the routes reply with status 405 and a message. 500 is kept for failed
// writes.
bool requireManager(ServerContext &ctx, const httplib::Request &req, httplib::Response &res, Session &s)
{
    if (!api::requireSession(ctx, req, res, s))
        return false;
    if (!s.isManager) {
        api::fail(res, 405, QStringLiteral("只有管理员可以管理职位和权限！"));
        return false;
    }
    return true;
}

// The company's job of the request's "id"; empty (after the reply) when missing.
QVariantMap jobOf(ServerContext &ctx, const Session &s, const QVariantMap &p, httplib::Response &res)
{
    bool ok = false;
    // The id arrives as text. A value that does not parse, or is zero or negative, gets the same
    // "missing job" reply as an id of another company, because the lookup is also filtered by
    // company_id.
    const qint64 id = p.value(QStringLiteral("id")).toString().trimmed().toLongLong(&ok);
    QVariantMap job;
    if (ok && id > 0)
        job = ctx.db->one(QStringLiteral("SELECT * FROM jobs WHERE id = ? AND company_id = ?"), {id, s.companyId});
    if (job.isEmpty())
        api::fail(res, 405, QStringLiteral("该职位不存在或已被删除！"));
    return job;
}

QString removeBlank(const QString &text)
{
    QString out = text;
    // Removes every whitespace character, inner ones too, so "A B" becomes "AB".
    out.remove(QRegularExpression(QStringLiteral("\\s")));
    return out;
}

// Checks a job name for a new or renamed job; the refusal text, or empty.
QString nameProblem(Db &db, qint64 companyId, const QString &name, qint64 exceptId)
{
    // Checks run in order, and the first failure wins: empty, the administrator name, length over
    // 20 UTF-16 units, either comma, then a duplicate. exceptId is 0 for a new job, so no existing
    // row is excluded.
    if (name.isEmpty())
        return QStringLiteral("请填写职位名称");
    if (name == administratorName())
        return QStringLiteral("职位名称不能与管理员同名，请修改职位名称!");
    if (name.size() > kNameMax)
        return QStringLiteral("职位名称不能超过%1个字！").arg(kNameMax);
    // Job names are joined by "," in the permission sets.
    if (name.contains(QLatin1Char(',')) || name.contains(QChar(0xFF0C)))
        return QStringLiteral("职位名称不能包含逗号！");
    if (db.value(QStringLiteral("SELECT COUNT(*) FROM jobs WHERE company_id = ? AND name = ? AND id <> ?"),
                 {companyId, name, exceptId})
            .toInt() > 0)
        return QStringLiteral("已有名为“%1”的职位，请修改职位名称！").arg(name);
    return QString();
}

// A saved set: an array of application objects, each with an id and a
// content array of objects with ids.
bool validSet(const QString &text, QJsonArray *out)
{
    // Size is checked before parsing, so oversized text is never parsed. On any failure *out is
    // left untouched.
    if (text.size() > kContentMax)
        return false;
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isArray())
        return false;
    // Only the shape is checked: application objects with a numeric id and a content array, and
    // items with numeric ids. Other keys are saved exactly as sent.
    for (const QJsonValue &app : doc.array()) {
        const QJsonObject o = app.toObject();
        if (!app.isObject() || !o.value(QStringLiteral("id")).isDouble() ||
            !o.value(QStringLiteral("content")).isArray())
            return false;
        for (const QJsonValue &item : o.value(QStringLiteral("content")).toArray()) {
            if (!item.isObject() || !item.toObject().value(QStringLiteral("id")).isDouble())
                return false;
        }
    }
    *out = doc.array();
    return true;
}

void routesJobs(ServerContext &ctx)
{
    // A job's permission set travels as JSON text inside the form.
    api::setBodyLimit("/workcenter/jobadd", 512 * 1024);
    api::setBodyLimit("/workcenter/jobedit", 512 * 1024);
    // A GET or a POST on the path runs the same handler.
    api::getAndPost(ctx, "/workcenter/jobadd", [&ctx](const httplib::Request &req, httplib::Response &res) {
        Session s;
        if (!requireManager(ctx, req, res, s))
            return;
        Db &db = *ctx.db;
        const QVariantMap p = api::params(req);
        const QString name = removeBlank(p.value(QStringLiteral("name")).toString());
        const QString describe = p.value(QStringLiteral("describe")).toString();
        std::lock_guard<std::recursive_mutex> lock(db.mutex());
        // The name is checked before the description, so a request with both wrong reports only
        // the name.
        QString problem = nameProblem(db, s.companyId, name, 0);
        if (problem.isEmpty() && describe.isEmpty())
            problem = QStringLiteral("请填写职位描述");
        if (problem.isEmpty() && describe.size() > kDescribeMax)
            problem = QStringLiteral("职位描述不能超过%1个字！").arg(kDescribeMax);
        if (!problem.isEmpty()) {
            api::fail(res, 405, problem);
            return;
        }
        // A new job starts with every application and nothing granted.
        const QJsonArray set = fullSet({}, 0, jobNames(db, s.companyId));
        // The new job goes to the end of the list. With a highest sort of 6 it gets 7; for a
        // company with no jobs, COALESCE gives 0 + 1 = 1.
        const int sort =
            db.value(QStringLiteral("SELECT COALESCE(MAX(sort), 0) + 1 FROM jobs WHERE company_id = ?"), {s.companyId})
                .toInt();
        // "rights" starts empty to match the set, which has nothing granted.
        if (!db.exec(QStringLiteral("INSERT INTO jobs(company_id, name, rights, auth, sort, \"describe\", contents) "
                                    "VALUES(?,?,?,?,?,?,?)"),
                     {s.companyId, name, QString(), compact(set), sort, describe, describe})) {
            api::fail(res, 500, QStringLiteral("添加职位失败，请稍后重试！"));
            return;
        }
        // The reply carries the new row id, which the edit and permission routes take as "id".
        api::ok(res, QJsonObject{{QStringLiteral("id"), db.lastInsertId()}}, QStringLiteral("添加职位成功!"));
    });

    // Two bodies: name/describe/id from the job form, content/id from the
    // permission editor. Each changes only what it carries.
    api::getAndPost(ctx, "/workcenter/jobedit", [&ctx](const httplib::Request &req, httplib::Response &res) {
        Session s;
        if (!requireManager(ctx, req, res, s))
            return;
        Db &db = *ctx.db;
        const QVariantMap p = api::params(req);
        std::lock_guard<std::recursive_mutex> lock(db.mutex());
        const QVariantMap job = jobOf(ctx, s, p, res);
        if (job.isEmpty())
            return;
        const qint64 id = job.value(QStringLiteral("id")).toLongLong();
        // Each part is detected by the presence of its key, not by its value. So an empty "name"
        // is still checked and refused as empty.
        const bool hasName = p.contains(QStringLiteral("name"));
        const bool hasDescribe = p.contains(QStringLiteral("describe"));
        const bool hasContent = p.contains(QStringLiteral("content"));
        if (!hasName && !hasDescribe && !hasContent) {
            api::fail(res, 405, QStringLiteral("没有需要修改的内容！"));
            return;
        }
        QString name;
        if (hasName) {
            name = removeBlank(p.value(QStringLiteral("name")).toString());
            const QString oldName = job.value(QStringLiteral("name")).toString();
            // The administrator job may resend its own name, for example from the job form, but
            // may not change it.
            if (oldName == administratorName() && name != oldName) {
                api::fail(res, 405, QStringLiteral("管理员职位不能修改名称！"));
                return;
            }
            // An unchanged name skips nameProblem; otherwise the duplicate check would find this
            // job itself. For a new name, exceptId = id keeps this row out of the count.
            const QString problem = name == oldName ? QString() : nameProblem(db, s.companyId, name, id);
            if (!problem.isEmpty()) {
                api::fail(res, 405, problem);
                return;
            }
        }
        // Read unconditionally but checked only when the key was sent. Without the key this value
        // is never written.
        const QString describe = p.value(QStringLiteral("describe")).toString();
        if (hasDescribe && (describe.isEmpty() || describe.size() > kDescribeMax)) {
            api::fail(res, 405,
                      describe.isEmpty() ? QStringLiteral("请填写职位描述")
                                         : QStringLiteral("职位描述不能超过%1个字！").arg(kDescribeMax));
            return;
        }
        QJsonArray set;
        if (hasContent && !validSet(p.value(QStringLiteral("content")).toString(), &set)) {
            api::fail(res, 405, QStringLiteral("权限数据格式有误，保存失败！"));
            return;
        }
        // All checks are done before this point. The transaction holds only the writes, and any
        // false from a step makes the whole save report failure.
        const bool saved = db.transaction([&] {
            const QString oldName = job.value(QStringLiteral("name")).toString();
            // A real rename also rewrites every "sons" list of the company, so no set keeps the
            // old name.
            if (hasName && name != oldName &&
                (!db.exec(QStringLiteral("UPDATE jobs SET name = ? WHERE id = ?"), {name, id}) ||
                 !renameInSons(db, s.companyId, oldName, name)))
                return false;
            if (hasDescribe && !db.exec(QStringLiteral("UPDATE jobs SET \"describe\" = ?, contents = ? WHERE id = ?"),
                                        {describe, describe, id}))
                return false;
            // "rights" is derived again from the submitted set, so it always follows what the
            // editor saved.
            if (hasContent && !db.exec(QStringLiteral("UPDATE jobs SET auth = ?, rights = ? WHERE id = ?"),
                                       {compact(set), rightsOf(set), id}))
                return false;
            return true;
        });
        if (!saved) {
            api::fail(res, 500, QStringLiteral("保存失败，请稍后重试！"));
            return;
        }
        // The permission editor gets its own success text; the job form gets the other.
        api::ok(res, QJsonValue::Null, hasContent ? QStringLiteral("保存成功") : QStringLiteral("修改职位成功!"));
    });

    api::getAndPost(ctx, "/workcenter/jobdelete", [&ctx](const httplib::Request &req, httplib::Response &res) {
        Session s;
        if (!requireManager(ctx, req, res, s))
            return;
        Db &db = *ctx.db;
        std::lock_guard<std::recursive_mutex> lock(db.mutex());
        const QVariantMap job = jobOf(ctx, s, api::params(req), res);
        if (job.isEmpty())
            return;
        const qint64 id = job.value(QStringLiteral("id")).toLongLong();
        // The administrator job is found by name, not by id.
        if (job.value(QStringLiteral("name")).toString() == administratorName()) {
            api::fail(res, 405, QStringLiteral("管理员职位不能删除！"));
            return;
        }
        // A job that still has staff is never deleted. The reply names the job and gives the
        // count, for example 3 holders.
        const int holders = db.value(QStringLiteral("SELECT COUNT(*) FROM staff WHERE company_id = ? AND job_id = ?"),
                                     {s.companyId, id})
                                .toInt();
        if (holders > 0) {
            api::fail(res, 405,
                      QStringLiteral("还有%1名员工是“%2”职位，请先更改这些员工的职位后再删除！")
                          .arg(holders)
                          .arg(job.value(QStringLiteral("name")).toString()));
            return;
        }
        // Deleting passes an empty name to renameInSons, which removes the job from every "sons"
        // list instead of renaming it.
        const bool deleted = db.transaction([&] {
            return db.exec(QStringLiteral("DELETE FROM jobs WHERE id = ? AND company_id = ?"), {id, s.companyId}) &&
                   renameInSons(db, s.companyId, job.value(QStringLiteral("name")).toString(), QString());
        });
        if (!deleted) {
            api::fail(res, 500, QStringLiteral("删除职位失败，请稍后重试！"));
            return;
        }
        api::ok(res, QJsonValue::Null, QStringLiteral("删除职位成功!"));
    });

    api::getAndPost(ctx, "/workcenter/jobauthInfo", [&ctx](const httplib::Request &req, httplib::Response &res) {
        Session s;
        if (!requireManager(ctx, req, res, s))
            return;
        Db &db = *ctx.db;
        // This route reads without taking the database mutex, unlike the routes that write.
        const QVariantMap job = jobOf(ctx, s, api::params(req), res);
        if (job.isEmpty())
            return;
        const QJsonDocument doc = QJsonDocument::fromJson(job.value(QStringLiteral("auth")).toString().toUtf8());
        QJsonArray set = doc.array();
        // An empty or unparsable "auth" is rebuilt from "rights". With "1,3", items 1 and 3 of
        // application 1 are selected. A piece that is not a number becomes 0, which matches no
        // item. The rebuilt set is only returned, not stored.
        if (set.isEmpty()) {
            // Jobs made before sets were kept: their rights, nothing else granted.
            QList<int> granted;
            for (const QString &r :
                 job.value(QStringLiteral("rights")).toString().split(QLatin1Char(','), Qt::SkipEmptyParts))
                granted << r.trimmed().toInt();
            set = fullSet(granted, 0, jobNames(db, s.companyId));
        }
        api::ok(res, set);
    });
}

} // namespace

KV_SERVER_SEED(40, seedJobs)
KV_SERVER_ROUTES(routesJobs)
