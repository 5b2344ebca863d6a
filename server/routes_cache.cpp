// The client's local cache: the user's init record, rights and departments,
// the company's jobs and settings, and the house book (20,000 demo houses
// synced in pages, or fetched as one zipped database).
#include "DemoData.h"
#include "JointSale.h"
#include "ServerCore.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <httplib.h>
#include <sqlite3.h>
#include <zip.h>

#include <memory>
#include <mutex>

namespace {

// Number of records a sync page returns. The page query asks for one more to learn whether another
// page follows. A page can still grow past this count when several records share the last change
// time.
constexpr int kSyncPageSize = 500;
// Demo house ids run from 100001 to 120000, since each house gets 100001 + i for i below this
// count.
constexpr int kDemoHouses = 20000;
// Demo community ids run from 3001 to 3240. Cities are dealt out in turn by index modulo the three
// city ids.
constexpr int kDemoCommunities = 240;
// The stamp used when a client sends a missing or unparsable stamp. checkhousedb compares against
// the same text, written out there as a literal.
const char *kInitialStamp = "2018/01/01 00:00:00";

// Returns the parsed array or object. Scalars, empty text and invalid JSON all give a default
// (null) QJsonValue, which setting() tests for so it can fall back to the raw text.
QJsonValue parseJson(const QString &text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (doc.isArray())
        return doc.array();
    if (doc.isObject())
        return doc.object();
    return QJsonValue();
}

// Serializes without whitespace. Anything that is not an array goes through toObject, so a string
// or number would come out as "{}". The settings writer therefore stores strings directly rather
// than passing them here.
QString compact(const QJsonValue &v)
{
    if (v.isArray())
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
}

// Produces a zero-padded, fixed-width form, so stamps order correctly as plain strings. The SQL
// comparisons lasttime > ? and lasttime < ? rely on this.
QString stampOf(const QDateTime &t)
{
    return t.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}

// Accepts the client's stamp forms; anything else means "from the start".
QString normalStamp(const QString &text)
{
    // Dashes become slashes first. So "2024-01-05 08:03" turns into "2024/01/05 08:03", fails the
    // two formats with seconds, matches "yyyy/MM/dd HH:mm" and comes back as "2024/01/05
    // 08:03:00". The first format that parses wins.
    QString t = text.trimmed();
    t.replace(QLatin1Char('-'), QLatin1Char('/'));
    for (const char *f : {"yyyy/MM/dd HH:mm:ss", "yyyy/M/d H:mm:ss", "yyyy/MM/dd HH:mm", "yyyy/M/d H:mm"}) {
        const QDateTime dt = QDateTime::fromString(t, QString::fromLatin1(f));
        if (dt.isValid())
            return stampOf(dt);
    }
    // Empty or unmatched text restarts the client from the initial stamp instead of failing the
    // request.
    return QString::fromLatin1(kInitialStamp);
}

// The client's house table: 97 columns in this order (the file format of
// the whole-database download).
const char *kHouseColumns =
    "id int, types int, userphone varchar, mycommunityid int, name varchar, buildingNo varchar, roomNo varchar, "
    "district varchar, area varchar, address varchar, author varchar, room int, hall int, floors int, allfloors int, "
    "price float, unitprice int, builtuparea float, primaryschool varchar, middleschool varchar, contacts varchar, "
    "renovation varchar, property varchar, housetype varchar, remark varchar, remarkshow int, tags varchar, "
    "follows varchar, followtime varchar, toward varchar, havekeys int, keys varchar, seetime varchar, "
    "ruzhutime varchar, source varchar, payway varchar, rentway varchar, peitao varchar, traffic varchar, "
    "createtime varchar, lasttime varchar, photo varchar, attribute varchar, havegarage int, garage varchar, "
    "propertyquan varchar, state varchar, hutype varchar, companyid int, sf int, stype int, housestatus int, "
    "unitNo varchar, storeid int, storename varchar, vrurl varchar, zuunit varchar, tongbu varchar, title varchar, "
    "describes varchar, describespicture varchar, quanjing varchar, huxingwei int, istop int, suopan int, "
    "fengpan int, hbdujia int, jindu int, lururen varchar, weihuren varchar, weituoren varchar, shikanren varchar, "
    "yaoshiren varchar, dujiaren varchar, chengjiaoren varchar, havevideo int, roomid int, dongid int, unitid int, "
    "newstate varchar, balcony int, kitchen int, anxuan int, danyuanunit varchar, dongunit varchar, cityid int, "
    "deptid int, deptname varchar, companyname varchar, shenhestatus int, aboutid int, fbcompanyid int, "
    "yinsifangwen int, heyan varchar, phonerange varchar, realuserphone varchar, isdel int";
// Community columns use the same "name type" list form as the house columns. The list serves
// twice: it builds the create statement, and it picks the JSON keys in this order when rows are
// copied.
const char *kCommunityColumns =
    "id int, companyid int, name varchar, district int, districtname varchar, areaid int, areaname varchar, "
    "othrename varchar, address varchar, pinyin varchar, lng varchar, lat varchar, years varchar, green varchar, "
    "primaryschool varchar, middleschool varchar, buildingtype varchar, propertyfee varchar, "
    "propertycompany varchar, buildingcompany varchar, buildingcount varchar, housecount varchar, picture varchar, "
    "price varchar, createtime varchar, lasttime varchar, building varchar, complete varchar, remark varchar, "
    "panid varchar, cityid int";

// Each comma-separated entry must hold a name and a type separated by one space, so "id int"
// becomes ("id", "int"). The list order is the column order of the tables built from it and of the
// values inserted into them.
QList<QPair<QString, QString>> columnsOf(const char *list)
{
    QList<QPair<QString, QString>> out;
    for (const QString &part : QString::fromLatin1(list).split(QLatin1Char(','))) {
        const QStringList kv = part.trimmed().split(QLatin1Char(' '));
        out.append({kv.at(0), kv.at(1)});
    }
    return out;
}

// ---- demo data ----------------------------------------------------------

void schema(ServerContext &ctx)
{
    // The sync queries filter by company and order by (lasttime, id), which the two sync indexes
    // match. cache_housedb holds one version/building pair per company; checkhousedb and the file
    // cache key both read it.
    ctx.db->script(QStringLiteral(R"SQL(
CREATE TABLE IF NOT EXISTS cache_houses(
  id INTEGER PRIMARY KEY, company_id INTEGER, city_id TEXT, lasttime TEXT, isdel INTEGER DEFAULT 0, data TEXT);
CREATE INDEX IF NOT EXISTS idx_cache_houses_sync ON cache_houses(company_id, lasttime, id);
CREATE TABLE IF NOT EXISTS cache_communities(
  id INTEGER PRIMARY KEY, company_id INTEGER, city_id TEXT, lasttime TEXT, isdel INTEGER DEFAULT 0, data TEXT);
CREATE INDEX IF NOT EXISTS idx_cache_comm_sync ON cache_communities(company_id, lasttime, id);
CREATE TABLE IF NOT EXISTS cache_settings(
  company_id INTEGER, key TEXT, value TEXT, PRIMARY KEY(company_id, key));
CREATE TABLE IF NOT EXISTS cache_user_lists(
  staff_id INTEGER, key TEXT, value TEXT, PRIMARY KEY(staff_id, key));
CREATE TABLE IF NOT EXISTS cache_housedb(
  company_id INTEGER PRIMARY KEY, version TEXT, building INTEGER);
)SQL"));
}

// Builds a one-element array of name and phone. It is stored as compact JSON text inside the house
// record, not as a nested array.
QString roleJson(const QString &name, const QString &phone)
{
    return compact(QJsonArray{QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("phone"), phone}}});
}

// Inserts the communities first, then houses owned by randomly drawn active staff of the demo
// company. Each house is placed in a community of its owner's city. Only called from seed when
// fresh is set.
void seedHouses(ServerContext &ctx)
{
    Db &db = *ctx.db;
    DemoRandom rnd(20260301);
    // Active staff (status 0) in id order, each with the name of their main department. The house
    // loop indexes this list, so it needs at least one row.
    const QList<QVariantMap> staff = db.query(
        QStringLiteral("SELECT s.id, s.name, s.phone, s.main_dept_id, s.city_id, d.name AS dept FROM staff s "
                       "LEFT JOIN departments d ON d.id = s.main_dept_id WHERE s.company_id = ? AND s.status = 0 "
                       "ORDER BY s.id"),
        {demo::CompanyId});
    const QList<QVariantMap> districts = db.query(QStringLiteral("SELECT id, city_id, name FROM districts ORDER BY id"));
    // Groups districts by city id text, so each community draws a district of its own city.
    // byCity[city] must hold at least one district for each of the three city ids, because ds.at()
    // below indexes into it.
    QMap<QString, QList<QVariantMap>> byCity;
    for (const QVariantMap &d : districts)
        byCity[d.value(QStringLiteral("city_id")).toString()].append(d);
    // Word pools that the demo records pick from by index.
    const QStringList estates = QString::fromUtf8(
        "锦绣 阳光 翡翠 金色 紫荆 星河 碧桂 蓝湾 枫林 望江 金沙 龙湖 天府 凤凰 御景 海棠 银杏 梧桐 丽景 观澜").split(' ');
    const QStringList suffix = QString::fromUtf8("花园 小区 家园 名苑 华庭 雅居 新城 公馆").split(' ');
    const QStringList renovations = QString::fromUtf8("毛坯 简装 中装 精装 豪装").split(' ');
    const QStringList towards = QString::fromUtf8("南 北 东 西 南北 东南 西南").split(' ');
    const QStringList types = QString::fromUtf8("住宅 公寓 别墅 商铺 写字楼").split(' ');
    const QStringList tags = QString::fromUtf8("满五唯一 地铁房 学区房 急售 带花园 电梯房").split(' ');
    const QStringList schools = QString::fromUtf8("实验小学 师范附小 第一小学 树德中学 七中 石室中学").split(' ');
    const QStringList cityIds = {QStringLiteral("510100"), QStringLiteral("500100"), QStringLiteral("610100")};

    struct Community { int id; QString city; QString name; QString district; };
    QList<Community> communities;
    // A fixed start time for every demo stamp, so the stored times do not depend on when the seed
    // runs.
    const QDateTime base(QDate(2024, 1, 1), QTime(8, 0, 0));
    // Seeds already run inside one transaction.
    {
        for (int i = 0; i < kDemoCommunities; ++i) {
            // Cities rotate by index: community 0 gets the first city id, 1 the second, 2 the
            // third, 3 the first again.
            const QString city = cityIds.at(i % cityIds.size());
            const QList<QVariantMap> &ds = byCity[city];
            const QVariantMap &d = ds.at(rnd.range(0, ds.size() - 1));
            // Each name joins an estate word (index i mod 20) with a suffix that advances once
            // every 20 communities, taken mod 8. The first 160 names are distinct pairs; from
            // community 160 onward they repeat.
            Community c{3001 + i, city, estates.at(i % estates.size()) + suffix.at((i / estates.size()) % suffix.size()),
                        d.value(QStringLiteral("name")).toString()};
            communities.append(c);
            // Communities change one minute apart from the base time, so community 239 ends 14340
            // seconds later, at 2024/01/01 11:59:00.
            const QString t = stampOf(base.addSecs(i * 60));
            // In the JSON, companyid is 0 for every fifth community. The table row is still filed
            // under the demo company, so sync and download include those communities.
            QJsonObject o{{QStringLiteral("id"), c.id},
                          {QStringLiteral("companyid"), i % 5 == 0 ? 0 : demo::CompanyId},
                          {QStringLiteral("name"), c.name},
                          {QStringLiteral("district"), d.value(QStringLiteral("id")).toInt()},
                          {QStringLiteral("districtname"), c.district},
                          {QStringLiteral("areaid"), 0},
                          {QStringLiteral("areaname"), c.district.left(2) + QStringLiteral("片区")},
                          {QStringLiteral("othrename"), QString()},
                          {QStringLiteral("address"), c.district + QStringLiteral("%1号").arg(rnd.range(1, 500))},
                          {QStringLiteral("pinyin"), QStringLiteral("xq%1").arg(c.id)},
                          {QStringLiteral("lng"), QString::number(104.0 + rnd.range(0, 2000) / 10000.0, 'f', 4)},
                          {QStringLiteral("lat"), QString::number(30.5 + rnd.range(0, 2000) / 10000.0, 'f', 4)},
                          {QStringLiteral("years"), QString::number(rnd.range(1995, 2022))},
                          {QStringLiteral("primaryschool"), schools.at(rnd.range(0, 2))},
                          {QStringLiteral("middleschool"), schools.at(rnd.range(3, 5))},
                          {QStringLiteral("price"), QString::number(rnd.range(8000, 45000))},
                          {QStringLiteral("createtime"), t},
                          {QStringLiteral("lasttime"), t},
                          {QStringLiteral("cityid"), c.city.toInt()}};
            // The row repeats id, city and change time outside the JSON, so queries can filter and
            // order without parsing data.
            db.exec(QStringLiteral("INSERT INTO cache_communities(id,company_id,city_id,lasttime,data) VALUES(?,?,?,?,?)"),
                    {c.id, demo::CompanyId, city, t, compact(o)});
        }
        // Every house has its own change time, so a stamp always marks a
        // page boundary exactly.
        for (int i = 0; i < kDemoHouses; ++i) {
            // The owner fixes the house's city, department and the name and phone used for both
            // role fields.
            const QVariantMap &owner = staff.at(rnd.range(0, staff.size() - 1));
            const QString city = owner.value(QStringLiteral("city_id")).toString();
            QList<Community> local;
            for (const Community &c : communities) {
                if (c.city == city)
                    local.append(c);
            }
            // Falls back to the first community when no community lies in the owner's city.
            const Community &c = local.isEmpty() ? communities.first() : local.at(rnd.range(0, local.size() - 1));
            const int sale = rnd.range(0, 3) ? 0 : 1;
            const double area = rnd.range(35, 260) + rnd.range(0, 9) / 10.0;
            const int unit = rnd.range(7000, 42000);
            // For type 0 the price is area times unit price divided by 10000, rounded to one
            // decimal. For example, 87.3 × 12345 / 10000 = 107.77185; times 10 rounds to 1078,
            // giving 107.8. Otherwise the price is a whole number drawn directly, and unitprice is
            // set to 0.
            const double price = sale == 0 ? qRound(area * unit / 10000.0 * 10) / 10.0 : rnd.range(800, 12000);
            // Creation stamps step 53 seconds apart from base + 3600 s.
            const QString created = stampOf(base.addSecs(3600 + i * 53));
            // Change stamps start after the last creation stamp, at base + 3600 + 20000 × 53 =
            // base + 1,063,600 s, and step 7 seconds. So house 19999 changes at 2024/01/15
            // 06:19:53.
            const QString changed = stampOf(base.addSecs(3600 + kDemoHouses * 53 + i * 7));
            const QString ownerName = owner.value(QStringLiteral("name")).toString();
            const QString ownerPhone = owner.value(QStringLiteral("phone")).toString();
            QJsonObject o{{QStringLiteral("id"), 100001 + i},
                          {QStringLiteral("types"), sale},
                          {QStringLiteral("userphone"), ownerPhone},
                          {QStringLiteral("mycommunityid"), c.id},
                          {QStringLiteral("name"), c.name},
                          {QStringLiteral("buildingNo"), QString::number(rnd.range(1, 30))},
                          {QStringLiteral("unitNo"), QString::number(rnd.range(1, 4))},
                          {QStringLiteral("roomNo"), QString::number(rnd.range(1, 33) * 100 + rnd.range(1, 6))},
                          {QStringLiteral("district"), c.district},
                          {QStringLiteral("area"), c.district.left(2) + QStringLiteral("片区")},
                          {QStringLiteral("room"), rnd.range(1, 5)},
                          {QStringLiteral("hall"), rnd.range(1, 2)},
                          {QStringLiteral("floors"), rnd.range(1, 32)},
                          {QStringLiteral("allfloors"), 33},
                          {QStringLiteral("price"), price},
                          {QStringLiteral("unitprice"), sale == 0 ? unit : 0},
                          {QStringLiteral("builtuparea"), area},
                          {QStringLiteral("primaryschool"), rnd.range(0, 2) ? QString() : schools.at(rnd.range(0, 2))},
                          {QStringLiteral("renovation"), renovations.at(rnd.range(0, renovations.size() - 1))},
                          {QStringLiteral("housetype"), types.at(rnd.range(0, 3) ? 0 : rnd.range(1, types.size() - 1))},
                          {QStringLiteral("toward"), towards.at(rnd.range(0, towards.size() - 1))},
                          {QStringLiteral("havekeys"), rnd.range(0, 1)},
                          {QStringLiteral("tags"), tags.at(rnd.range(0, tags.size() - 1))},
                          {QStringLiteral("createtime"), created},
                          {QStringLiteral("lasttime"), changed},
                          {QStringLiteral("followtime"), changed},
                          {QStringLiteral("companyid"), demo::CompanyId},
                          {QStringLiteral("sf"), 0},
                          {QStringLiteral("stype"), rnd.range(0, 4) ? 0 : 1},
                          {QStringLiteral("housestatus"), rnd.range(0, 9) ? 1 : 2},
                          {QStringLiteral("istop"), rnd.range(0, 49) ? 0 : 1},
                          {QStringLiteral("suopan"), rnd.range(0, 29) ? 0 : 1},
                          {QStringLiteral("fengpan"), 0},
                          {QStringLiteral("lururen"), roleJson(ownerName, ownerPhone)},
                          {QStringLiteral("weihuren"), roleJson(ownerName, ownerPhone)},
                          {QStringLiteral("newstate"), QStringLiteral("1")},
                          {QStringLiteral("cityid"), city.toInt()},
                          {QStringLiteral("deptid"), owner.value(QStringLiteral("main_dept_id")).toInt()},
                          {QStringLiteral("deptname"), owner.value(QStringLiteral("dept")).toString()},
                          {QStringLiteral("companyname"), QStringLiteral("安居示范")},
                          {QStringLiteral("shenhestatus"), 0},
                          {QStringLiteral("fbcompanyid"), demo::CompanyId},
                          {QStringLiteral("phonerange"), QString()},
                          {QStringLiteral("realuserphone"), QString()},
                          {QStringLiteral("isdel"), 0}};
            // The row's lasttime equals the record's lasttime, so sync order and the record agree.
            db.exec(QStringLiteral("INSERT INTO cache_houses(id,company_id,city_id,lasttime,isdel,data) VALUES(?,?,?,?,0,?)"),
                    {100001 + i, demo::CompanyId, city, changed, compact(o)});
        }
    }
    // Marks the demo company's house database as version "1", building 1. checkhousedb hands these
    // to clients, and houseDbFile folds them into its cache key.
    db.exec(QStringLiteral("INSERT OR REPLACE INTO cache_housedb(company_id,version,building) VALUES(?,?,?)"),
            {demo::CompanyId, QStringLiteral("1"), 1});
}

// Writes one row per setting key for the demo company. Some values, such as the fisherman list and
// houserepeat, are JSON text placed inside a JSON object, so clients receive them as strings that
// need a second parse.
void seedSettings(ServerContext &ctx)
{
    Db &db = *ctx.db;
    // Strings are stored as given; arrays and objects are stored as compact JSON. INSERT OR
    // REPLACE means a rerun overwrites a key instead of duplicating it.
    auto set = [&db](const QString &key, const QJsonValue &v) {
        db.exec(QStringLiteral("INSERT OR REPLACE INTO cache_settings(company_id,key,value) VALUES(?,?,?)"),
                {demo::CompanyId, key, v.isString() ? v.toString() : compact(v)});
    };
    // Splits space-separated words into objects numbered from 1. For example, "a b" becomes
    // [{id:1,name:"a"},{id:2,name:"b"}].
    auto list = [](const char *words) {
        QJsonArray arr;
        int id = 1;
        for (const QString &w : QString::fromUtf8(words).split(' '))
            arr.append(QJsonObject{{QStringLiteral("id"), id++}, {QStringLiteral("name"), w}});
        return arr;
    };
    set(QStringLiteral("housecategory"),
        QJsonObject{{QStringLiteral("zhuangxiu"), list("毛坯 简装 中装 精装 豪装")},
                    {QStringLiteral("fangchan"), list("商品房 房改房 经适房 安置房 小产权")},
                    {QStringLiteral("housetype"), list("住宅 公寓 别墅 商铺 写字楼")},
                    {QStringLiteral("hutype"), list("平层 复式 跃层 错层")},
                    {QStringLiteral("tag"), list("满五唯一 地铁房 学区房 急售 带花园 电梯房")}});
    set(QStringLiteral("housebookcategory"),
        QJsonObject{{QStringLiteral("property1"), list("个人 单位 共有")},
                    {QStringLiteral("property2"), list("70年 50年 40年")},
                    {QStringLiteral("traffic"), list("地铁 公交 BRT")},
                    {QStringLiteral("renttag"), list("拎包入住 随时看房 押一付一")},
                    {QStringLiteral("saletag"), list("满五唯一 满二 急售")},
                    {QStringLiteral("payway"), list("月付 季付 半年付 年付")},
                    {QStringLiteral("laiyuan"), list("上门 电话 网络 转介绍")},
                    {QStringLiteral("housesource"), list("上门 电话 网络 转介绍")}});
    // Fishermen: who may open the fishing log.
    const QJsonArray fishermen{QJsonObject{{QStringLiteral("yonghuid"), QString::number(demo::ManagerYonghuId)},
                                           {QStringLiteral("name"), QStringLiteral("陈总")}}};
    set(QStringLiteral("housebookconfig"),
        QJsonObject{{QStringLiteral("page"), 20},
                    {QStringLiteral("enterfresh"), 1},
                    {QStringLiteral("housepush"), 1},
                    {QStringLiteral("houserepeat"), QStringLiteral("{\"sale\":1,\"rent\":1}")},
                    {QStringLiteral("fisherman"), compact(fishermen)},
                    {QStringLiteral("bookset"), QJsonObject{{QStringLiteral("followdays"), 15}, {QStringLiteral("lockdays"), 30}}}});
    set(QStringLiteral("clientbookconfig"),
        QJsonObject{{QStringLiteral("customersaleset"), QJsonArray{QStringLiteral("姓名"), QStringLiteral("电话"), QStringLiteral("预算")}},
                    {QStringLiteral("customerrentset"), QJsonArray{QStringLiteral("姓名"), QStringLiteral("电话"), QStringLiteral("租金")}},
                    {QStringLiteral("customernewhouseset"), QJsonArray{QStringLiteral("姓名"), QStringLiteral("电话")}}});
    set(QStringLiteral("clientbookbconfig"), QJsonObject{{QStringLiteral("protectdays"), 30}, {QStringLiteral("publicdays"), 60}});
    set(QStringLiteral("publicofferconfig"),
        QJsonObject{{QStringLiteral("showsort"), QJsonArray{QStringLiteral("price"), QStringLiteral("createtime")}},
                    {QStringLiteral("search"), QJsonArray{QStringLiteral("name")}},
                    {QStringLiteral("searchsort"), QJsonArray{QStringLiteral("createtime")}}});
    set(QStringLiteral("scontractSetting"), QJsonObject{{QStringLiteral("steps"), list("签约 过户 交房")}});
    set(QStringLiteral("scontractrentsetting"), QJsonObject{{QStringLiteral("steps"), list("签约 交房")}});
    set(QStringLiteral("callsetting"), QJsonObject{{QStringLiteral("record"), 1}, {QStringLiteral("hidephone"), 1}});
    set(QStringLiteral("fendanguize"), QJsonObject{{QStringLiteral("rules"), list("录入人 维护人 成交人")}});
    set(QStringLiteral("rentfendanguize"), QJsonObject{{QStringLiteral("rules"), list("录入人 成交人")}});
    set(QStringLiteral("applist"), QJsonArray{QJsonObject{{QStringLiteral("id"), 1}, {QStringLiteral("title"), QStringLiteral("管理中心")}},
                                              QJsonObject{{QStringLiteral("id"), 2}, {QStringLiteral("title"), QStringLiteral("房源")}},
                                              QJsonObject{{QStringLiteral("id"), 3}, {QStringLiteral("title"), QStringLiteral("客源")}}});
}

// Tables are created on every start. Demo rows go in only when fresh is true, with settings before
// houses.
void seed(ServerContext &ctx, bool fresh)
{
    schema(ctx);
    if (!fresh)
        return;
    seedSettings(ctx);
    seedHouses(ctx);
}

// ---- replies ------------------------------------------------------------

QJsonValue setting(Db &db, qint64 companyId, const QString &key)
{
    // A missing row yields an empty string. setting() returns a stored object or array parsed; any
    // other value, a plain string included, comes back as the raw text.
    const QString v = db.value(QStringLiteral("SELECT value FROM cache_settings WHERE company_id = ? AND key = ?"),
                               {companyId, key})
                          .toString();
    const QJsonValue parsed = parseJson(v);
    return parsed.isUndefined() || parsed.isNull() ? QJsonValue(v) : parsed;
}

// Registers a route that answers with the caller's company setting under key, after the session
// check. The key is copied into the handler, while ctx is captured by reference and must outlive
// the server.
void replySetting(ServerContext &ctx, const char *path, const char *key)
{
    const QString k = QString::fromLatin1(key);
    api::getAndPost(ctx, path, [&ctx, k](const httplib::Request &req, httplib::Response &res) {
        Session s;
        if (!api::requireSession(ctx, req, res, s))
            return;
        api::ok(res, setting(*ctx.db, s.companyId, k));
    });
}

// The rights of a job as the permission set of the manager center's own
// application, unless the job carries a full set of its own.
QJsonArray permissionSet(Db &db, const QVariantMap &job, const QStringList &jobNames, bool manager)
{
    // A non-empty array in the job's auth column is returned unchanged. An empty array, a
    // non-array or unparsable text falls through to the set built below.
    const QJsonValue own = parseJson(job.value(QStringLiteral("auth")).toString());
    if (own.isArray() && !own.toArray().isEmpty())
        return own.toArray();
    Q_UNUSED(db)
    QList<int> rights;
    // rights is a comma list of ids such as "1, 5,137". Empty parts are skipped and each part is
    // trimmed; text that is not a number becomes 0.
    for (const QString &r : job.value(QStringLiteral("rights")).toString().split(QLatin1Char(','), Qt::SkipEmptyParts))
        rights << r.trimmed().toInt();
    const int jobId = job.value(QStringLiteral("id")).toInt();
    QJsonArray items;
    // The built set always lists these seven ids in this order. A manager has every one selected;
    // anyone else has only those found in rights.
    for (int id : {1, 3, 5, 137, 143, 170, 175}) {
        const bool selected = manager || rights.contains(id);
        QJsonObject item{{QStringLiteral("id"), id}, {QStringLiteral("selected"), selected}};
        if (id == 1 || id == 3 || id == 170) {
            // Store managers reach their own store and what is below it.
            item.insert(QStringLiteral("range"), jobId == 3 ? 4 : 0);
            // bumens holds an empty list written as JSON text, not as an array.
            item.insert(QStringLiteral("bumens"), QStringLiteral("[]"));
        }
        // For id 1, sons lists the job names this user may assign, joined by commas. It is empty
        // when id 1 is not selected, holds every job name for a manager, and otherwise holds every
        // name except the one literal excluded below.
        if (id == 1) {
            QStringList assignable;
            if (selected) {
                for (const QString &n : jobNames) {
                    if (manager || n != QStringLiteral("总经理"))
                        assignable << n;
                }
            }
            item.insert(QStringLiteral("sons"), assignable.join(QLatin1Char(',')));
        }
        items.append(item);
    }
    // The items are wrapped as a single application entry with id 1.
    return QJsonArray{QJsonObject{{QStringLiteral("id"), 1}, {QStringLiteral("title"), QStringLiteral("管理中心")},
                                  {QStringLiteral("content"), items}}};
}

// Returns the child departments of deptId in (sort, id) order, each with its staff count, whether
// the user belongs to it, and its own subtree. Each node costs two queries plus its children's.
// Recursion stops once depth passes 6, so from the route's depth 1 a tree holds at most six levels
// below the starting department.
QJsonArray departmentTree(Db &db, qint64 companyId, int deptId, const QList<int> &own, int depth)
{
    QJsonArray out;
    if (depth > 6)
        return out;
    const QList<QVariantMap> rows = db.query(
        QStringLiteral("SELECT id, name FROM departments WHERE company_id = ? AND parent_id = ? ORDER BY sort, id"),
        {companyId, deptId});
    for (const QVariantMap &r : rows) {
        const int id = r.value(QStringLiteral("id")).toInt();
        // with_down is false on every node built here; only the route's top entries set it.
        out.append(QJsonObject{{QStringLiteral("dept_id"), id},
                               {QStringLiteral("dept_name"), r.value(QStringLiteral("name")).toString()},
                               {QStringLiteral("count"), db.value(QStringLiteral("SELECT COUNT(*) FROM staff_depts WHERE dept_id = ?"), {id}).toInt()},
                               {QStringLiteral("selected"), own.contains(id)},
                               {QStringLiteral("with_down"), false},
                               {QStringLiteral("sons"), departmentTree(db, companyId, id, own, depth + 1)}});
    }
    return out;
}

// Gives the name of the database file inside the zip. It hashes the company id followed by "v2.0"
// with MD5 (company 42 hashes "42v2.0") and takes hex characters 8 to 23, sixteen in all, as
// "c-<hex>.db". The name depends only on the company id.
QString housedbFileName(qint64 companyId)
{
    const QByteArray key = QByteArray::number(companyId) + "v2.0";
    return QStringLiteral("c-%1.db").arg(QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Md5).toHex().mid(8, 16)));
}

// Builds the company's house database in the client's format and zips it.
bool buildHouseDbZip(ServerContext &ctx, qint64 companyId, const QString &zipPath, QString *version, int *building)
{
    Db &db = *ctx.db;
    // Version and building fall back to "1" and 1 when the company has no cache_housedb row. Both
    // are written into company_config and handed back through the out pointers.
    const QVariantMap meta = db.one(QStringLiteral("SELECT version, building FROM cache_housedb WHERE company_id = ?"), {companyId});
    *version = meta.value(QStringLiteral("version"), QStringLiteral("1")).toString();
    *building = meta.value(QStringLiteral("building"), 1).toInt();
    const QString dbPath = zipPath + QStringLiteral(".tmp.db");
    // Removes any leftover file from a failed build first. The create statements below would fail
    // on tables that already exist.
    QFile::remove(dbPath);
    sqlite3 *out = nullptr;
    // sqlite3_open can hand back a handle even when it fails, so the handle is closed on that path
    // too.
    if (sqlite3_open(dbPath.toUtf8().constData(), &out) != SQLITE_OK) {
        sqlite3_close(out);
        return false;
    }
    // Turns a column list into create-table definitions and marks only id as unique. For example,
    // "id int, types int" becomes "id int unique,types int".
    auto defs = [](const char *list) {
        QStringList parts;
        for (const auto &c : columnsOf(list))
            parts << (c.first == QLatin1String("id") ? QStringLiteral("%1 %2 unique") : QStringLiteral("%1 %2")).arg(c.first, c.second);
        return parts.join(QLatin1Char(','));
    };
    // Newest change times, later stored in company_config. With no rows, MAX is NULL and turns
    // into empty text, which normalStamp maps to the initial stamp.
    const QString maxHouse = db.value(QStringLiteral("SELECT MAX(lasttime) FROM cache_houses WHERE company_id = ?"), {companyId}).toString();
    const QString maxComm = db.value(QStringLiteral("SELECT MAX(lasttime) FROM cache_communities WHERE company_id = ?"), {companyId}).toString();
    // The whole build runs inside the transaction opened here and committed near the end. On any
    // failure the file is deleted, so an uncommitted state never survives.
    QString sql = QStringLiteral("BEGIN;create table house(%1);create table community(%2);"
                                 "create table company_config(id int unique,lastupdatatime varchar,community_lastupdatatime varchar,"
                                 "companyid int,version varchar,house_add_key varchar,community_add_key varchar,building int);")
                      .arg(defs(kHouseColumns), defs(kCommunityColumns));
    bool ok = sqlite3_exec(out, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    // Copies the company's live rows into the target table, reusing one prepared statement for
    // every row. It returns false only when preparing the statement fails.
    auto copy = [&](const char *table, const char *list, const QString &source) {
        const auto cols = columnsOf(list);
        QStringList marks;
        for (int i = 0; i < cols.size(); ++i)
            marks << QStringLiteral("?");
        sqlite3_stmt *st = nullptr;
        const QByteArray ins = QStringLiteral("insert into %1 values(%2)").arg(QString::fromLatin1(table), marks.join(QLatin1Char(','))).toUtf8();
        if (sqlite3_prepare_v2(out, ins.constData(), -1, &st, nullptr) != SQLITE_OK)
            return false;
        // Read in slices: each slice holds the database lock only briefly,
        // so other requests go on while the file is built.
        QList<QVariantMap> rows;
        qint64 after = -1;
        for (;;) {
            // Keyset paging: each slice takes up to 2000 rows with id above the last one seen, in
            // id order. The unary plus on company_id keeps SQLite from choosing the company index,
            // so the scan can follow the primary key in id order.
            const QList<QVariantMap> slice = db.query(
                QStringLiteral(
                    "SELECT id, data FROM %1 WHERE +company_id = ? AND isdel = 0 AND id > ? ORDER BY id LIMIT 2000")
                    .arg(source),
                {companyId, after});
            rows << slice;
            // A short slice is the last one. A total that is an exact multiple of 2000 costs one
            // extra, empty query.
            if (slice.size() < 2000)
                break;
            after = slice.last().value(QStringLiteral("id")).toLongLong();
        }
        for (const QVariantMap &r : rows) {
            // The stored JSON supplies the values, looked up by column name in list order. A row
            // whose data does not parse gives an empty object.
            const QJsonObject o = QJsonDocument::fromJson(r.value(QStringLiteral("data")).toString().toUtf8()).object();
            for (int i = 0; i < cols.size(); ++i) {
                const QJsonValue v = o.value(cols.at(i).first);
                // Numbers bind as doubles and strings as UTF-8 text. Booleans, nulls, nested
                // values and missing keys bind from an empty byte array. SQLITE_TRANSIENT makes
                // SQLite copy the bytes, which is needed because t goes out of scope on each pass.
                if (v.isDouble()) {
                    sqlite3_bind_double(st, i + 1, v.toDouble());
                } else {
                    const QByteArray t = v.isString() ? v.toString().toUtf8() : QByteArray();
                    sqlite3_bind_text(st, i + 1, t.constData(), t.size(), SQLITE_TRANSIENT);
                }
            }
            sqlite3_step(st);
            // sqlite3_reset keeps the previous bindings. Every column is rebound on the next row
            // anyway, so no value carries over from one row to the next.
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        return true;
    };
    // Short-circuits: if the house copy fails, the community copy and the config row are skipped.
    ok = ok && copy("house", kHouseColumns, QStringLiteral("cache_houses"));
    ok = ok && copy("community", kCommunityColumns, QStringLiteral("cache_communities"));
    sqlite3_stmt *cfg = nullptr;
    // company_config gets a single row with id 1. Its two key columns are empty strings, and it
    // carries the newest stamps, the company, the version and the building.
    if (ok && sqlite3_prepare_v2(out, "insert into company_config values(1,?,?,?,?,'','',?)", -1, &cfg, nullptr) == SQLITE_OK) {
        const QByteArray h = normalStamp(maxHouse).toUtf8(), c = normalStamp(maxComm).toUtf8(), v = version->toUtf8();
        sqlite3_bind_text(cfg, 1, h.constData(), h.size(), SQLITE_TRANSIENT);
        sqlite3_bind_text(cfg, 2, c.constData(), c.size(), SQLITE_TRANSIENT);
        sqlite3_bind_int64(cfg, 3, companyId);
        sqlite3_bind_text(cfg, 4, v.constData(), v.size(), SQLITE_TRANSIENT);
        sqlite3_bind_int(cfg, 5, *building);
        ok = sqlite3_step(cfg) == SQLITE_DONE;
        sqlite3_finalize(cfg);
    }
    // COMMIT runs only if every earlier step succeeded. Otherwise the connection closes with the
    // transaction open and the file is removed.
    ok = ok && sqlite3_exec(out, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(out);
    if (!ok) {
        QFile::remove(dbPath);
        return false;
    }
    QFile::remove(zipPath);
    int err = 0;
    // ZIP_TRUNCATE starts an empty archive even if a file is left at zipPath.
    zip_t *z = zip_open(zipPath.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z) {
        QFile::remove(dbPath);
        return false;
    }
    // libzip reads a file source only when the archive is closed. That is why the temporary
    // database is removed after zip_close and not before.
    zip_source_t *src = zip_source_file(z, dbPath.toUtf8().constData(), 0, -1);
    ok = src && zip_file_add(z, housedbFileName(companyId).toUtf8().constData(), src, ZIP_FL_OVERWRITE) >= 0;
    // Once zip_file_add succeeds, the archive owns the source; only a failed add leaves it to be
    // freed here.
    if (!ok && src)
        zip_source_free(src);
    // zip_close also runs after a failed add, to release the archive. The result is true only if
    // both the add and the close succeeded.
    ok = zip_close(z) == 0 && ok;
    QFile::remove(dbPath);
    return ok;
}

// The company's house database file for the current data: built once per
// version of the data, outside the database lock, and served from disk
// until the data changes. Concurrent first requests wait for one build.
QString houseDbFile(ServerContext &ctx, qint64 companyId)
{
    Db &db = *ctx.db;
    const QVariantMap meta =
        db.one(QStringLiteral("SELECT version, building FROM cache_housedb WHERE company_id = ?"), {companyId});
    const QVariantMap houses = db.one(
        QStringLiteral("SELECT MAX(lasttime) AS t, COUNT(*) AS n FROM cache_houses WHERE company_id = ?"), {companyId});
    const QVariantMap comms =
        db.one(QStringLiteral("SELECT MAX(lasttime) AS t, COUNT(*) AS n FROM cache_communities WHERE company_id = ?"),
               {companyId});
    // The cache key joins version, building, newest change time and row count for houses and for
    // communities. For the demo data that is "1|1|2024/01/15 06:19:53|20000|2024/01/01
    // 11:59:00|240". A change in any of these six values gives a new key, and so a new file name.
    const QString key =
        QStringList{meta.value(QStringLiteral("version")).toString(), meta.value(QStringLiteral("building")).toString(),
                    houses.value(QStringLiteral("t")).toString(),     houses.value(QStringLiteral("n")).toString(),
                    comms.value(QStringLiteral("t")).toString(),      comms.value(QStringLiteral("n")).toString()}
            .join(QLatin1Char('|'));
    const QString dir = ctx.dataDir + QStringLiteral("/housedb");
    QDir().mkpath(dir);
    // The file name is "<company>-<first 16 hex characters of the key's SHA-1>.zip".
    const QString name = QStringLiteral("%1-%2.zip")
                             .arg(companyId)
                             .arg(QString::fromLatin1(
                                 QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex().left(16)));
    const QString path = dir + QLatin1Char('/') + name;
    // Fast path: a file already built for this key is served without taking any lock.
    if (QFile::exists(path))
        return path;

    // One mutex per company, created on first use and never removed. The shared_ptr keeps it alive
    // while it is held outside the map lock. Different companies build in parallel, while builds
    // for the same company run one at a time.
    static std::mutex buildersMutex;
    static QHash<qint64, std::shared_ptr<std::mutex>> builders;
    std::shared_ptr<std::mutex> mine;
    {
        std::lock_guard<std::mutex> lock(buildersMutex);
        auto &m = builders[companyId];
        if (!m)
            m = std::make_shared<std::mutex>();
        mine = m;
    }
    // Only the company's own mutex is held during the build, so other companies and other requests
    // are not blocked.
    std::lock_guard<std::mutex> building(*mine);
    if (QFile::exists(path))
        return path; // built by the request this one waited for
    // Building into a ".part" name keeps the unfinished file out of both the exists check and the
    // "<company>-*.zip" cleanup pattern.
    const QString temp = path + QStringLiteral(".part");
    QString version;
    int buildingNo = 0;
    if (!buildHouseDbZip(ctx, companyId, temp, &version, &buildingNo)) {
        QFile::remove(temp);
        return QString();
    }
    // Older files of the company go; a download still reading one keeps its
    // open file.
    for (const QString &old : QDir(dir).entryList({QStringLiteral("%1-*.zip").arg(companyId)}, QDir::Files))
        QFile::remove(dir + QLatin1Char('/') + old);
    // QFile::rename does not overwrite. The target was checked absent under the company lock. If
    // the rename fails, the built file is dropped and the caller gets an empty path.
    if (!QFile::rename(temp, path)) {
        QFile::remove(temp);
        return QString();
    }
    return path;
}

// Parses stored record text for houses and communities alike. Invalid or non-object text gives an
// empty object.
QJsonObject houseRecord(const QString &data)
{
    return QJsonDocument::fromJson(data.toUtf8()).object();
}

// One sync page: the houses changed after the stamp, in change order. A
// page never splits records of the same change time, so the new stamp
// (the last record's time) resumes exactly where the page ends.
void syncPage(ServerContext &ctx, const httplib::Request &req, httplib::Response &res)
{
    Session s;
    if (!api::requireSession(ctx, req, res, s))
        return;
    Db &db = *ctx.db;
    const QVariantMap p = api::params(req);
    // Both stamps are normalized so that the string comparisons in SQL order them correctly. A
    // client that sends nothing starts from the initial stamp.
    const QString houseStamp = normalStamp(p.value(QStringLiteral("lasttime")).toString());
    const QString commStamp = normalStamp(p.value(QStringLiteral("community_lastupdatatime")).toString());

    // Records of the current second are held back until it is over: a
    // change later in the same second gets the same stamp, and "after the
    // stamp" would never show it to a client that already holds the stamp.
    // With the hold-back, nothing is missed and nothing comes twice.
    const QString before = stampOf(QDateTime::currentDateTime());
    // Example: 501 rows come back and the 501st is dropped. If the 500th row has time T and id 7,
    // rows at T with id above 7, say 9 and 12, are appended, making 502. more is then recomputed
    // as whether any row lies after T and before the held-back second, since the dropped row may
    // have been one of those appended.
    auto page = [&db, &s, &before](const QString &table, const QString &stamp, QString *newStamp, bool *more) {
        QList<QVariantMap> rows = db.query(
            QStringLiteral(
                "SELECT id, lasttime, isdel, data FROM %1 WHERE company_id = ? AND lasttime > ? AND lasttime < ? "
                "ORDER BY lasttime, id LIMIT ?")
                .arg(table),
            {s.companyId, stamp, before, kSyncPageSize + 1});
        *more = rows.size() > kSyncPageSize;
        if (*more) {
            rows.removeLast();
            const QString last = rows.last().value(QStringLiteral("lasttime")).toString();
            // Records sharing the last change time stay together.
            const QList<QVariantMap> same = db.query(
                QStringLiteral("SELECT id, lasttime, isdel, data FROM %1 WHERE company_id = ? AND lasttime = ? AND id > ? ORDER BY id")
                    .arg(table),
                {s.companyId, last, rows.last().value(QStringLiteral("id"))});
            rows << same;
            *more = db.value(QStringLiteral(
                                 "SELECT COUNT(*) FROM %1 WHERE company_id = ? AND lasttime > ? AND lasttime < ?")
                                 .arg(table),
                             {s.companyId, last, before})
                        .toInt() > 0;
        }
        *newStamp = rows.isEmpty() ? stamp : rows.last().value(QStringLiteral("lasttime")).toString();
        return rows;
    };
    // newHouse and newComm receive the page's last change time, which is its largest given the
    // ordering. When a page is empty they keep the client's own stamp.
    QString newHouse, newComm;
    bool moreHouse = false, moreComm = false;
    // Houses and communities page independently, each with its own stamp. nextpage is true if
    // either side has more; a side already caught up simply returns nothing on later calls.
    const QList<QVariantMap> houses = page(QStringLiteral("cache_houses"), houseStamp, &newHouse, &moreHouse);
    const QList<QVariantMap> comms = page(QStringLiteral("cache_communities"), commStamp, &newComm, &moreComm);
    QJsonArray housebook, dels, community, communitydels;
    // Deleted rows send only their id in dels; live rows send their full record.
    for (const QVariantMap &r : houses) {
        if (r.value(QStringLiteral("isdel")).toInt())
            dels.append(r.value(QStringLiteral("id")).toLongLong());
        else
            housebook.append(houseRecord(r.value(QStringLiteral("data")).toString()));
    }
    for (const QVariantMap &r : comms) {
        if (r.value(QStringLiteral("isdel")).toInt())
            communitydels.append(r.value(QStringLiteral("id")).toLongLong());
        else
            community.append(houseRecord(r.value(QStringLiteral("data")).toString()));
    }
    QJsonObject d{{QStringLiteral("housebook"), housebook},
                  {QStringLiteral("dels"), dels},
                  {QStringLiteral("community"), community},
                  {QStringLiteral("communitydels"), communitydels},
                  {QStringLiteral("lasttime"), QJsonObject{{QStringLiteral("lastupdatatime"), newHouse},
                                                           {QStringLiteral("community_lastupdatatime"), newComm}}},
                  {QStringLiteral("nextpage"), moreHouse || moreComm}};
    const QList<QVariantMap> lists = db.query(QStringLiteral("SELECT key, value FROM cache_user_lists WHERE staff_id = ?"), {s.staffId});
    // These six keys are always present, defaulting to empty arrays. Stored lists for this staff
    // member overwrite them, and any other stored key is added as is. A stored value that is not a
    // JSON array or object becomes null.
    for (const char *k : {"collection", "likehistory", "history", "readhistory", "newremindinfo", "noticehistory"})
        d.insert(QString::fromLatin1(k), QJsonArray());
    for (const QVariantMap &l : lists)
        d.insert(l.value(QStringLiteral("key")).toString(), parseJson(l.value(QStringLiteral("value")).toString()));
    api::ok(res, d);
}

void routes(ServerContext &ctx)
{
    api::getAndPost(ctx, "/account/initialize", [&ctx](const httplib::Request &req, httplib::Response &res) {
        Session s;
        if (!api::requireSession(ctx, req, res, s))
            return;
        Db &db = *ctx.db;
        // One joined query gives the user, their job, department and company. The left joins keep
        // a user with no job or department, leaving those names empty.
        const QVariantMap me = db.one(
            QStringLiteral("SELECT s.*, j.name AS jobname, c.name AS companyname, c.short_name, c.city_id AS company_city, "
                           "c.joint_sale_id, d.name AS deptname FROM staff s JOIN company c ON c.id = s.company_id "
                           "LEFT JOIN jobs j ON j.id = s.job_id LEFT JOIN departments d ON d.id = s.main_dept_id WHERE s.id = ?"),
            {s.staffId});
        const QVariantMap city = db.one(QStringLiteral("SELECT name, lng, lat FROM cities WHERE id = ?"),
                                        {me.value(QStringLiteral("city_id"))});
        const QVariantMap companyCity = db.one(QStringLiteral("SELECT lng, lat FROM cities WHERE id = ?"),
                                               {me.value(QStringLiteral("company_city"))});
        // Managers get the fixed job label instead of their job's name. redovov is 1 whenever the
        // company's joint_sale_id text is anything other than "0". lng and lat come from the
        // company's city with six decimals; a missing city gives "0.000000".
        QJsonObject o{{QStringLiteral("cityid"), me.value(QStringLiteral("city_id")).toString()},
                      {QStringLiteral("cityname"), city.value(QStringLiteral("name")).toString()},
                      {QStringLiteral("companyid"), QString::number(s.companyId)},
                      {QStringLiteral("userid"), QString::number(s.staffId)},
                      {QStringLiteral("yonghuid"), QString::number(s.yonghuId)},
                      {QStringLiteral("name"), me.value(QStringLiteral("name")).toString()},
                      {QStringLiteral("phone"), me.value(QStringLiteral("phone")).toString()},
                      {QStringLiteral("storeid"), me.value(QStringLiteral("main_dept_id")).toString()},
                      {QStringLiteral("storename"), me.value(QStringLiteral("deptname")).toString()},
                      {QStringLiteral("jobname"), s.isManager ? QStringLiteral("管理员") : me.value(QStringLiteral("jobname")).toString()},
                      {QStringLiteral("jobid"), me.value(QStringLiteral("job_id")).toString()},
                      {QStringLiteral("ismanager"), s.isManager ? 1 : 0},
                      {QStringLiteral("redovov"), me.value(QStringLiteral("joint_sale_id")).toString() != QLatin1String("0") ? 1 : 0},
                      {QStringLiteral("companyname"), me.value(QStringLiteral("companyname")).toString()},
                      {QStringLiteral("companyshortname"), me.value(QStringLiteral("short_name")).toString()},
                      {QStringLiteral("lng"), QString::number(companyCity.value(QStringLiteral("lng")).toDouble(), 'f', 6)},
                      {QStringLiteral("lat"), QString::number(companyCity.value(QStringLiteral("lat")).toDouble(), 'f', 6)},
                      {QStringLiteral("service"), QJsonObject{{QStringLiteral("name"), QStringLiteral("客服小安")},
                                                              {QStringLiteral("phone"), QStringLiteral("400-800-1001")}}}};
        api::ok(res, o);
    });

    api::getAndPost(ctx, "/workcenter/currentauth", [&ctx](const httplib::Request &req, httplib::Response &res) {
        Session s;
        if (!api::requireSession(ctx, req, res, s))
            return;
        Db &db = *ctx.db;
        // The user's job row and every job name of the company in (sort, id) order feed
        // permissionSet, which uses them together with the manager flag.
        const QVariantMap job = db.one(QStringLiteral("SELECT j.* FROM staff s JOIN jobs j ON j.id = s.job_id WHERE s.id = ?"),
                                       {s.staffId});
        QStringList names;
        for (const QVariantMap &j : db.query(QStringLiteral("SELECT name FROM jobs WHERE company_id = ? ORDER BY sort, id"), {s.companyId}))
            names << j.value(QStringLiteral("name")).toString();
        api::ok(res, permissionSet(db, job, names, s.isManager));
    });

    api::getAndPost(ctx, "/workcenter/jobposts", [&ctx](const httplib::Request &req, httplib::Response &res) {
        Session s;
        if (!api::requireSession(ctx, req, res, s))
            return;
        // redovov=1 hands the request to joint::jobPosts. Otherwise each job is returned with
        // every column except auth and company_id, converted through api::toJson.
        if (api::params(req).value(QStringLiteral("redovov")).toString() == QLatin1String("1")) {
            joint::jobPosts(ctx, s, res);
            return;
        }
        QJsonArray out;
        for (const QVariantMap &j : ctx.db->query(QStringLiteral("SELECT * FROM jobs WHERE company_id = ? ORDER BY sort, id"),
                                                  {s.companyId})) {
            QJsonObject o;
            for (auto it = j.cbegin(); it != j.cend(); ++it) {
                if (it.key() != QLatin1String("auth") && it.key() != QLatin1String("company_id"))
                    o.insert(it.key(), api::toJson(it.value()));
            }
            out.append(o);
        }
        api::ok(res, out);
    });

    api::getAndPost(ctx, "/omp/emp/dept_staff_info", [&ctx](const httplib::Request &req, httplib::Response &res) {
        Session s;
        if (!api::requireSession(ctx, req, res, s))
            return;
        Db &db = *ctx.db;
        const QVariantMap p = api::params(req);
        if (p.value(QStringLiteral("userid")).toString() == QLatin1String("-1")) {
            // Who takes over a leaver's records: the company's manager.
            const QVariantMap m = db.one(QStringLiteral("SELECT id, yonghuid, name FROM staff WHERE company_id = ? AND is_manager = 1 "
                                                        "ORDER BY id LIMIT 1"),
                                         {s.companyId});
            // Both userid and yonghuid carry the manager's yonghuid. If the company has no manager
            // row, both are empty strings.
            api::ok(res, QJsonObject{{QStringLiteral("userid"), m.value(QStringLiteral("yonghuid")).toString()},
                                     {QStringLiteral("yonghuid"), m.value(QStringLiteral("yonghuid")).toString()},
                                     {QStringLiteral("name"), m.value(QStringLiteral("name")).toString()}});
            return;
        }
        // The user's own departments become the top entries, marked selected and with_down, with
        // their children built by departmentTree from depth 1. A department listed twice for the
        // user appears twice, and an own department nested under another own one appears both at
        // the top and inside.
        QList<int> own;
        for (const QVariantMap &r : db.query(QStringLiteral("SELECT dept_id FROM staff_depts WHERE staff_id = ?"), {s.staffId}))
            own << r.value(QStringLiteral("dept_id")).toInt();
        QJsonArray tree;
        for (int id : own) {
            const QVariantMap d = db.one(QStringLiteral("SELECT id, name FROM departments WHERE id = ?"), {id});
            if (d.isEmpty())
                continue;
            tree.append(QJsonObject{{QStringLiteral("dept_id"), id},
                                    {QStringLiteral("dept_name"), d.value(QStringLiteral("name")).toString()},
                                    {QStringLiteral("count"), db.value(QStringLiteral("SELECT COUNT(*) FROM staff_depts WHERE dept_id = ?"), {id}).toInt()},
                                    {QStringLiteral("selected"), true},
                                    {QStringLiteral("with_down"), true},
                                    {QStringLiteral("sons"), departmentTree(db, s.companyId, id, own, 1)}});
        }
        // Here userid is the staff id, unlike the "-1" case above, which returns a yonghuid.
        api::ok(res, QJsonObject{{QStringLiteral("userid"), QString::number(s.staffId)}, {QStringLiteral("bumens"), tree}});
    });

    api::getAndPost(ctx, "/lmai/user/info", [&ctx](const httplib::Request &req, httplib::Response &res) {
        Session s;
        if (!api::requireSession(ctx, req, res, s))
            return;
        // The company's joint_sale_id is returned as text, next to the manager flag.
        const QString joint = ctx.db->value(QStringLiteral("SELECT joint_sale_id FROM company WHERE id = ?"), {s.companyId}).toString();
        api::ok(res, QJsonObject{{QStringLiteral("lmcompanyid"), joint}, {QStringLiteral("manager"), s.isManager ? 1 : 0}});
    });

    api::getAndPost(ctx, "/app/getdistric", [&ctx](const httplib::Request &req, httplib::Response &res) {
        Session s;
        if (!api::requireSession(ctx, req, res, s))
            return;
        QJsonArray out;
        // The company's main city comes first, then the others by id. Each district gets one area
        // name built the same way as the demo records' area field: its first two characters plus a
        // fixed suffix.
        for (const QVariantMap &c : ctx.db->query(QStringLiteral("SELECT c.id, c.name FROM company_cities cc JOIN cities c ON c.id = cc.city_id "
                                                                 "WHERE cc.company_id = ? ORDER BY cc.is_main DESC, c.id"),
                                                  {s.companyId})) {
            QJsonArray ds;
            for (const QVariantMap &d : ctx.db->query(QStringLiteral("SELECT id, name FROM districts WHERE city_id = ? ORDER BY id"),
                                                      {c.value(QStringLiteral("id"))})) {
                const QString name = d.value(QStringLiteral("name")).toString();
                ds.append(QJsonObject{{QStringLiteral("id"), d.value(QStringLiteral("id")).toString()},
                                      {QStringLiteral("name"), name},
                                      {QStringLiteral("areas"), QJsonArray{name.left(2) + QStringLiteral("片区")}}});
            }
            out.append(QJsonObject{{QStringLiteral("cityid"), c.value(QStringLiteral("id")).toString()},
                                   {QStringLiteral("cityname"), c.value(QStringLiteral("name")).toString()},
                                   {QStringLiteral("districts"), ds}});
        }
        api::ok(res, out);
    });

    // Each line binds one client path to one cache_settings key, answered through setting().
    replySetting(ctx, "/publics/housecategory", "housecategory");
    replySetting(ctx, "/app/gethousebookcategory", "housebookcategory");
    replySetting(ctx, "/app/gethousebookconfig", "housebookconfig");
    replySetting(ctx, "/app/getclientbookconfig", "clientbookconfig");
    replySetting(ctx, "/app/getclientbookbconfig", "clientbookbconfig");
    replySetting(ctx, "/app/getpublicofferconfig", "publicofferconfig");
    replySetting(ctx, "/app/scontractSetting", "scontractSetting");
    replySetting(ctx, "/app/scontractrentsetting", "scontractrentsetting");
    replySetting(ctx, "/call/getsetting", "callsetting");
    replySetting(ctx, "/fd/getfendanguize", "fendanguize");
    replySetting(ctx, "/fd/GetRentFendanguize", "rentfendanguize");
    replySetting(ctx, "/softpack/corvanPcAppPosts", "applist");

    api::getAndPost(ctx, "/black/cityList", [&ctx](const httplib::Request &req, httplib::Response &res) {
        Session s;
        if (!api::requireSession(ctx, req, res, s))
            return;
        QJsonArray out;
        // Lists every city in the table, not only the company's cities.
        for (const QVariantMap &c : ctx.db->query(QStringLiteral("SELECT id, name FROM cities ORDER BY id")))
            out.append(QJsonObject{{QStringLiteral("cityid"), c.value(QStringLiteral("id")).toString()},
                                   {QStringLiteral("name"), c.value(QStringLiteral("name")).toString()}});
        api::ok(res, out);
    });

    api::getAndPost(ctx, "/community/search/range", [&ctx](const httplib::Request &req, httplib::Response &res) {
        Session s;
        if (!api::requireSession(ctx, req, res, s))
            return;
        // Returns at most 20 live communities of the company in the given city, in id order, and
        // only their id and name.
        const QString city = api::params(req).value(QStringLiteral("cityid")).toString();
        QJsonArray out;
        for (const QVariantMap &c : ctx.db->query(QStringLiteral("SELECT data FROM cache_communities WHERE company_id = ? AND city_id = ? "
                                                                 "AND isdel = 0 ORDER BY id LIMIT 20"),
                                                  {s.companyId, city})) {
            const QJsonObject o = houseRecord(c.value(QStringLiteral("data")).toString());
            out.append(QJsonObject{{QStringLiteral("id"), o.value(QStringLiteral("id"))}, {QStringLiteral("name"), o.value(QStringLiteral("name"))}});
        }
        api::ok(res, out);
    });

    api::getAndPost(ctx, "/apiv3_0_1/ArCheckApplyRecordCtr/isSetPrime", [&ctx](const httplib::Request &req, httplib::Response &res) {
        Session s;
        if (!api::requireSession(ctx, req, res, s))
            return;
        // isSetPrime simply mirrors the manager flag.
        api::ok(res, QJsonObject{{QStringLiteral("isSetPrime"), s.isManager ? 1 : 0}});
    });

    api::getAndPost(ctx, "/hbook/checkhousedb", [&ctx](const httplib::Request &req, httplib::Response &res) {
        Session s;
        if (!api::requireSession(ctx, req, res, s))
            return;
        const QVariantMap p = api::params(req);
        // Example: the server holds version "1", building 1. A client sending no version and
        // lasttime "2018/01/01 00:00:00" is fresh and gets the link. One sending version "1" and
        // building "1" gets an empty answer and syncs. One sending version "1" and building "2" is
        // outdated and gets the link. Without a cache_housedb row, the answer is always empty.
        const QVariantMap meta = ctx.db->one(QStringLiteral("SELECT version, building FROM cache_housedb WHERE company_id = ?"), {s.companyId});
        const QString version = p.value(QStringLiteral("version")).toString();
        // The stamp is compared as sent, not normalized, so a dashed spelling of the initial stamp
        // does not count as fresh.
        const QString stamp = p.value(QStringLiteral("lasttime")).toString();
        // A fresh client (no build, no house synced since the clients' first
        // stamp) or one holding an older build fetches the house database
        // whole; everyone else syncs what changed.
        const bool fresh = version.isEmpty() && (stamp.isEmpty() || stamp == QLatin1String("2018/01/01 00:00:00"));
        const bool outdated = !version.isEmpty()
            && (version != meta.value(QStringLiteral("version")).toString()
                || p.value(QStringLiteral("building")).toString() != meta.value(QStringLiteral("building")).toString());
        if (!meta.isEmpty() && (fresh || outdated)) {
            // The link carries version and building for the client. The download handler ignores
            // them and builds from the current data.
            api::ok(res, QStringLiteral("%1hbook/housedb.zip?version=%2&building=%3")
                             .arg(ctx.baseUrl, meta.value(QStringLiteral("version")).toString(),
                                  meta.value(QStringLiteral("building")).toString()));
            return;
        }
        api::ok(res, QString());
    });

    // The file itself; the download carries the session like every request.
    ctx.http->Get("/hbook/housedb.zip", [&ctx](const httplib::Request &req, httplib::Response &res) {
        Session s;
        if (!api::requireSession(ctx, req, res, s))
            return;
        // A failed build gives an empty path, answered with status 500. A good file is read wholly
        // into memory and sent as the response body.
        const QString zipPath = houseDbFile(ctx, s.companyId);
        QFile f(zipPath);
        if (zipPath.isEmpty() || !f.open(QIODevice::ReadOnly)) {
            api::fail(res, 500, QStringLiteral("房源库生成失败"));
            return;
        }
        res.set_content(f.readAll().toStdString(), "application/zip");
    });

    // Both paths share one handler and so behave the same.
    api::getAndPost(ctx, "/app/synchousebook", [&ctx](const httplib::Request &req, httplib::Response &res) { syncPage(ctx, req, res); });
    api::getAndPost(ctx, "/app/RedovovSyncHousebook", [&ctx](const httplib::Request &req, httplib::Response &res) { syncPage(ctx, req, res); });

    api::getAndPost(ctx, "/app/synchouseInfo", [&ctx](const httplib::Request &req, httplib::Response &res) {
        Session s;
        if (!api::requireSession(ctx, req, res, s))
            return;
        bool ok = false;
        // An id that does not parse as a number, or that names no house of this company, gets a
        // 404. Deleted houses are still returned, and the row's isdel column is written over the
        // record's own field.
        const qint64 id = api::params(req).value(QStringLiteral("id")).toString().toLongLong(&ok);
        const QVariantMap r = ok ? ctx.db->one(QStringLiteral("SELECT isdel, data FROM cache_houses WHERE id = ? AND company_id = ?"),
                                               {id, s.companyId})
                                 : QVariantMap();
        if (r.isEmpty()) {
            api::fail(res, 404, QStringLiteral("房源不存在"));
            return;
        }
        QJsonObject o = houseRecord(r.value(QStringLiteral("data")).toString());
        o.insert(QStringLiteral("isdel"), r.value(QStringLiteral("isdel")).toInt());
        api::ok(res, o);
    });

    api::getAndPost(ctx, "/app/SyncHousebookDetail", [&ctx](const httplib::Request &req, httplib::Response &res) {
        Session s;
        if (!api::requireSession(ctx, req, res, s))
            return;
        const QVariantMap p = api::params(req);
        // table is only ever one of the two fixed names used below. Ids are skipped when they are
        // not numeric, are missing, are deleted or belong to another company. The output follows
        // the order of the request.
        auto fetch = [&](const QString &table, const QString &ids) {
            QJsonArray out;
            for (const QString &part : ids.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                bool ok = false;
                const qint64 id = part.trimmed().toLongLong(&ok);
                if (!ok)
                    continue;
                const QVariantMap r = ctx.db->one(QStringLiteral("SELECT data FROM %1 WHERE id = ? AND company_id = ? AND isdel = 0").arg(table),
                                                  {id, s.companyId});
                if (!r.isEmpty())
                    out.append(houseRecord(r.value(QStringLiteral("data")).toString()));
            }
            return out;
        };
        api::ok(res, QJsonObject{{QStringLiteral("housebook"), fetch(QStringLiteral("cache_houses"), p.value(QStringLiteral("houseids")).toString())},
                                 {QStringLiteral("community"), fetch(QStringLiteral("cache_communities"), p.value(QStringLiteral("communityids")).toString())}});
    });
}

} // namespace

KV_SERVER_SEED(10, seed)
KV_SERVER_ROUTES(routes)
