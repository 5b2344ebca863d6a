// The joint-sale organization: partner companies' trees, staff and cards,
// job changes across the alliance, invitations, and the demo alliance.
#include "DemoData.h"
#include "JointSale.h"
#include "OrgRecords.h"
#include "ServerCore.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QRegularExpression>

#include <httplib.h>

namespace {

using orgrecords::deptOfCompany;
using orgrecords::deptRecord;
using orgrecords::staffRow;

// Serves the joint-sale side of the organization: department trees, staff lists and staff cards of
// any company in the caller's alliance, job changes across its companies, and invitations that
// bring another company in. Alliance membership is read from company.joint_sale_id: a lead
// company's joint_sale_id is its own id, and each partner's names the lead. Every read route first
// passes mayView, which combines holdsOrgRight with joint::alliance. An invitation is a pending
// joint_invites row (status 0) written by invite; invite_accept sets it to 1 in the same
// transaction that sets the company's joint_sale_id. The seed adds a lead and a partner allied
// with the demo company, plus one unallied company.
constexpr int kLeadId = 1002;
constexpr int kPartnerId = 1003;
constexpr int kOutsiderId = 1004;

// Parses key as a trimmed decimal integer. out is written only on success, so callers can preset a
// default (pageindex, pagesize) and ignore the result. A missing key reads as an empty string,
// which fails the parse.
bool intArg(const QVariantMap &p, const char *key, qint64 *out)
{
    bool ok = false;
    const qint64 v = p.value(QString::fromLatin1(key)).toString().trimmed().toLongLong(&ok);
    if (ok)
        *out = v;
    return ok;
}

// The organization right (function 1) of the caller's job, or a manager.
bool holdsOrgRight(Db &db, const Session &s)
{
    if (s.isManager)
        return true;
    // If the staff row or its job is missing, job is empty: auth parses to an empty array and
    // rights to an empty string, so the answer is false.
    const QVariantMap job =
        db.one(QStringLiteral("SELECT j.rights, j.auth FROM staff s JOIN jobs j ON j.id = s.job_id WHERE s.id = ?"),
               {s.staffId});
    // auth holds a JSON array of apps, each with an id and a content list of items carrying id and
    // selected. Empty or non-array text gives an empty array, which falls back to the
    // comma-separated rights column.
    const QJsonArray set = QJsonDocument::fromJson(job.value(QStringLiteral("auth")).toString().toUtf8()).array();
    if (set.isEmpty())
        return job.value(QStringLiteral("rights")).toString().split(QLatin1Char(',')).contains(QStringLiteral("1"));
    // Once an auth set is present, rights is ignored entirely; only item 1 of app 1 marked
    // selected grants the right.
    for (const QJsonValue &app : set) {
        if (app.toObject().value(QStringLiteral("id")).toInt() != 1)
            continue;
        for (const QJsonValue &it : app.toObject().value(QStringLiteral("content")).toArray()) {
            if (it.toObject().value(QStringLiteral("id")).toInt() == 1 &&
                it.toObject().value(QStringLiteral("selected")).toBool())
                return true;
        }
    }
    return false;
}

// The session may look at company's organization: a member of the same
// alliance holding the organization right. Replies the refusal otherwise.
bool mayView(ServerContext &ctx, const Session &s, qint64 company, httplib::Response &res)
{
    // The right is checked before the alliance, so a caller without it gets that refusal even for
    // a company outside the alliance.
    if (!holdsOrgRight(*ctx.db, s)) {
        api::fail(res, 405, QStringLiteral("您没有管理组织架构的权限！"));
        return false;
    }
    // alliance always starts with the caller's own company, so a holder of the right may always
    // view their own company.
    if (!joint::alliance(*ctx.db, s.companyId).contains(company)) {
        api::fail(res, 405, QStringLiteral("该公司不在您的联卖组织中！"));
        return false;
    }
    return true;
}

// Counts only status 0 rows. The seed marks some staff with status 1, and the job-change route
// treats any non-zero status as not in the company.
int staffCount(Db &db, qint64 company)
{
    return db.value(QStringLiteral("SELECT COUNT(*) FROM staff WHERE company_id = ? AND status = 0"), {company})
        .toInt();
}

// Shared head of the staff list and staff card queries. It ends with a space and no WHERE, so
// callers append their own clause. The LEFT JOINs keep staff whose city, main department or job
// row is missing, with null names.
const char *kStaffSelect = "SELECT s.id, s.yonghuid, s.company_id, s.name, s.phone, s.status, s.is_manager, "
                           "s.main_dept_id, s.job_id, s.photo, "
                           "s.city_id, c.name AS cityname, d.name AS storename, j.name AS jobname FROM staff s "
                           "LEFT JOIN cities c ON c.id = s.city_id LEFT JOIN departments d ON d.id = s.main_dept_id "
                           "LEFT JOIN jobs j ON j.id = s.job_id ";

// A company's own top level is asked for as -1 or as the company item's id
// (-companyid) under which the joint tree shows it.
bool isTopOf(qint64 company, qint64 dept)
{
    // For company 1003, both -1 and -1003 mean its top level, while -1002 does not.
    return dept == -1 || dept == -company;
}

void schema(ServerContext &ctx)
{
    // seed calls this before its fresh check, so the table exists even when the demo rows are not
    // rebuilt.
    ctx.db->script(QStringLiteral("CREATE TABLE IF NOT EXISTS joint_invites(id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                  "lead_id INTEGER, company_id INTEGER, phone TEXT, invited_by INTEGER, "
                                  "status INTEGER DEFAULT 0, created TEXT)"));
}

// Two more companies in an alliance with the demo company (led by the
// first of them, whose manager is the joint-sale login), and one outside
// that can be invited.
void seed(ServerContext &ctx, bool fresh)
{
    schema(ctx);
    if (!fresh)
        return;
    Db &db = *ctx.db;
    DemoRandom rnd(20261219);
    const QString now = QStringLiteral("2026-01-05 09:00:00");
    const QString hash = api::hashPassword(demo::demoPassword());
    struct Company
    {
        int id;
        const char *name;
        const char *shortName;
        const char *city;
        const char *joint;
        const char *tops;
        int staff;
    };
    const Company companies[] = {
        {kLeadId, "蓉城联卖房产经纪有限公司", "蓉城联卖", "510100", "1002", "春熙路片区 天府新区片区 总经办", 36},
        {kPartnerId, "巴渝置业顾问有限公司", "巴渝置业", "500100", "1002", "解放碑片区 观音桥片区", 24},
        {kOutsiderId, "长安安家房产有限公司", "长安安家", "610100", "0", "雁塔片区", 8},
    };
    // New ids start well above the current maxima, so seeded rows don't take ids already in use.
    // With the pre-increments below, an empty table yields first ids 1001 for departments, 101 for
    // jobs, and 1001 for staff and yonghuid.
    int deptId = db.value(QStringLiteral("SELECT COALESCE(MAX(id),0) FROM departments")).toInt() + 1000;
    int jobId = db.value(QStringLiteral("SELECT COALESCE(MAX(id),0) FROM jobs")).toInt() + 100;
    int staffId = db.value(QStringLiteral("SELECT COALESCE(MAX(id),0) FROM staff")).toInt() + 1000;
    qint64 yonghuId = db.value(QStringLiteral("SELECT COALESCE(MAX(yonghuid),0) FROM staff")).toLongLong() + 1000;
    // Running suffix for the seeded phone numbers, padded to four digits.
    int phoneNo = 0;
    for (const Company &c : companies) {
        const QString city = QString::fromLatin1(c.city);
        db.exec(
            QStringLiteral("INSERT INTO company(id,name,short_name,city_id,joint_sale_id,info) VALUES(?,?,?,?,?,'{}')"),
            {c.id, QString::fromUtf8(c.name), QString::fromUtf8(c.shortName), city, QString::fromLatin1(c.joint)});
        // Positional insert that follows the column order of company_cities. OR IGNORE skips the
        // row if it would break a uniqueness constraint.
        db.exec(QStringLiteral("INSERT OR IGNORE INTO company_cities VALUES(?,?,1,?)"), {c.id, city, now});
        struct Job
        {
            const char *name;
            const char *rights;
        };
        // The rights lists are what holdsOrgRight (token 1) and the log reader check (token 170)
        // read. auth is '[]', so holdsOrgRight falls back to rights.
        const Job jobs[] = {
            {"总经理", "1,2,3,4,5,6,7,8,9,10,170"}, {"店长", "1,4,5"}, {"置业顾问", "5"}, {"行政专员", "1,3,170"}};
        QList<int> jobIds;
        int sort = 0;
        for (const Job &j : jobs) {
            db.exec(QStringLiteral("INSERT INTO jobs(id,company_id,name,rights,auth,sort) VALUES(?,?,?,?,'[]',?)"),
                    {++jobId, c.id, QString::fromUtf8(j.name), QString::fromLatin1(j.rights), ++sort});
            // jobIds keeps the four ids in list order; the staff loop picks jobs by index, and
            // index 0 goes to the manager.
            jobIds << jobId;
        }
        QList<int> leaves;
        int topSort = 0;
        for (const QString &top : QString::fromUtf8(c.tops).split(QLatin1Char(' '))) {
            const int topId = ++deptId;
            db.exec(QStringLiteral("INSERT INTO departments(id,company_id,parent_id,name,level,sort,city_id,created) "
                                   "VALUES(?,?,-1,?,1,?,?,?)"),
                    {topId, c.id, top, ++topSort, city, now});
            // A top whose name ends with the tested text gets no stores and is a leaf itself.
            // Every other top gets two level-2 stores.
            const int stores = top.endsWith(QStringLiteral("总经办")) ? 0 : 2;
            if (stores == 0)
                leaves << topId;
            for (int s = 0; s < stores; ++s) {
                const int storeId = ++deptId;
                db.exec(
                    QStringLiteral("INSERT INTO departments(id,company_id,parent_id,name,level,sort,city_id,created) "
                                   "VALUES(?,?,?,?,2,?,?,?)"),
                    {storeId, c.id, topId, top.left(top.size() - 2) + QStringLiteral("%1号店").arg(s + 1), storeId,
                     city, now});
                leaves << storeId;
            }
        }
        for (int i = 0; i < c.staff; ++i) {
            const bool manager = i == 0;
            // For the lead company, leaves holds four stores followed by the storeless top, so the
            // manager sits in that top. Everyone else cycles through all leaves by i.
            const int dept = manager ? leaves.last() : leaves.at(i % leaves.size());
            // Job index for non-managers: i = 7 and 14 give 1, i = 11 and 22 give 3, i = 77 gives
            // 1 because the 7 test comes first, and all other i give 2.
            const int job = manager ? jobIds.at(0) : jobIds.at(i % 7 == 0 ? 1 : (i % 11 == 0 ? 3 : 2));
            // Status 1 at i = 13 and 26, so the first company has two inactive staff among its 36.
            const int status = i > 0 && i % 13 == 0 ? 1 : 0;
            const QString name =
                manager ? QString::fromUtf8(c.shortName).left(2) + QStringLiteral("总") : demo::chineseName(rnd);
            ++staffId;
            db.exec(QStringLiteral(
                        "INSERT INTO staff(id,yonghuid,company_id,name,phone,salt,password_hash,job_id,main_dept_id,"
                        "status,is_manager,city_id,sex,entry_date) VALUES(?,?,?,?,?,'',?,?,?,?,?,?,?,?)"),
                    {staffId, ++yonghuId, c.id, name,
                     QStringLiteral("1360000%1").arg(phoneNo++, 4, 10, QLatin1Char('0')), hash, job, dept, status,
                     manager ? 1 : 0, city, rnd.range(0, 1),
                     QStringLiteral("2025-%1-%2")
                         .arg(rnd.range(1, 12), 2, 10, QLatin1Char('0'))
                         .arg(rnd.range(1, 28), 2, 10, QLatin1Char('0'))});
            // Each seeded person belongs to exactly their main department, which is what the
            // department staff list filters on.
            db.exec(QStringLiteral("INSERT OR IGNORE INTO staff_depts VALUES(?,?)"), {staffId, dept});
        }
        // Moves to the next hundred after each company. After 36 staff the suffix is 36, so the
        // second company starts at 100; after its 24 it is 124, so the third starts at 200.
        phoneNo = (phoneNo / 100 + 1) * 100;
    }
    // The demo company joins the alliance.
    db.exec(QStringLiteral("UPDATE company SET joint_sale_id = ? WHERE id = ?"),
            {QString::number(kLeadId), demo::CompanyId});
}

// The item a partner shows as inside the caller's tree. deptId is the negated company id, so
// opening it sends deptId = -companyid to get_sub_depts, where isTopOf lists that company's top
// departments. hasSubDept is true only with at least one top department, and memberCount counts
// active staff only.
QJsonObject companyNode(Db &db, qint64 company)
{
    const int tops =
        db.value(QStringLiteral("SELECT COUNT(*) FROM departments WHERE company_id = ? AND parent_id = -1"), {company})
            .toInt();
    return QJsonObject{{QStringLiteral("memberCount"), staffCount(db, company)},
                       {QStringLiteral("name"),
                        db.value(QStringLiteral("SELECT name FROM company WHERE id = ?"), {company}).toString()},
                       {QStringLiteral("superId"), -1},
                       {QStringLiteral("companyid"), company},
                       {QStringLiteral("deptId"), -company},
                       {QStringLiteral("hasSubDept"), tops > 0},
                       {QStringLiteral("longitude"), QString()},
                       {QStringLiteral("latitude"), QString()}};
}

void routes(ServerContext &ctx)
{
    api::getAndPost(ctx, "/lmai/dept/get_sub_depts", [&ctx](const httplib::Request &req, httplib::Response &res) {
        Session s;
        if (!api::requireSession(ctx, req, res, s))
            return;
        const QVariantMap p = api::params(req);
        qint64 company = 0, dept = 0;
        // Both ids are required; a missing or non-numeric value is refused before any access
        // check.
        if (!intArg(p, "companyId", &company) || !intArg(p, "deptId", &dept)) {
            api::fail(res, 401, QStringLiteral("参数错误：companyId, deptId"));
            return;
        }
        if (!mayView(ctx, s, company, res))
            return;
        Db &db = *ctx.db;
        const bool top = isTopOf(company, dept);
        // A non-top department must belong to company, so a department id of another company is
        // refused even under an allowed company id.
        if (!top && !deptOfCompany(db, company, dept)) {
            api::fail(res, 404, QStringLiteral("该部门不存在！"));
            return;
        }
        QJsonArray out;
        // members counts every staff_depts row of the department, whatever the staff status. subs
        // counts direct children. The top level maps to parent -1.
        for (const QVariantMap &r : db.query(
                 QStringLiteral("SELECT d.*, (SELECT COUNT(*) FROM staff_depts sd WHERE sd.dept_id = d.id) AS members, "
                                "(SELECT COUNT(*) FROM departments c WHERE c.parent_id = d.id) AS subs "
                                "FROM departments d WHERE d.company_id = ? AND d.parent_id = ? ORDER BY d.sort, d.id"),
                 {company, top ? -1 : dept}))
            out.append(deptRecord(r));
        // Below the own company's root: each partner company as an item of
        // its own (id -companyid), opened level by level like a department.
        if (company == s.companyId && dept == -1) {
            // Partners are appended after the own top departments, and only at the caller's own
            // root asked as exactly -1; asking -ownid gives the own tops alone.
            for (qint64 partner : joint::alliance(db, s.companyId)) {
                if (partner != s.companyId)
                    out.append(companyNode(db, partner));
            }
        }
        api::ok(res, out);
    });

    api::getAndPost(ctx, "/omp/emp/redovov_dept_staff", [&ctx](const httplib::Request &req, httplib::Response &res) {
        Session s;
        if (!api::requireSession(ctx, req, res, s))
            return;
        const QVariantMap p = api::params(req);
        qint64 company = 0, dept = 0, index = 1, size = 10;
        if (!intArg(p, "companyId", &company) || !intArg(p, "deptId", &dept)) {
            api::fail(res, 401, QStringLiteral("参数错误：companyId, deptId"));
            return;
        }
        // Paging is optional: intArg leaves the defaults 1 and 10 on missing or bad values.
        intArg(p, "pageindex", &index);
        intArg(p, "pagesize", &size);
        // Clamping turns pageindex 0 into 1 and pagesize 500 into 100. The index cap keeps (index
        // - 1) * size small.
        index = qBound<qint64>(1, index, 1000000);
        size = qBound<qint64>(1, size, 100);
        if (!mayView(ctx, s, company, res))
            return;
        Db &db = *ctx.db;
        QString where = QStringLiteral("WHERE s.company_id = ?");
        QVariantList args{company};
        // At the top level the list covers every staff row of the company, of any status. Below
        // it, only direct members of that one department through staff_depts, not members of its
        // sub-departments.
        if (!isTopOf(company, dept)) {
            if (!deptOfCompany(db, company, dept)) {
                api::fail(res, 404, QStringLiteral("该部门不存在！"));
                return;
            }
            where += QStringLiteral(" AND s.id IN (SELECT staff_id FROM staff_depts WHERE dept_id = ?)");
            args << dept;
        }
        // The count uses the same where and args as the page, so total matches the filtered set.
        const int total = db.value(QStringLiteral("SELECT COUNT(*) FROM staff s ") + where, args).toInt();
        QVariantList pageArgs = args;
        // pageindex 3 with pagesize 10 gives LIMIT 10 OFFSET 20.
        pageArgs << size << (index - 1) * size;
        QJsonArray data;
        // Managers come first, then staff in id order.
        for (const QVariantMap &r : db.query(QString::fromLatin1(kStaffSelect) + where +
                                                 QStringLiteral(" ORDER BY s.is_manager DESC, s.id LIMIT ? OFFSET ?"),
                                             pageArgs))
            data.append(staffRow(r));
        api::ok(res, QJsonObject{{QStringLiteral("total"), total}, {QStringLiteral("data"), data}});
    });

    api::getAndPost(ctx, "/omp/emp/redovov_staff_detail", [&ctx](const httplib::Request &req, httplib::Response &res) {
        Session s;
        if (!api::requireSession(ctx, req, res, s))
            return;
        const QVariantMap p = api::params(req);
        qint64 company = 0, staff = 0;
        // This route's parameters are lowercase (companyid, staffid), unlike the list route's
        // companyId and deptId.
        if (!intArg(p, "companyid", &company) || !intArg(p, "staffid", &staff)) {
            api::fail(res, 401, QStringLiteral("参数错误：companyid, staffid"));
            return;
        }
        if (!mayView(ctx, s, company, res))
            return;
        // The company_id condition ties the staff id to the company that mayView just checked.
        const QVariantMap r =
            ctx.db->one(QString::fromLatin1(kStaffSelect) + QStringLiteral("WHERE s.id = ? AND s.company_id = ?"),
                        {staff, company});
        if (r.isEmpty()) {
            api::fail(res, 404, QStringLiteral("该员工不存在！"));
            return;
        }
        QJsonObject d = staffRow(r);
        d.insert(QStringLiteral("headerphoto"), r.value(QStringLiteral("photo")).toString());
        d.insert(QStringLiteral("cityid"), r.value(QStringLiteral("city_id")).toInt());
        d.insert(QStringLiteral("jobid"), r.value(QStringLiteral("job_id")).toInt());
        d.insert(QStringLiteral("companyname"),
                 ctx.db->value(QStringLiteral("SELECT name FROM company WHERE id = ?"), {company}).toString());
        api::ok(res, d);
    });

    api::getAndPost(
        ctx, "/omp/emp/redovov_staff_changejob", [&ctx](const httplib::Request &req, httplib::Response &res) {
            Session s;
            if (!api::requireSession(ctx, req, res, s))
                return;
            Db &db = *ctx.db;
            const QVariantMap p = api::params(req);
            qint64 userid = 0, jobid = 0;
            if (!intArg(p, "userid", &userid) || !intArg(p, "jobid", &jobid) || jobid <= 0) {
                api::fail(res, 401, QStringLiteral("请选择职位"));
                return;
            }
            // The target is found by yonghuid, not by staff id. Its company comes from the row,
            // not from a parameter.
            const QVariantMap target = db.one(QStringLiteral("SELECT * FROM staff WHERE yonghuid = ?"), {userid});
            if (target.isEmpty()) {
                api::fail(res, 404, QStringLiteral("该员工不存在！"));
                return;
            }
            const qint64 company = target.value(QStringLiteral("company_id")).toLongLong();
            if (!joint::alliance(db, s.companyId).contains(company)) {
                api::fail(res, 405, QStringLiteral("该公司不在您的联卖组织中！"));
                return;
            }
            // Our own people: our manager; a partner's: only the manager of the
            // company that leads the alliance.
            const bool allowed = s.isManager && (company == s.companyId || joint::leads(db, s.companyId));
            // Both the alliance check and isManager are required here; holdsOrgRight is not
            // consulted.
            if (!allowed) {
                api::fail(res, 405, QStringLiteral("您没有修改该员工职位的权限！"));
                return;
            }
            // A company manager's job can never be changed through this route.
            if (target.value(QStringLiteral("is_manager")).toInt() == 1) {
                api::fail(res, 405, QStringLiteral("不能修改公司管理员的职位！"));
                return;
            }
            if (target.value(QStringLiteral("status")).toInt() != 0) {
                api::fail(res, 405, QStringLiteral("该员工不在公司，暂时不能修改信息！"));
                return;
            }
            // The job must belong to the target's own company, so a partner's staff can only get
            // one of that partner's jobs.
            if (db.value(QStringLiteral("SELECT COUNT(*) FROM jobs WHERE id = ? AND company_id = ?"), {jobid, company})
                    .toInt() == 0) {
                api::fail(res, 401, QStringLiteral("请选择职位"));
                return;
            }
            // Choosing the current job again is refused instead of writing an unchanged row.
            if (target.value(QStringLiteral("job_id")).toLongLong() == jobid) {
                api::fail(res, 401, QStringLiteral("请选择一个与当前职位不同的职位"));
                return;
            }
            // The update goes by staff id from the fetched row, not by yonghuid.
            if (!db.exec(QStringLiteral("UPDATE staff SET job_id = ? WHERE id = ?"),
                         {jobid, target.value(QStringLiteral("id"))})) {
                api::fail(res, 500, QStringLiteral("保存失败，请稍后再试！"));
                return;
            }
            api::ok(res, QJsonValue::Null, QStringLiteral("修改职位成功"));
        });

    api::getAndPost(ctx, "/lmai/company/invite", [&ctx](const httplib::Request &req, httplib::Response &res) {
        Session s;
        if (!api::requireSession(ctx, req, res, s))
            return;
        Db &db = *ctx.db;
        // Only the manager of a lead company may invite; a partner's manager cannot.
        if (!s.isManager || !joint::leads(db, s.companyId)) {
            api::fail(res, 405, QStringLiteral("您没有邀请公司加入联卖的权限！"));
            return;
        }
        const QString phone = api::params(req).value(QStringLiteral("phone")).toString().trimmed();
        // Exactly 11 digits with a leading 1; surrounding whitespace was trimmed above.
        static const QRegularExpression mobile(QStringLiteral("^1\\d{10}$"));
        if (!mobile.match(phone).hasMatch()) {
            api::fail(res, 401, QStringLiteral("请输入要邀请公司管理员手机号码"));
            return;
        }
        const QVariantMap admin = db.one(
            QStringLiteral("SELECT s.company_id, c.joint_sale_id FROM staff s JOIN company c ON c.id = s.company_id "
                           "WHERE s.phone = ? AND s.is_manager = 1 AND s.status = 0"),
            {phone});
        if (admin.isEmpty()) {
            api::fail(res, 404, QStringLiteral("该手机号码不是公司管理员！"));
            return;
        }
        const qint64 company = admin.value(QStringLiteral("company_id")).toLongLong();
        // Checked before joint_sale_id, so a company already in this alliance gets that message
        // rather than the other-alliance one.
        if (joint::alliance(db, s.companyId).contains(company)) {
            api::fail(res, 405, QStringLiteral("该公司已在您的联卖组织中！"));
            return;
        }
        // Any joint_sale_id other than "0" counts as taken, including a company that leads its own
        // alliance.
        if (admin.value(QStringLiteral("joint_sale_id")).toString() != QLatin1String("0")) {
            api::fail(res, 405, QStringLiteral("该公司已加入其他联卖！"));
            return;
        }
        // An open invite for the same pair is reused, so repeating the request returns the same id
        // instead of adding a row. An id of 0 is taken to mean there is no open invite.
        qint64 id =
            db.value(QStringLiteral("SELECT id FROM joint_invites WHERE lead_id = ? AND company_id = ? AND status = 0"),
                     {s.companyId, company})
                .toLongLong();
        if (id == 0) {
            db.exec(QStringLiteral("INSERT INTO joint_invites(lead_id,company_id,phone,invited_by,status,created) "
                                   "VALUES(?,?,?,?,0,?)"),
                    {s.companyId, company, phone, s.staffId, QDateTime::currentDateTime().toString(Qt::ISODate)});
            // The new row's id is returned so the invited manager can accept it by id.
            id = db.lastInsertId();
        }
        api::ok(res, QJsonObject{{QStringLiteral("id"), id}}, QStringLiteral("发送邀请成功，等待对方同意!"));
    });

    // The invited company's manager accepts; the company then belongs to
    // the alliance (its joint-sale id names the lead).
    api::getAndPost(ctx, "/lmai/company/invite_accept", [&ctx](const httplib::Request &req, httplib::Response &res) {
        Session s;
        if (!api::requireSession(ctx, req, res, s))
            return;
        Db &db = *ctx.db;
        qint64 id = 0;
        // A missing or bad id stays 0, which matches no invite.
        intArg(api::params(req), "id", &id);
        // The invite must be addressed to the caller's own company and still be pending.
        const QVariantMap invite =
            db.one(QStringLiteral("SELECT * FROM joint_invites WHERE id = ? AND company_id = ? AND status = 0"),
                   {id, s.companyId});
        // A non-manager gets the same not-found reply as a missing invite.
        if (!s.isManager || invite.isEmpty()) {
            api::fail(res, 404, QStringLiteral("邀请不存在或已处理！"));
            return;
        }
        const qint64 lead = invite.value(QStringLiteral("lead_id")).toLongLong();
        // Checked again at accept time, since the company may have joined another alliance after
        // being invited.
        if (db.value(QStringLiteral("SELECT joint_sale_id FROM company WHERE id = ?"), {s.companyId}).toString() !=
            QLatin1String("0")) {
            api::fail(res, 405, QStringLiteral("您的公司已加入其他联卖！"));
            return;
        }
        // The inviting company must still lead, meaning its joint_sale_id is still its own id.
        if (!joint::leads(db, lead)) {
            api::fail(res, 405, QStringLiteral("该联卖已解散！"));
            return;
        }
        // Both writes run in one transaction. The lambda returns false if either fails, and that
        // result decides the reply.
        const bool done = db.transaction([&] {
            return db.exec(QStringLiteral("UPDATE company SET joint_sale_id = ? WHERE id = ?"),
                           {QString::number(lead), s.companyId}) &&
                   db.exec(QStringLiteral("UPDATE joint_invites SET status = 1 WHERE id = ?"), {id});
        });
        if (!done) {
            api::fail(res, 500, QStringLiteral("保存失败，请稍后再试！"));
            return;
        }
        api::ok(res, QJsonValue::Null, QStringLiteral("已加入联卖"));
    });
}

} // namespace

// Returns the company first, then the other members in id order. A company whose joint_sale_id is
// empty or "0" is alone.
QList<qint64> joint::alliance(Db &db, qint64 companyId)
{
    const QString js =
        db.value(QStringLiteral("SELECT joint_sale_id FROM company WHERE id = ?"), {companyId}).toString();
    QList<qint64> out{companyId};
    if (js.isEmpty() || js == QLatin1String("0"))
        return out;
    // The named lead must point at itself. For a company with "1002", the list is built only if
    // company 1002 also has "1002"; otherwise the company is alone.
    if (db.value(QStringLiteral("SELECT joint_sale_id FROM company WHERE id = ?"), {js.toLongLong()}).toString() != js)
        return out;
    for (const QVariantMap &r :
         db.query(QStringLiteral("SELECT id FROM company WHERE joint_sale_id = ? ORDER BY id"), {js})) {
        const qint64 id = r.value(QStringLiteral("id")).toLongLong();
        // The lead's own row matches the query, so it is included. The caller, already at the
        // front, is not added twice.
        if (!out.contains(id))
            out << id;
    }
    return out;
}

// A missing company reads as an empty string and never leads.
bool joint::leads(Db &db, qint64 companyId)
{
    return db.value(QStringLiteral("SELECT joint_sale_id FROM company WHERE id = ?"), {companyId}).toString() ==
           QString::number(companyId);
}

QList<qint64> joint::searchCompanies(Db &db, qint64 companyId)
{
    // A lead searches its whole alliance; a partner or an unallied company searches only itself.
    return leads(db, companyId) ? alliance(db, companyId) : QList<qint64>{companyId};
}

void joint::jobPosts(ServerContext &ctx, const Session &s, httplib::Response &res)
{
    Db &db = *ctx.db;
    // Partners' jobs only for the one who may change partners' jobs.
    const QList<qint64> companies =
        s.isManager && leads(db, s.companyId) ? alliance(db, s.companyId) : QList<qint64>{s.companyId};
    QJsonArray out;
    for (qint64 c : companies) {
        for (const QVariantMap &j :
             db.query(QStringLiteral("SELECT * FROM jobs WHERE company_id = ? ORDER BY sort, id"), {c})) {
            QJsonObject o;
            for (auto it = j.cbegin(); it != j.cend(); ++it) {
                // auth and company_id are left out of each job; each job is tagged with the
                // companyid it belongs to instead.
                if (it.key() != QLatin1String("auth") && it.key() != QLatin1String("company_id"))
                    o.insert(it.key(), api::toJson(it.value()));
            }
            o.insert(QStringLiteral("companyid"), c);
            out.append(o);
        }
    }
    api::ok(res, out);
}

KV_SERVER_SEED(95, seed)
KV_SERVER_ROUTES(routes)
