// The demo company: cities, a four-level department tree, jobs with rights,
// a few hundred staff, and the host's login.
#include "DemoData.h"
#include "ServerCore.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QUuid>

#include <httplib.h>

QString demo::chineseName(DemoRandom &rnd)
{
    static const QStringList surnames = QString::fromUtf8(
        "王 李 张 刘 陈 杨 黄 赵 吴 周 徐 孙 马 朱 胡 郭 何 高 林 罗 郑 梁 谢 宋 唐 许 韩 冯 邓 曹").split(' ');
    static const QStringList given = QString::fromUtf8(
        "伟 芳 娜 敏 静 丽 强 磊 军 洋 勇 艳 杰 娟 涛 明 超 秀英 霞 平 刚 桂英 晓东 海燕 文博 思远 子涵 雨婷 浩然 欣怡 建华 志强")
                                         .split(' ');
    // Joins one surname and one given part; when range(0, 3) yields 0, the first character of a
    // further given part is appended, so a name runs from two to four characters.
    QString name = surnames.at(rnd.range(0, surnames.size() - 1)) + given.at(rnd.range(0, given.size() - 1));
    if (rnd.range(0, 3) == 0)
        name += given.at(rnd.range(0, given.size() - 1)).left(1);
    return name;
}

static void schema(ServerContext &ctx)
{
    // Every statement uses IF NOT EXISTS, so the script runs over an existing database on each
    // start without error.
    ctx.db->script(QStringLiteral(R"SQL(
CREATE TABLE IF NOT EXISTS company(
  id INTEGER PRIMARY KEY, name TEXT, short_name TEXT, city_id TEXT,
  joint_sale_id TEXT DEFAULT '0', info TEXT DEFAULT '{}');
CREATE TABLE IF NOT EXISTS cities(
  id TEXT PRIMARY KEY, name TEXT, province TEXT, lng REAL, lat REAL);
CREATE TABLE IF NOT EXISTS districts(
  id TEXT PRIMARY KEY, city_id TEXT, name TEXT);
CREATE TABLE IF NOT EXISTS company_cities(
  company_id INTEGER, city_id TEXT, is_main INTEGER DEFAULT 0, created TEXT,
  PRIMARY KEY(company_id, city_id));
CREATE TABLE IF NOT EXISTS departments(
  id INTEGER PRIMARY KEY, company_id INTEGER, parent_id INTEGER, name TEXT,
  level INTEGER, sort INTEGER DEFAULT 0, city_id TEXT, address TEXT, phone TEXT,
  lng REAL, lat REAL, info TEXT DEFAULT '{}', created TEXT);
CREATE TABLE IF NOT EXISTS jobs(
  id INTEGER PRIMARY KEY, company_id INTEGER, name TEXT, rights TEXT DEFAULT '',
  auth TEXT DEFAULT '[]', sort INTEGER DEFAULT 0);
CREATE TABLE IF NOT EXISTS staff(
  id INTEGER PRIMARY KEY, yonghuid INTEGER UNIQUE, company_id INTEGER, name TEXT,
  phone TEXT UNIQUE, salt TEXT, password_hash TEXT, job_id INTEGER, main_dept_id INTEGER,
  status INTEGER DEFAULT 0, is_manager INTEGER DEFAULT 0, city_id TEXT, sex INTEGER DEFAULT 1,
  entry_date TEXT, photo TEXT DEFAULT '', info TEXT DEFAULT '{}');
CREATE TABLE IF NOT EXISTS staff_depts(
  staff_id INTEGER, dept_id INTEGER, PRIMARY KEY(staff_id, dept_id));
CREATE TABLE IF NOT EXISTS sessions(
  token TEXT PRIMARY KEY, staff_id INTEGER, created TEXT, created_at INTEGER DEFAULT 0, last_seen INTEGER DEFAULT 0);
CREATE INDEX IF NOT EXISTS idx_dept_parent ON departments(company_id, parent_id);
CREATE INDEX IF NOT EXISTS idx_staff_dept ON staff_depts(dept_id);
)SQL"));
    // Databases made before sessions expired lack the stamps; their old
    // sessions read as expired and end.
    const QList<QVariantMap> cols = ctx.db->query(QStringLiteral("PRAGMA table_info(sessions)"));
    auto has = [&cols](const char *name) {
        for (const QVariantMap &c : cols) {
            if (c.value(QStringLiteral("name")).toString() == QLatin1String(name))
                return true;
        }
        return false;
    };
    // Each stamp is added on its own, so a table lacking only one of them gets only that one.
    if (!has("created_at"))
        ctx.db->exec(QStringLiteral("ALTER TABLE sessions ADD COLUMN created_at INTEGER DEFAULT 0"));
    if (!has("last_seen"))
        ctx.db->exec(QStringLiteral("ALTER TABLE sessions ADD COLUMN last_seen INTEGER DEFAULT 0"));
}

static void seed(ServerContext &ctx, bool fresh)
{
    // The schema step runs on every start; rows are inserted only when fresh is true, so an
    // existing database is never seeded twice.
    schema(ctx);
    if (!fresh)
        return;
    Db &db = *ctx.db;
    // The seed is a constant, so each fresh database draws its demo data from the same starting
    // point.
    DemoRandom rnd(20261212);
    // One fixed timestamp fills the created column of the company links and of every department.
    const QString now = QStringLiteral("2026-01-05 09:00:00");

    db.exec(QStringLiteral("INSERT INTO company(id,name,short_name,city_id,joint_sale_id,info) VALUES(?,?,?,?,?,?)"),
            {demo::CompanyId, QStringLiteral("安居示范房产经纪有限公司"), QStringLiteral("安居示范"),
             QStringLiteral("510100"), QStringLiteral("0"), QStringLiteral("{}")});

    struct City { const char *id; const char *name; const char *province; double lng; double lat; const char *districts; };
    const City cities[] = {
        {"510100", "成都", "四川", 104.066, 30.572, "锦江区 青羊区 金牛区 武侯区 成华区 高新区 天府新区"},
        {"500100", "重庆", "重庆", 106.551, 29.563, "渝中区 江北区 南岸区 九龙坡区 沙坪坝区 渝北区"},
        {"610100", "西安", "陕西", 108.940, 34.341, "新城区 碑林区 莲湖区 雁塔区 未央区 长安区"},
        {"530100", "昆明", "云南", 102.833, 24.880, "五华区 盘龙区 官渡区 西山区 呈贡区"},
        {"520100", "贵阳", "贵州", 106.630, 26.647, "南明区 云岩区 花溪区 观山湖区"},
    };
    for (const City &c : cities) {
        db.exec(QStringLiteral("INSERT INTO cities(id,name,province,lng,lat) VALUES(?,?,?,?,?)"),
                {QString::fromLatin1(c.id), QString::fromUtf8(c.name), QString::fromUtf8(c.province), c.lng, c.lat});
        // District ids join the first four characters of the city id with a two-digit counter that
        // starts at 04: for 510100 the first district gets 510104 and the next 510105.
        const QStringList ds = QString::fromUtf8(c.districts).split(' ');
        for (int i = 0; i < ds.size(); ++i)
            db.exec(QStringLiteral("INSERT INTO districts(id,city_id,name) VALUES(?,?,?)"),
                    {QStringLiteral("%1%2").arg(QString::fromLatin1(c.id).left(4)).arg(i + 4, 2, 10, QLatin1Char('0')),
                     QString::fromLatin1(c.id), ds.at(i)});
    }
    // 510100 is the main city; 530100 and 520100 get cities and districts but no link to the
    // company.
    db.exec(QStringLiteral("INSERT INTO company_cities VALUES(?,?,1,?)"), {demo::CompanyId, QStringLiteral("510100"), now});
    db.exec(QStringLiteral("INSERT INTO company_cities VALUES(?,?,0,?)"), {demo::CompanyId, QStringLiteral("500100"), now});
    db.exec(QStringLiteral("INSERT INTO company_cities VALUES(?,?,0,?)"), {demo::CompanyId, QStringLiteral("610100"), now});

    // Jobs. Rights are the numbers the client checks (1 organization,
    // 3 computers, 170 archives and so on).
    struct Job { int id; const char *name; const char *rights; };
    const Job jobs[] = {
        {1, "总经理", "1,2,3,4,5,6,7,8,9,10,170,171,172,180"},
        {2, "区域经理", "1,2,4,5,170"},
        {3, "店长", "1,4,5"},
        {4, "置业顾问", "5"},
        {5, "行政专员", "1,3,170"},
        {6, "财务", "6"},
    };
    // Each job's sort value equals its id, and auth starts as an empty JSON array.
    for (const Job &j : jobs)
        db.exec(QStringLiteral("INSERT INTO jobs(id,company_id,name,rights,auth,sort) VALUES(?,?,?,?,?,?)"),
                {j.id, demo::CompanyId, QString::fromUtf8(j.name), QString::fromLatin1(j.rights),
                 QStringLiteral("[]"), j.id});

    // Department tree, four levels: division, area, store, group.
    struct Top { const char *name; const char *city; const char *areas; };
    const Top tops[] = {
        {"成都事业部", "510100", "锦江大区 高新大区 城北大区"},
        {"重庆事业部", "500100", "渝中大区 江北大区"},
        {"西安事业部", "610100", "雁塔大区 未央大区"},
        {"总部职能中心", "510100", ""},
    };
    // Pre-increment gives the first top department id 101, the department the manager is placed in
    // below; every later department takes the next number in creation order.
    int deptId = 100;
    QList<QPair<int, QString>> leafDepts; // id, city
    QList<int> allDepts;
    int topSort = 0;
    for (const Top &t : tops) {
        const int topId = ++deptId;
        allDepts << topId;
        const QString city = QString::fromLatin1(t.city);
        // Top departments have parent -1 and level 1; the phone pads the id to seven digits, so
        // 101 gives 028-80000101.
        db.exec(QStringLiteral("INSERT INTO departments(id,company_id,parent_id,name,level,sort,city_id,address,phone,created) "
                               "VALUES(?,?,?,?,?,?,?,?,?,?)"),
                {topId, demo::CompanyId, -1, QString::fromUtf8(t.name), 1, ++topSort, city,
                 QString(), QStringLiteral("028-8%1").arg(topId, 7, 10, QLatin1Char('0')), now});
        // SkipEmptyParts turns the empty area string of the last entry into an empty list, which
        // selects the branch of three functional departments.
        const QStringList areas = QString::fromUtf8(t.areas).split(' ', Qt::SkipEmptyParts);
        if (areas.isEmpty()) {
            const QStringList fns = QString::fromUtf8("人事行政部 财务部 IT支持部").split(' ');
            for (const QString &fn : fns) {
                const int id = ++deptId;
                allDepts << id;
                db.exec(QStringLiteral("INSERT INTO departments(id,company_id,parent_id,name,level,sort,city_id,created) "
                                       "VALUES(?,?,?,?,?,?,?,?)"),
                        {id, demo::CompanyId, topId, fn, 2, id, city, now});
                // These level-2 functional departments are leaves, so staff can be placed in them.
                leafDepts.append({id, city});
            }
            continue;
        }
        for (const QString &area : areas) {
            const int areaId = ++deptId;
            allDepts << areaId;
            db.exec(QStringLiteral("INSERT INTO departments(id,company_id,parent_id,name,level,sort,city_id,created) "
                                   "VALUES(?,?,?,?,?,?,?,?)"),
                    {areaId, demo::CompanyId, topId, area, 2, areaId, city, now});
            // Each area gets two or three level-3 stores and each store one or two level-4 groups;
            // stores and groups both join leafDepts, so staff land at either level.
            const int stores = rnd.range(2, 3);
            for (int s = 0; s < stores; ++s) {
                const int storeId = ++deptId;
                allDepts << storeId;
                // A store name is the first two characters of the area plus a running number from
                // 1.
                const QString storeName = area.left(2) + QString::fromUtf8("%1号店").arg(s + 1);
                // Every store's coordinates fall between 104.0 and 104.1 east and 30.5 and 30.6
                // north, in steps of 0.0001, whatever its city.
                db.exec(QStringLiteral("INSERT INTO departments(id,company_id,parent_id,name,level,sort,city_id,address,phone,lng,lat,created) "
                                       "VALUES(?,?,?,?,?,?,?,?,?,?,?,?)"),
                        {storeId, demo::CompanyId, areaId, storeName, 3, storeId, city,
                         area.left(2) + QString::fromUtf8("路%1号").arg(rnd.range(1, 300)),
                         QStringLiteral("1380%1").arg(storeId, 7, 10, QLatin1Char('0')),
                         104.0 + rnd.range(0, 1000) / 10000.0, 30.5 + rnd.range(0, 1000) / 10000.0, now});
                leafDepts.append({storeId, city});
                const int groups = rnd.range(1, 2);
                for (int g = 0; g < groups; ++g) {
                    const int groupId = ++deptId;
                    allDepts << groupId;
                    db.exec(QStringLiteral("INSERT INTO departments(id,company_id,parent_id,name,level,sort,city_id,created) "
                                           "VALUES(?,?,?,?,?,?,?,?)"),
                            {groupId, demo::CompanyId, storeId, storeName + QString::fromUtf8("%1组").arg(QString::fromUtf8(g ? "二" : "一")),
                             4, groupId, city, now});
                    leafDepts.append({groupId, city});
                }
            }
        }
    }

    // Staff. The manager first, then a few hundred members; a few await
    // admission (status 1) and a few never joined (status 2). They all share
    // the published demo password, so one slow hash serves them all; a
    // password changed later gets a salt of its own.
    const QString demoHash = api::hashPassword(demo::demoPassword());
    auto addStaff = [&](int id, int yonghuid, const QString &name, const QString &phone, int job, int dept,
                        const QString &city, int status, int manager) {
        // Salt stays empty and the hash is always demoHash; a year of 15 to 26 and a day of 1 to
        // 28 keep every generated entry date valid, such as 2019-03-07.
        db.exec(
            QStringLiteral("INSERT INTO staff(id,yonghuid,company_id,name,phone,salt,password_hash,job_id,main_dept_id,"
                           "status,is_manager,city_id,sex,entry_date) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
            {id, yonghuid, demo::CompanyId, name, phone, QString(), demoHash, job, dept, status, manager, city,
             rnd.range(0, 1),
             QStringLiteral("20%1-%2-%3")
                 .arg(rnd.range(15, 26))
                 .arg(rnd.range(1, 12), 2, 10, QLatin1Char('0'))
                 .arg(rnd.range(1, 28), 2, 10, QLatin1Char('0'))});
        // The main department is also written as a membership row, which the extra memberships
        // below join.
        db.exec(QStringLiteral("INSERT OR IGNORE INTO staff_depts VALUES(?,?)"), {id, dept});
    };
    // The manager gets job 1, department 101 and the manager flag.
    addStaff(demo::ManagerStaffId, demo::ManagerYonghuId, QStringLiteral("陈总"), demo::managerPhone(), 1, 101,
             QStringLiteral("510100"), 0, 1);
    const int staffCount = 320;
    // Ids 2 to 320 give 319 members, each with a yonghuid i − 1 above the manager's.
    for (int i = 2; i <= staffCount; ++i) {
        const auto &leaf = leafDepts.at(rnd.range(0, leafDepts.size() - 1));
        // The tests run in the order 25, 9, 31, 37, so the first divisor wins: 225 is a multiple
        // of both 25 and 9 and gets job 2, 62 gets job 5, 74 gets job 6 and 2 falls through to job
        // 4.
        const int job = i % 25 == 0 ? 2 : (i % 9 == 0 ? 3 : (i % 31 == 0 ? 5 : (i % 37 == 0 ? 6 : 4)));
        // Multiples of 41 await admission and multiples of 53 never joined: 41 and 82 get status
        // 1, 53 and 106 status 2.
        const int status = i % 41 == 0 ? 1 : (i % 53 == 0 ? 2 : 0);
        // The modulo binds before the addition, and i × 7919 stays at most 2,534,080, so each
        // phone is 139 followed by 10,000,000 + 7919·i; i = 2 gives 13910015838, and distinct i
        // keep the UNIQUE phone column free of clashes.
        addStaff(i, demo::ManagerYonghuId + i - 1, demo::chineseName(rnd),
                 QStringLiteral("139%1").arg(10000000 + i * 7919 % 90000000, 8, 10, QLatin1Char('0')), job, leaf.first,
                 leaf.second, status, 0);
        // Every 17th member also joins a second random leaf; when it equals the main one, OR
        // IGNORE drops the duplicate pair.
        if (i % 17 == 0) {
            const auto &other = leafDepts.at(rnd.range(0, leafDepts.size() - 1));
            db.exec(QStringLiteral("INSERT OR IGNORE INTO staff_depts VALUES(?,?)"), {i, other.first});
        }
    }
    // A second, non-manager login for trying rights.
    db.exec(QStringLiteral("UPDATE staff SET phone=? WHERE id=?"), {QStringLiteral("13900000002"), 2});
}
KV_SERVER_SEED(0, seed)

// The host's own login, outside the module's catalogue.
static void routes(ServerContext &ctx)
{
    // The token goes out three ways, bare, as a kvsession cookie value and inside a headers
    // object, together with the staff fields the host reads.
    ctx.http->Post("/host/login", [&ctx](const httplib::Request &req, httplib::Response &res) {
        const QVariantMap p = api::params(req);
        // The phone is trimmed before both the attempt limit and the lookup, so a padded number
        // counts against the same key.
        const QString phone = p.value(QStringLiteral("phone")).toString().trimmed();
        const QString password = p.value(QStringLiteral("password")).toString();
        const QString client = QString::fromStdString(req.remote_addr);
        // The limit is checked before the database lookup, so a waiting phone or client address
        // gets 429 without any password check.
        const qint64 wait = api::attempts().waitSecs(ctx.settings, phone, client);
        if (wait > 0) {
            api::fail(res, 429, api::AttemptLimiter::refusal(wait));
            return;
        }
        const QVariantMap row = ctx.db->one(
            QStringLiteral("SELECT s.*, c.city_id AS company_city, c.joint_sale_id FROM staff s JOIN company c ON c.id = s.company_id "
                           "WHERE s.phone = ?"),
            {phone});
        // An unknown phone leaves row empty and still goes through checkPassword; each failure is
        // recorded against both the phone and the client address.
        if (!api::checkPassword(*ctx.db, row, password)) {
            api::attempts().failed(ctx.settings, phone, client);
            api::fail(res, 401, QStringLiteral("账号或密码错误！"));
            return;
        }
        // Attempts are cleared as soon as the password matches, before the status test, so an
        // account awaiting admission or never joined still gets 403, but with its attempts reset.
        api::attempts().succeeded(phone);
        if (row.value(QStringLiteral("status")).toInt() != 0) {
            api::fail(res, 403, QStringLiteral("该账号尚未加入公司！"));
            return;
        }
        const QString token = api::newToken();
        // created_at and last_seen start at the same epoch second, while created keeps a readable
        // local time.
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        ctx.db->exec(
            QStringLiteral("INSERT INTO sessions(token,staff_id,created,created_at,last_seen) VALUES(?,?,?,?,?)"),
            {token, row.value(QStringLiteral("id")), QDateTime::currentDateTime().toString(Qt::ISODate), now, now});
        QJsonObject headers;
        headers.insert(QStringLiteral("token"), token);
        headers.insert(QStringLiteral("companyid"), row.value(QStringLiteral("company_id")).toString());
        headers.insert(QStringLiteral("yonghuid"), row.value(QStringLiteral("yonghuid")).toString());
        QJsonObject d;
        d.insert(QStringLiteral("token"), token);
        d.insert(QStringLiteral("cookie"), QStringLiteral("kvsession=%1").arg(token));
        d.insert(QStringLiteral("headers"), headers);
        d.insert(QStringLiteral("staffid"), row.value(QStringLiteral("id")).toString());
        d.insert(QStringLiteral("yonghuid"), row.value(QStringLiteral("yonghuid")).toString());
        d.insert(QStringLiteral("companyid"), row.value(QStringLiteral("company_id")).toString());
        d.insert(QStringLiteral("cityid"), row.value(QStringLiteral("city_id")).toString());
        d.insert(QStringLiteral("phone"), phone);
        d.insert(QStringLiteral("name"), row.value(QStringLiteral("name")).toString());
        d.insert(QStringLiteral("ismanager"), row.value(QStringLiteral("is_manager")).toInt() == 1);
        // The manager of the company that leads an alliance manages the joint sale.
        d.insert(QStringLiteral("isJointSaleManager"), row.value(QStringLiteral("is_manager")).toInt() == 1 &&
                                                           row.value(QStringLiteral("joint_sale_id")).toString() ==
                                                               row.value(QStringLiteral("company_id")).toString());
        d.insert(QStringLiteral("jointSaleCompanyId"), row.value(QStringLiteral("joint_sale_id")).toString());
        // corvanCityId is the company's city, whereas cityid is the staff member's own.
        d.insert(QStringLiteral("corvanCityId"), row.value(QStringLiteral("company_city")).toString());
        api::ok(res, d, QStringLiteral("登录成功"));
    });

    // The host's logout when it closes: the session ends at once.
    ctx.http->Post("/host/logout", [&ctx](const httplib::Request &req, httplib::Response &res) {
        Session s;
        // When requireSession fails, the handler returns at once and no session row is touched.
        if (!api::requireSession(ctx, req, res, s))
            return;
        // Deleting by this request's token ends only this login; other sessions of the same staff
        // member stay open.
        ctx.db->exec(QStringLiteral("DELETE FROM sessions WHERE token = ?"), {s.token});
        api::ok(res, QJsonValue::Null, QStringLiteral("已退出登录"));
    });
}
KV_SERVER_ROUTES(routes)
