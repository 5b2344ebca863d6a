// Multi-city: the national city list, the company's cities (adding and
// removing) and the districts of a city.
#include "DemoData.h"
#include "ServerCore.h"

#include <QRegularExpression>

#include <httplib.h>

namespace {

// Strips every character the regex class \s matches, inner ones included, so " 杭 州 " becomes "杭州"
// before the text is used as a search key.
QString blankless(QString s)
{
    s.remove(QRegularExpression(QStringLiteral("\\s")));
    return s;
}

// A LIKE pattern matching text anywhere, with the text's own wildcards
// taken literally (used with ESCAPE '\').
QString containsPattern(QString text)
{
    // Backslashes are doubled first so the escapes added for '%' and '_' on the next lines are not
    // doubled again; "5%_x" becomes "%5\%\_x%".
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    text.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    // An empty text gives "%%", which LIKE matches against any non-NULL value.
    return QLatin1Char('%') + text + QLatin1Char('%');
}

// A whole positive number parameter; 0 when absent or not one.
qint64 idParam(const QVariantMap &p, const QString &key)
{
    bool ok = false;
    // Surrounding blanks are trimmed, but any other non-digit fails the parse: " 7 " gives 7,
    // while "7a", "-3" and "0" all give 0.
    const qint64 v = p.value(key).toString().trimmed().toLongLong(&ok);
    return ok && v > 0 ? v : 0;
}

// Checks the session first and stops there if it fails; a valid session that is not a manager gets
// a 405 reply. On true, s holds the caller's session.
bool requireManager(ServerContext &ctx, const httplib::Request &req, httplib::Response &res, Session &s)
{
    if (!api::requireSession(ctx, req, res, s))
        return false;
    if (!s.isManager) {
        api::fail(res, 405, QStringLiteral("只有管理员才能管理公司城市！"));
        return false;
    }
    return true;
}

} // namespace

static void routes(ServerContext &ctx)
{
    // Every city of the country, filtered by name.
    api::getAndPost(ctx, "/Mcitys/citys", [&ctx](const httplib::Request &req, httplib::Response &res) {
        Session s;
        if (!api::requireSession(ctx, req, res, s))
            return;
        // The search text loses all whitespace and is cut to 50 characters; with no "keys" the
        // pattern matches every city.
        const QString keys = blankless(api::params(req).value(QStringLiteral("keys")).toString()).left(50);
        // The correlated COUNT gives, per city, how many links the caller's company has to it. The
        // same pattern is bound twice, so a key matches either the city name or the province.
        const QList<QVariantMap> rows = ctx.db->query(
            QStringLiteral(
                "SELECT c.id, c.name, c.province, "
                "(SELECT COUNT(*) FROM company_cities cc WHERE cc.company_id = ? AND cc.city_id = c.id) AS opened "
                "FROM cities c WHERE c.name LIKE ? ESCAPE '\\' OR c.province LIKE ? ESCAPE '\\' "
                "ORDER BY c.id"),
            {s.companyId, containsPattern(keys), containsPattern(keys)});
        QJsonArray out;
        for (const QVariantMap &r : rows) {
            // The id is read as text and then converted, so a non-numeric value turns into 0.
            out.append(QJsonObject{{QStringLiteral("id"), r.value(QStringLiteral("id")).toString().toInt()},
                                   {QStringLiteral("name"), r.value(QStringLiteral("name")).toString()},
                                   {QStringLiteral("province"), r.value(QStringLiteral("province")).toString()},
                                   {QStringLiteral("isopen"), r.value(QStringLiteral("opened")).toInt() > 0}});
        }
        api::ok(res, out);
    });

    api::getAndPost(ctx, "/Mcitys/AddMoreCity", [&ctx](const httplib::Request &req, httplib::Response &res) {
        Session s;
        if (!requireManager(ctx, req, res, s))
            return;
        // A missing or malformed cityid becomes 0 and is rejected by the check below.
        const qint64 cityId = idParam(api::params(req), QStringLiteral("cityid"));
        const QVariantMap city =
            ctx.db->one(QStringLiteral("SELECT id, name FROM cities WHERE id = ?"), {QString::number(cityId)});
        // cityId <= 0 is tested as well as the lookup, so id 0 is refused even if a city row with
        // that id existed.
        if (cityId <= 0 || city.isEmpty()) {
            api::fail(res, 405, QStringLiteral("该城市不存在！"));
            return;
        }
        // Refuses a city the company already has, so no duplicate link is added; the reply names
        // the city.
        if (ctx.db
                ->value(QStringLiteral("SELECT COUNT(*) FROM company_cities WHERE company_id = ? AND city_id = ?"),
                        {s.companyId, QString::number(cityId)})
                .toInt() > 0) {
            api::fail(res, 405,
                      QStringLiteral("城市【%1】已经开通了！").arg(city.value(QStringLiteral("name")).toString()));
            return;
        }
        // Added cities always get is_main 0, which keeps them removable through MoreCityDel.
        ctx.db->exec(QStringLiteral("INSERT INTO company_cities(company_id, city_id, is_main, created) "
                                    "VALUES(?, ?, 0, datetime('now', 'localtime'))"),
                     {s.companyId, QString::number(cityId)});
        api::ok(res, QJsonValue::Null, QStringLiteral("添加成功！"));
    });

    api::getAndPost(ctx, "/Mcitys/MoreCityDel", [&ctx](const httplib::Request &req, httplib::Response &res) {
        Session s;
        if (!requireManager(ctx, req, res, s))
            return;
        const qint64 cityId = idParam(api::params(req), QStringLiteral("cityid"));
        // Reads the company's link row for the city; a missing row covers both a bad id and a city
        // the company never opened.
        const QVariantMap row =
            ctx.db->one(QStringLiteral("SELECT is_main FROM company_cities WHERE company_id = ? AND city_id = ?"),
                        {s.companyId, QString::number(cityId)});
        if (cityId <= 0 || row.isEmpty()) {
            api::fail(res, 405, QStringLiteral("公司未开通该城市！"));
            return;
        }
        // The company's own city carries its account; it stays.
        if (row.value(QStringLiteral("is_main")).toInt() == 1) {
            api::fail(res, 405, QStringLiteral("公司所在城市不能删除！"));
            return;
        }
        // Only the company's link is removed; the city itself stays in the national list.
        ctx.db->exec(QStringLiteral("DELETE FROM company_cities WHERE company_id = ? AND city_id = ?"),
                     {s.companyId, QString::number(cityId)});
        api::ok(res, QJsonValue::Null, QStringLiteral("删除成功！"));
    });

    api::getAndPost(ctx, "/app/getcitydistrict", [&ctx](const httplib::Request &req, httplib::Response &res) {
        Session s;
        if (!api::requireSession(ctx, req, res, s))
            return;
        // A bad or missing city parameter gives 0, and the query then returns an empty list, not
        // an error.
        const qint64 cityId = idParam(api::params(req), QStringLiteral("city"));
        QJsonArray out;
        for (const QVariantMap &d :
             ctx.db->query(QStringLiteral("SELECT id, name FROM districts WHERE city_id = ? ORDER BY id"),
                           {QString::number(cityId)}))
            out.append(QJsonObject{{QStringLiteral("id"), d.value(QStringLiteral("id")).toString().toInt()},
                                   {QStringLiteral("name"), d.value(QStringLiteral("name")).toString()}});
        api::ok(res, out);
    });
}
KV_SERVER_ROUTES(routes)

// The national list beside the few cities the core seed opens for the
// company; two more of them get their districts.
static void seed(ServerContext &ctx, bool fresh)
{
    // Seeds only a freshly created database.
    if (!fresh)
        return;
    Db &db = *ctx.db;
    struct City
    {
        const char *id;
        const char *name;
        const char *province;
        double lng;
        double lat;
    };
    // Ids are kept as text and bound as strings; coordinates are bound as doubles.
    const City cities[] = {
        {"110100", "北京", "北京", 116.407, 39.904},    {"120100", "天津", "天津", 117.201, 39.084},
        {"130100", "石家庄", "河北", 114.514, 38.042},  {"130200", "唐山", "河北", 118.180, 39.630},
        {"140100", "太原", "山西", 112.549, 37.870},    {"150100", "呼和浩特", "内蒙古", 111.749, 40.842},
        {"210100", "沈阳", "辽宁", 123.431, 41.805},    {"210200", "大连", "辽宁", 121.614, 38.914},
        {"220100", "长春", "吉林", 125.323, 43.817},    {"230100", "哈尔滨", "黑龙江", 126.535, 45.803},
        {"310100", "上海", "上海", 121.473, 31.230},    {"320100", "南京", "江苏", 118.796, 32.060},
        {"320200", "无锡", "江苏", 120.312, 31.491},    {"320500", "苏州", "江苏", 120.585, 31.299},
        {"330100", "杭州", "浙江", 120.155, 30.274},    {"330200", "宁波", "浙江", 121.550, 29.875},
        {"330300", "温州", "浙江", 120.699, 27.994},    {"340100", "合肥", "安徽", 117.227, 31.821},
        {"350100", "福州", "福建", 119.296, 26.074},    {"350200", "厦门", "福建", 118.089, 24.480},
        {"360100", "南昌", "江西", 115.858, 28.683},    {"370100", "济南", "山东", 117.121, 36.651},
        {"370200", "青岛", "山东", 120.383, 36.067},    {"410100", "郑州", "河南", 113.625, 34.747},
        {"420100", "武汉", "湖北", 114.305, 30.593},    {"430100", "长沙", "湖南", 112.939, 28.228},
        {"440100", "广州", "广东", 113.264, 23.129},    {"440300", "深圳", "广东", 114.058, 22.543},
        {"440400", "珠海", "广东", 113.577, 22.271},    {"440600", "佛山", "广东", 113.122, 23.021},
        {"441900", "东莞", "广东", 113.752, 23.021},    {"450100", "南宁", "广西", 108.366, 22.817},
        {"460100", "海口", "海南", 110.199, 20.044},    {"460200", "三亚", "海南", 109.512, 18.253},
        {"510700", "绵阳", "四川", 104.679, 31.467},    {"511300", "南充", "四川", 106.111, 30.837},
        {"510600", "德阳", "四川", 104.398, 31.127},    {"511100", "乐山", "四川", 103.766, 29.552},
        {"540100", "拉萨", "西藏", 91.132, 29.660},     {"620100", "兰州", "甘肃", 103.834, 36.061},
        {"630100", "西宁", "青海", 101.778, 36.617},    {"640100", "银川", "宁夏", 106.231, 38.487},
        {"650100", "乌鲁木齐", "新疆", 87.617, 43.826},
    };
    // INSERT OR IGNORE keeps any row already present with the same key, so existing cities are
    // neither duplicated nor overwritten.
    for (const City &c : cities)
        db.exec(QStringLiteral("INSERT OR IGNORE INTO cities(id,name,province,lng,lat) VALUES(?,?,?,?,?)"),
                {QString::fromLatin1(c.id), QString::fromUtf8(c.name), QString::fromUtf8(c.province), c.lng, c.lat});

    struct Districts
    {
        const char *city;
        const char *names;
    };
    // Each entry lists one city's district names separated by single spaces.
    const Districts more[] = {
        {"110100", "东城区 西城区 朝阳区 丰台区 石景山区 海淀区 通州区 昌平区 大兴区"},
        {"310100", "黄浦区 徐汇区 长宁区 静安区 普陀区 虹口区 杨浦区 浦东新区 闵行区"},
        {"440300", "罗湖区 福田区 南山区 宝安区 龙岗区 龙华区"},
    };
    for (const Districts &d : more) {
        const QString city = QString::fromLatin1(d.city);
        // Splits on single spaces only, so two spaces in a row would give an empty district name.
        const QStringList names = QString::fromUtf8(d.names).split(QLatin1Char(' '));
        // District ids join the first four digits of the city id with the 1-based index padded to
        // two digits: Beijing "110100" with i = 0 gives "110101", and Shanghai's ninth name gives
        // "310109".
        for (int i = 0; i < names.size(); ++i)
            db.exec(QStringLiteral("INSERT OR IGNORE INTO districts(id,city_id,name) VALUES(?,?,?)"),
                    {QStringLiteral("%1%2").arg(city.left(4)).arg(i + 1, 2, 10, QLatin1Char('0')), city, names.at(i)});
    }
}
KV_SERVER_SEED(50, seed)
