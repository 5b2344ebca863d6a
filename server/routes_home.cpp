// Home page, company settings and the person-or-department chooser:
// banners, the company record and its verification, the company's cities,
// the password re-check and the organization walk of the chooser.
#include "DemoData.h"
#include "ServerCore.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QSet>

#include <httplib.h>

#include <cmath>

namespace {

// Folder under ctx.dataDir; writeAssets fills it and the /static/home route serves files from it.
const char *kAssetFolder = "home_assets";

QString assetDir(const ServerContext &ctx)
{
    return ctx.dataDir + QLatin1Char('/') + QLatin1String(kAssetFolder);
}

// ctx.baseUrl is joined without a separator, so it is expected to end with a slash. The path it
// builds matches the /static/home/ route registered below.
QString assetUrl(const ServerContext &ctx, const QString &name)
{
    return ctx.baseUrl + QStringLiteral("static/home/") + name;
}

// Stored picture references are file names of the asset folder or full
// addresses (uploads); the client always gets a full address.
QString pictureUrl(const ServerContext &ctx, const QString &ref)
{
    // An empty reference stays empty, and anything containing "://" passes unchanged. A bare name
    // such as "banner1.png" becomes baseUrl + "static/home/banner1.png".
    if (ref.isEmpty() || ref.contains(QLatin1String("://")))
        return ref;
    return assetUrl(ctx, ref);
}

// Splits a comma-separated list, skips empty pieces, trims each one and rewrites it through
// pictureUrl. "a.png,,b.png" gives two full addresses joined by a comma, and empty input gives an
// empty string.
QString joinPictures(const ServerContext &ctx, const QString &refs)
{
    QStringList out;
    for (const QString &r : refs.split(QLatin1Char(','), Qt::SkipEmptyParts))
        out << pictureUrl(ctx, r.trimmed());
    return out.join(QLatin1Char(','));
}

// ---- demo pictures ------------------------------------------------------
// Drawn without text: the server has no GUI application and so no fonts.

void drawHouse(QPainter &p, const QRectF &r, const QColor &wall, const QColor &roof)
{
    // The roof is a triangle whose eaves stick out a tenth of the width on each side at 40% of the
    // height and whose ridge is the top centre. The wall fills the lower 60%.
    QPainterPath roofPath;
    roofPath.moveTo(r.left() - r.width() * 0.1, r.top() + r.height() * 0.4);
    roofPath.lineTo(r.center().x(), r.top());
    roofPath.lineTo(r.right() + r.width() * 0.1, r.top() + r.height() * 0.4);
    roofPath.closeSubpath();
    p.fillPath(roofPath, roof);
    const QRectF body(r.left(), r.top() + r.height() * 0.4, r.width(), r.height() * 0.6);
    p.fillRect(body, wall);
    const QColor glass(255, 255, 255, 200);
    // w is a fifth of the house width. Two w-by-w windows sit near the upper corners of the wall,
    // and a 0.9w by 1.5w door stands at the bottom centre in a lighter roof colour.
    const qreal w = r.width() / 5;
    p.fillRect(QRectF(body.left() + w * 0.6, body.top() + w * 0.5, w, w), glass);
    p.fillRect(QRectF(body.right() - w * 1.6, body.top() + w * 0.5, w, w), glass);
    p.fillRect(QRectF(body.center().x() - w * 0.45, body.bottom() - w * 1.5, w * 0.9, w * 1.5), roof.lighter(130));
}

// The variant picks one of three gradient pairs modulo 3 and shifts the two soft circles.
// writeAssets passes 0 to 2, so each of the three banners looks different.
QImage banner(int variant)
{
    static const QColor from[] = {QColor(12, 147, 237), QColor(255, 153, 51), QColor(46, 184, 114)};
    static const QColor to[] = {QColor(98, 205, 255), QColor(255, 214, 102), QColor(163, 232, 156)};
    QImage img(760, 257, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 760, 257);
    g.setColorAt(0, from[variant % 3]);
    g.setColorAt(1, to[variant % 3]);
    p.fillRect(img.rect(), g);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 40));
    p.drawEllipse(QPointF(120 + variant * 90, 40), 130, 130);
    p.drawEllipse(QPointF(690 - variant * 40, 230), 90, 90);
    // A skyline of houses along the bottom right.
    for (int i = 0; i < 4; ++i) {
        // Heights cycle through 70, 95 and 120 by (i + variant) % 3; with variant 1 and i 0 the
        // house is 95 high. Houses are 64 wide, start every 85 px from x 400 and stand on the 18
        // px strip at the bottom.
        const qreal h = 70 + ((i + variant) % 3) * 25;
        drawHouse(p, QRectF(400 + i * 85, 257 - h - 18, 64, h), QColor(255, 255, 255, 230),
                  from[variant % 3].darker(120 + i * 10));
    }
    // The translucent strip is the ground line the houses stand on.
    p.fillRect(QRectF(0, 257 - 18, 760, 18), QColor(255, 255, 255, 90));
    // Title bars where a designer would put the slogan.
    p.setBrush(QColor(255, 255, 255, 235));
    p.drawRoundedRect(QRectF(50, 80, 260, 26), 13, 13);
    p.setBrush(QColor(255, 255, 255, 160));
    p.drawRoundedRect(QRectF(50, 122, 200, 16), 8, 8);
    p.drawRoundedRect(QRectF(50, 150, 150, 16), 8, 8);
    return img;
}

// Draws a cream page with a thick and a thin frame in the accent colour, grey bars for a heading
// and six text lines, and a red seal: a ring with a five-pointed star.
QImage certificate(const QColor &accent, int seal)
{
    QImage img(600, 420, QImage::Format_RGB32);
    img.fill(QColor(252, 250, 240));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(accent, 10));
    p.drawRect(QRectF(15, 15, 570, 390));
    p.setPen(QPen(accent.lighter(140), 2));
    p.drawRect(QRectF(32, 32, 536, 356));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 120, 120));
    p.drawRoundedRect(QRectF(200, 60, 200, 22), 6, 6);
    p.setBrush(QColor(170, 170, 170));
    for (int i = 0; i < 6; ++i)
        p.drawRoundedRect(QRectF(80, 120 + i * 34, 300 - (i % 3) * 40, 12), 4, 4);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(220, 40, 40), 6));
    p.drawEllipse(QPointF(460, 290), 60, 60);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(220, 40, 40));
    QPainterPath star;
    // The star has ten vertices alternating between radius 24 and 10, spaced π/5 apart and
    // starting straight up at -π/2. seal turns the whole star by seal × 0.1 rad, so the two
    // certificates differ.
    for (int i = 0; i < 10; ++i) {
        const qreal a = -M_PI / 2 + i * M_PI / 5 + seal * 0.1;
        const qreal rad = i % 2 ? 10 : 24;
        const QPointF pt(460 + rad * std::cos(a), 290 + rad * std::sin(a));
        // The first vertex starts the path and every later one extends it.
        i ? star.lineTo(pt) : star.moveTo(pt);
    }
    star.closeSubpath();
    p.drawPath(star);
    return img;
}

// Files that already exist are never redrawn, so a picture replaced on disk survives. Any of the
// five names that is missing is drawn again each time seedHome runs.
void writeAssets(const ServerContext &ctx)
{
    QDir().mkpath(assetDir(ctx));
    for (int i = 0; i < 3; ++i) {
        const QString f = assetDir(ctx) + QStringLiteral("/banner%1.png").arg(i + 1);
        if (!QFile::exists(f))
            banner(i).save(f, "PNG");
    }
    const QString licence = assetDir(ctx) + QStringLiteral("/licence1.png");
    if (!QFile::exists(licence))
        certificate(QColor(190, 60, 50), 0).save(licence, "PNG");
    const QString qual = assetDir(ctx) + QStringLiteral("/qualification1.png");
    if (!QFile::exists(qual))
        certificate(QColor(40, 110, 190), 1).save(qual, "PNG");
}

// ---- company record -----------------------------------------------------

QVariantMap companyInfo(Db &db, qint64 companyId)
{
    // If info is empty or is not a JSON object, the parse yields an empty object and the map holds
    // only the two column values. Those two values replace any same-named keys from info.
    const QVariantMap row = db.one(QStringLiteral("SELECT name, short_name, info FROM company WHERE id = ?"), {companyId});
    QVariantMap info = QJsonDocument::fromJson(row.value(QStringLiteral("info")).toString().toUtf8()).object().toVariantMap();
    info.insert(QStringLiteral("companyname"), row.value(QStringLiteral("name")).toString());
    info.insert(QStringLiteral("sname"), row.value(QStringLiteral("short_name")).toString());
    return info;
}

// Keys of the company record kept in company.info; name and short name
// live in their own columns.
const QStringList &infoKeys()
{
    // Built once on first use. It is the list of record fields that companyedit may change and
    // that companyInfo copies as strings. service, accountlimit and validtime are not in it.
    static const QStringList keys = {
        QStringLiteral("cods"), QStringLiteral("faren"), QStringLiteral("zhucezijin"), QStringLiteral("address"),
        QStringLiteral("jingyingfanwei"), QStringLiteral("lianxiren"), QStringLiteral("fuwudianhua"),
        QStringLiteral("gongsileixing"), QStringLiteral("jingyingmoshi"), QStringLiteral("yingyezhizhaotu"),
        QStringLiteral("zizhitu")};
    return keys;
}

bool mergeInfo(Db &db, qint64 companyId, const QVariantMap &changes)
{
    // Read-modify-write of the JSON column. Keys in changes replace stored ones and every other
    // key is kept. Stored text that does not parse as an object starts over from an empty object,
    // dropping the old content. The result is the update's outcome.
    const QString text = db.value(QStringLiteral("SELECT info FROM company WHERE id = ?"), {companyId}).toString();
    QJsonObject info = QJsonDocument::fromJson(text.toUtf8()).object();
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        info.insert(it.key(), QJsonValue::fromVariant(it.value()));
    return db.exec(QStringLiteral("UPDATE company SET info = ? WHERE id = ?"),
                   {QString::fromUtf8(QJsonDocument(info).toJson(QJsonDocument::Compact)), companyId});
}

// ---- organization walk --------------------------------------------------

struct Walk
{
    // Held by reference; each route builds a Walk for one request, so it never outlives the
    // database.
    Db &db;
    qint64 companyId;
    // Set from appid != 0 by every route; when false, every employee or user list stays empty.
    bool withPeople;

    // Members of a department and everything below it.
    int memberCount(int deptId) const
    {
        // The recursive query starts at the department itself, but only if it belongs to the
        // company, then adds its children level by level. UNION drops rows already found, so a
        // loop of parent ids still ends. COUNT(DISTINCT) counts a person in several of these
        // departments once. A department of another company gives 0.
        return db.value(QStringLiteral(
                            "WITH RECURSIVE sub(id) AS (SELECT id FROM departments WHERE id = ? AND company_id = ? "
                            "UNION SELECT d.id FROM departments d JOIN sub ON d.parent_id = sub.id WHERE d.company_id = ?) "
                            "SELECT COUNT(DISTINCT s.id) FROM staff s JOIN staff_depts sd ON sd.staff_id = s.id "
                            "WHERE sd.dept_id IN (SELECT id FROM sub) AND s.status = 0"),
                        {deptId, companyId, companyId})
            .toInt();
    }

    QString companyName() const
    {
        return db.value(QStringLiteral("SELECT name FROM company WHERE id = ?"), {companyId}).toString();
    }

    int companyCount() const
    {
        return db.value(QStringLiteral("SELECT COUNT(*) FROM staff WHERE company_id = ? AND status = 0"), {companyId}).toInt();
    }

    // Each node costs two more queries, the subtree member count and the child count, so large
    // levels mean many queries. statisticsswitch is 0 when info is missing, unparsable or lacks
    // the key.
    QJsonObject dept(const QVariantMap &d) const
    {
        const int id = d.value(QStringLiteral("id")).toInt();
        QJsonObject o;
        o.insert(QStringLiteral("deptId"), id);
        o.insert(QStringLiteral("deptName"), d.value(QStringLiteral("name")).toString());
        o.insert(QStringLiteral("memberCount"), memberCount(id));
        o.insert(QStringLiteral("hasSubDept"),
                 db.value(QStringLiteral("SELECT COUNT(*) FROM departments WHERE parent_id = ? AND company_id = ?"),
                          {id, companyId})
                         .toInt()
                     > 0);
        const QJsonObject info = QJsonDocument::fromJson(d.value(QStringLiteral("info")).toString().toUtf8()).object();
        o.insert(QStringLiteral("statisticsswitch"), info.value(QStringLiteral("statisticsswitch")).toInt());
        o.insert(QStringLiteral("companyid"), companyId);
        return o;
    }

    // userid comes from yonghuid and staffid from the staff id. storeid and storename describe the
    // person's main department, and the name is empty when that department is not found.
    QJsonObject person(const QVariantMap &s) const
    {
        QJsonObject o;
        o.insert(QStringLiteral("username"), s.value(QStringLiteral("name")).toString());
        o.insert(QStringLiteral("userid"), s.value(QStringLiteral("yonghuid")).toLongLong());
        o.insert(QStringLiteral("staffid"), s.value(QStringLiteral("id")).toLongLong());
        o.insert(QStringLiteral("mobile"), s.value(QStringLiteral("phone")).toString());
        o.insert(QStringLiteral("headerphoto"), s.value(QStringLiteral("photo")).toString());
        o.insert(QStringLiteral("storeid"), s.value(QStringLiteral("main_dept_id")).toLongLong());
        o.insert(QStringLiteral("storename"), s.value(QStringLiteral("store_name")).toString());
        o.insert(QStringLiteral("companyid"), companyId);
        return o;
    }

    // The shared select list of every staff query in Walk; those queries must alias staff as s and
    // return these column names for person().
    static QString personColumns()
    {
        return QStringLiteral("s.id, s.yonghuid, s.name, s.phone, s.photo, s.main_dept_id, "
                              "(SELECT name FROM departments WHERE id = s.main_dept_id) AS store_name");
    }

    // One level: deptId 0 is the company node itself, -1 the top-level
    // departments, any other id that department's children and members.
    QJsonObject level(int deptId, const QString &key) const
    {
        QJsonArray depts;
        QJsonArray people;
        // A non-empty key overrides deptId. It searches every department of the company by name,
        // ordered by level, and with withPeople also every active staff member by name or phone.
        if (!key.isEmpty()) {
            // The pattern is used with ESCAPE '\\' in each query below.
            const QString like = api::likeAnywhere(key);
            for (const QVariantMap &d :
                 db.query(QStringLiteral("SELECT id, name, info FROM departments WHERE company_id = ? "
                                         "AND name LIKE ? ESCAPE '\\' ORDER BY level, sort, id"),
                          {companyId, like}))
                depts.append(dept(d));
            if (withPeople) {
                for (const QVariantMap &s : db.query(
                         QStringLiteral("SELECT %1 FROM staff s WHERE s.company_id = ? AND "
                                        "s.status = 0 AND (s.name LIKE ? ESCAPE '\\' OR s.phone LIKE ? ESCAPE '\\') "
                                        "ORDER BY s.id")
                             .arg(personColumns()),
                         {companyId, like, like}))
                    people.append(person(s));
            }
        } else if (deptId == 0) {
            // The company node is given deptId -1, so when the client opens it the next call takes
            // the last branch with parent -1 and lists the top-level departments.
            QJsonObject o;
            o.insert(QStringLiteral("deptId"), -1);
            o.insert(QStringLiteral("deptName"), companyName());
            // Counts all active staff of the company, whether or not they are linked to a
            // department, unlike memberCount.
            o.insert(QStringLiteral("memberCount"), companyCount());
            o.insert(QStringLiteral("hasSubDept"), true);
            o.insert(QStringLiteral("statisticsswitch"), 0);
            o.insert(QStringLiteral("companyid"), companyId);
            depts.append(o);
        } else {
            for (const QVariantMap &d : db.query(QStringLiteral("SELECT id, name, info FROM departments WHERE company_id = ? "
                                                                "AND parent_id = ? ORDER BY sort, id"),
                                                 {companyId, deptId}))
                depts.append(dept(d));
            // At the top level (-1) only departments are listed; people appear from the first real
            // department down, with managers first.
            if (withPeople && deptId > 0) {
                for (const QVariantMap &s : db.query(QStringLiteral("SELECT %1 FROM staff s JOIN staff_depts sd ON sd.staff_id = s.id "
                                                                    "WHERE sd.dept_id = ? AND s.company_id = ? AND s.status = 0 "
                                                                    "ORDER BY s.is_manager DESC, s.id")
                                                         .arg(personColumns()),
                                                     {deptId, companyId}))
                    people.append(person(s));
            }
        }
        QJsonObject out;
        // 0 marks the company root reached without a search; every other answer, including a
        // search started at deptId 0, is 1.
        out.insert(QStringLiteral("nodeType"), deptId == 0 && key.isEmpty() ? 0 : 1);
        out.insert(QStringLiteral("dept"), depts);
        out.insert(QStringLiteral("employee"), people);
        return out;
    }

    // Everything below the given departments (-1: the whole company).
    QJsonObject below(const QList<int> &ids) const
    {
        // Breadth-first walk. The starting ids are marked seen, so they are never added to the
        // result. A department reached twice is listed once, and a loop in parent ids ends.
        // Starting from -1 asks for parent_id -1, which is the whole company.
        QSet<int> seen(ids.cbegin(), ids.cend());
        QList<int> queue = ids;
        QJsonArray depts;
        QList<int> all;
        while (!queue.isEmpty()) {
            const int parent = queue.takeFirst();
            // One query per visited department, each limited to this Walk's company.
            for (const QVariantMap &d : db.query(QStringLiteral("SELECT id, name, info FROM departments WHERE company_id = ? "
                                                                "AND parent_id = ? ORDER BY sort, id"),
                                                 {companyId, parent})) {
                const int id = d.value(QStringLiteral("id")).toInt();
                if (seen.contains(id))
                    continue;
                seen.insert(id);
                queue << id;
                all << id;
                depts.append(dept(d));
            }
        }
        QJsonArray people;
        if (withPeople) {
            // A person linked to several departments in scope is listed once, in the position of
            // the first department that holds them.
            QSet<qint64> staffSeen;
            // People are gathered from every department found plus the positive starting ids. -1
            // is left out because no staff row links to it. A starting department is not listed in
            // dept, but its members are listed.
            QList<int> scope = all;
            for (int id : ids)
                if (id > 0)
                    scope << id;
            for (int id : scope) {
                for (const QVariantMap &s : db.query(QStringLiteral("SELECT %1 FROM staff s JOIN staff_depts sd ON sd.staff_id = s.id "
                                                                    "WHERE sd.dept_id = ? AND s.company_id = ? AND s.status = 0 "
                                                                    "ORDER BY s.id")
                                                         .arg(personColumns()),
                                                     {id, companyId})) {
                    const qint64 sid = s.value(QStringLiteral("id")).toLongLong();
                    if (staffSeen.contains(sid))
                        continue;
                    staffSeen.insert(sid);
                    people.append(person(s));
                }
            }
        }
        QJsonObject out;
        out.insert(QStringLiteral("dept"), depts);
        out.insert(QStringLiteral("user"), people);
        return out;
    }
};

// Splits on ASCII or full-width commas, whitespace, square brackets and double quotes, so "[12,
// \"x\", 7]" gives 12 and 7. Parts that are not integers are dropped, and empty text gives an
// empty list.
QList<int> parseIds(const QString &text)
{
    QList<int> ids;
    for (const QString &part : text.split(QRegularExpression(QStringLiteral("[,，\\s\\[\\]\"]+")), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int id = part.toInt(&ok);
        if (ok)
            ids << id;
    }
    return ids;
}

// Companies the session's company sells together with: those sharing its
// joint-sale id. A company outside any alliance sees itself only.
QList<qint64> allianceOf(Db &db, qint64 companyId)
{
    // A null or empty value and "0" both mean the company is in no alliance.
    const QString js = db.value(QStringLiteral("SELECT joint_sale_id FROM company WHERE id = ?"), {companyId}).toString();
    QList<qint64> out;
    // Membership is mutual: an alliance exists only while its lead company
    // names it too, and a company belongs only while it names the alliance.
    // Naming a company that does not name it back shows nothing of it.
    const bool leadAgrees =
        !js.isEmpty() && js != QLatin1String("0") &&
        db.value(QStringLiteral("SELECT joint_sale_id FROM company WHERE id = ?"), {js.toLongLong()}).toString() == js;
    if (leadAgrees) {
        for (const QVariantMap &r :
             db.query(QStringLiteral("SELECT id FROM company WHERE joint_sale_id = ? ORDER BY id"), {js}))
            out << r.value(QStringLiteral("id")).toLongLong();
    }
    // The caller is always in the list. It is put first only when the alliance query did not
    // already return it, since those rows are ordered by id.
    if (!out.contains(companyId))
        out.prepend(companyId);
    return out;
}

// Whether a certificate picture of the asset folder is named in the
// company's own record.
bool companyOwnsPicture(Db &db, qint64 companyId, const QString &name)
{
    // Only exact, trimmed names in the two certificate keys count. Uploaded pictures are stored as
    // full addresses, so they never equal a bare file name.
    const QVariantMap info = companyInfo(db, companyId);
    for (const char *key : {"yingyezhizhaotu", "zizhitu"}) {
        for (const QString &ref :
             info.value(QString::fromLatin1(key)).toString().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            if (ref.trimmed() == name)
                return true;
        }
    }
    return false;
}

// Removes every whitespace character, inner ones too: "张 三" becomes "张三".
QString blankless(QString s)
{
    s.remove(QRegularExpression(QStringLiteral("\\s")));
    return s;
}

} // namespace

// The tables and pictures are ensured on every run, but demo rows are inserted only when fresh, so
// a restart does not duplicate the banners.
static void seedHome(ServerContext &ctx, bool fresh)
{
    Db &db = *ctx.db;
    db.script(QStringLiteral(R"SQL(
CREATE TABLE IF NOT EXISTS banners(
  id INTEGER PRIMARY KEY, title TEXT, image TEXT, link TEXT, sort INTEGER DEFAULT 0);
CREATE TABLE IF NOT EXISTS company_qualifications(
  company_id INTEGER PRIMARY KEY, state INTEGER DEFAULT 0, cause TEXT DEFAULT '', updated TEXT);
)SQL"));
    writeAssets(ctx);
    if (!fresh)
        return;
    const struct { const char *title; const char *image; } banners[] = {
        {"新春房产节 · 经纪人专属福利", "banner1.png"},
        {"栖木云端房源同步上线", "banner2.png"},
        {"门店数字化管理培训报名中", "banner3.png"},
    };
    int sort = 0;
    // Pre-increment numbers the banners 1 to 3 in listed order; each gets an empty link.
    for (const auto &b : banners)
        db.exec(QStringLiteral("INSERT INTO banners(title,image,link,sort) VALUES(?,?,?,?)"),
                {QString::fromUtf8(b.title), QString::fromLatin1(b.image), QString(), ++sort});

    QVariantMap info;
    info.insert(QStringLiteral("cods"), QStringLiteral("91510100MA6C8XK21Q"));
    info.insert(QStringLiteral("faren"), QStringLiteral("陈建国"));
    info.insert(QStringLiteral("zhucezijin"), QStringLiteral("500"));
    info.insert(QStringLiteral("address"), QStringLiteral("四川省成都市高新区天府大道中段1388号美年广场A座12楼"));
    info.insert(QStringLiteral("jingyingfanwei"), QStringLiteral("房地产经纪；房地产咨询；住房租赁；物业管理；市场营销策划"));
    info.insert(QStringLiteral("lianxiren"), QStringLiteral("陈总"));
    info.insert(QStringLiteral("fuwudianhua"), QStringLiteral("028-86668888"));
    info.insert(QStringLiteral("gongsileixing"), QStringLiteral("中介公司"));
    info.insert(QStringLiteral("jingyingmoshi"), QStringLiteral("直营、加盟"));
    info.insert(QStringLiteral("yingyezhizhaotu"), QStringLiteral("licence1.png"));
    info.insert(QStringLiteral("zizhitu"), QStringLiteral("qualification1.png"));
    info.insert(QStringLiteral("service"), QStringLiteral("刘晓雯"));
    info.insert(QStringLiteral("servicephone"), QStringLiteral("400-820-6688"));
    info.insert(QStringLiteral("accountlimit"), 500);
    info.insert(QStringLiteral("validtime"), QStringLiteral("2027-06-30"));
    // Updates the existing company row, keeping its other info keys. It also writes service,
    // accountlimit and validtime, which companyInfo reports but companyedit cannot change.
    mergeInfo(db, demo::CompanyId, info);

    // This row is what the qualification route reports: state 3 with its cause text. REPLACE keeps
    // one row per company.
    db.exec(QStringLiteral("INSERT OR REPLACE INTO company_qualifications(company_id,state,cause,updated) VALUES(?,?,?,?)"),
            {demo::CompanyId, 3, QStringLiteral("营业执照照片不清晰，请重新上传。"), QStringLiteral("2026-01-05 09:00:00")});

    // Two parts of the organization stay out of the business statistics.
    db.exec(QStringLiteral("UPDATE departments SET info = json_set(COALESCE(NULLIF(info,''),'{}'),'$.statisticsswitch',2) "
                           "WHERE company_id = ? AND name = ?"),
            {demo::CompanyId, QStringLiteral("总部职能中心")});
    db.exec(QStringLiteral("UPDATE departments SET info = json_set(COALESCE(NULLIF(info,''),'{}'),'$.statisticsswitch',1) "
                           "WHERE company_id = ? AND name = ?"),
            {demo::CompanyId, QStringLiteral("IT支持部")});
}
KV_SERVER_SEED(20, seedHome)

static void routesHome(ServerContext &ctx)
{
    // Pictures of the banners and of the demo company's certificates.
    ctx.http->Get(R"(/static/home/([A-Za-z0-9_]+\.png))", [&ctx](const httplib::Request &req, httplib::Response &res) {
        // The route pattern allows only letters, digits and underscores before ".png", so the name
        // holds no slash and no other dot.
        const QString name = QString::fromStdString(req.matches[1].str());
        // Banners are the platform's; certificates belong to their company.
        if (!name.startsWith(QLatin1String("banner"))) {
            Session s;
            if (!api::requireSession(ctx, req, res, s)) {
                // The status is set to 401 whatever requireSession had already written.
                res.status = 401;
                return;
            }
            if (!companyOwnsPicture(*ctx.db, s.companyId, name)) {
                // A picture of another company answers 404, the same as a file that does not
                // exist.
                res.status = 404;
                return;
            }
        }
        api::sendFile(res, assetDir(ctx) + QLatin1Char('/') + name, "image/png");
    });

    ctx.http->Post("/tongyong/managerbanner", [&ctx](const httplib::Request &req, httplib::Response &res) {
        Session s;
        if (!api::requireSession(ctx, req, res, s))
            return;
        QJsonArray out;
        // Banners are not filtered by company, so every session gets the same list.
        for (const QVariantMap &b : ctx.db->query(QStringLiteral("SELECT id, title, image, link FROM banners ORDER BY sort, id"))) {
            QJsonObject o;
            o.insert(QStringLiteral("id"), b.value(QStringLiteral("id")).toInt());
            o.insert(QStringLiteral("title"), b.value(QStringLiteral("title")).toString());
            o.insert(QStringLiteral("url"), pictureUrl(ctx, b.value(QStringLiteral("image")).toString()));
            o.insert(QStringLiteral("link"), b.value(QStringLiteral("link")).toString());
            out.append(o);
        }
        api::ok(res, out);
    });

    ctx.http->Post("/workcenter/companyInfo", [&ctx](const httplib::Request &req, httplib::Response &res) {
        Session s;
        if (!api::requireSession(ctx, req, res, s))
            return;
        Db &db = *ctx.db;
        const QVariantMap info = companyInfo(db, s.companyId);
        // The LEFT JOIN keeps staff without a job, whose job is then empty.
        const QVariantMap me = db.one(QStringLiteral("SELECT s.name, s.photo, j.name AS job FROM staff s "
                                                     "LEFT JOIN jobs j ON j.id = s.job_id WHERE s.id = ?"),
                                      {s.staffId});
        const int active = db.value(QStringLiteral("SELECT COUNT(*) FROM staff WHERE company_id = ? AND status = 0"),
                                    {s.companyId})
                               .toInt();
        // The manager with the lowest id supplies the phone; with no manager it is an empty
        // string.
        const QString managerPhone = db.value(QStringLiteral("SELECT phone FROM staff WHERE company_id = ? AND is_manager = 1 "
                                                             "ORDER BY id LIMIT 1"),
                                              {s.companyId})
                                         .toString();
        QJsonObject o;
        o.insert(QStringLiteral("companyid"), s.companyId);
        o.insert(QStringLiteral("name"), me.value(QStringLiteral("name")).toString());
        o.insert(QStringLiteral("jobs"), s.isManager ? QStringLiteral("管理员") : me.value(QStringLiteral("job")).toString());
        o.insert(QStringLiteral("photo"), pictureUrl(ctx, me.value(QStringLiteral("photo")).toString()));
        // Active staff over the account limit, which defaults to 500 only when the key is absent:
        // 37 active staff give "37/500".
        o.insert(QStringLiteral("accountpccount"),
                 QStringLiteral("%1/%2").arg(active).arg(info.value(QStringLiteral("accountlimit"), 500).toInt()));
        o.insert(QStringLiteral("time"), info.value(QStringLiteral("validtime")).toString());
        o.insert(QStringLiteral("companyname"), info.value(QStringLiteral("companyname")).toString());
        o.insert(QStringLiteral("sname"), info.value(QStringLiteral("sname")).toString());
        o.insert(QStringLiteral("service"), info.value(QStringLiteral("service")).toString());
        o.insert(QStringLiteral("servicephone"), info.value(QStringLiteral("servicephone")).toString());
        o.insert(QStringLiteral("phone"), managerPhone);
        // Copies every editable field as plain text; the next two lines then overwrite the two
        // picture fields with full addresses.
        for (const QString &k : infoKeys())
            o.insert(k, info.value(k).toString());
        o.insert(QStringLiteral("yingyezhizhaotu"), joinPictures(ctx, info.value(QStringLiteral("yingyezhizhaotu")).toString()));
        o.insert(QStringLiteral("zizhitu"), joinPictures(ctx, info.value(QStringLiteral("zizhitu")).toString()));
        api::ok(res, o);
    });

    ctx.http->Post("/workcenter/companyedit", [&ctx](const httplib::Request &req, httplib::Response &res) {
        Session s;
        if (!api::requireSession(ctx, req, res, s))
            return;
        // Only managers may edit. The refusal uses the 405 code this file gives to business
        // refusals.
        if (!s.isManager) {
            api::fail(res, 405, QStringLiteral("只有管理员可以修改公司信息！"));
            return;
        }
        const QVariantMap p = api::params(req);
        const QString name = p.value(QStringLiteral("name")).toString().trimmed();
        const QString sname = p.value(QStringLiteral("sname")).toString().trimmed();
        if (name.isEmpty() || sname.isEmpty()) {
            api::fail(res, 405, QStringLiteral("请填写公司的名称和简称！"));
            return;
        }
        // Only fields present in the request change. An absent field keeps its stored value, a
        // present empty one clears it, and names outside infoKeys are ignored.
        QVariantMap changes;
        for (const QString &k : infoKeys()) {
            if (p.contains(k))
                changes.insert(k, p.value(k).toString().trimmed());
        }
        Db &db = *ctx.db;
        // The steps run in order inside one db.transaction call. The first step that returns false
        // skips the rest, and that false becomes saved.
        const bool saved = db.transaction([&] {
            if (!db.exec(QStringLiteral("UPDATE company SET name = ?, short_name = ? WHERE id = ?"), {name, sname, s.companyId}))
                return false;
            if (!mergeInfo(db, s.companyId, changes))
                return false;
            // Sending zizhiheyan = 1 resets the qualification to state 1 with an empty cause and
            // the current local time, replacing any earlier rejection.
            if (p.value(QStringLiteral("zizhiheyan")).toInt() == 1)
                return db.exec(QStringLiteral("INSERT OR REPLACE INTO company_qualifications(company_id,state,cause,updated) "
                                              "VALUES(?,1,'',datetime('now','localtime'))"),
                               {s.companyId});
            return true;
        });
        if (!saved) {
            api::fail(res, 500, QStringLiteral("保存失败，请稍后重试！"));
            return;
        }
        api::ok(res, QJsonValue::Null, QStringLiteral("修改成功！"));
    });

    api::getAndPost(ctx, "/House/getCompanyQualifications", [&ctx](const httplib::Request &req, httplib::Response &res) {
        Session s;
        if (!api::requireSession(ctx, req, res, s))
            return;
        const QVariantMap p = api::params(req);
        const QString asked = p.value(QStringLiteral("companyid")).toString();
        // companyid is optional; empty means the caller's own company. Any other value, including
        // non-numeric text (which converts to 0), is refused.
        if (!asked.isEmpty() && asked.toLongLong() != s.companyId) {
            api::fail(res, 405, QStringLiteral("无权查看该公司的资质信息！"));
            return;
        }
        const QVariantMap row = ctx.db->one(QStringLiteral("SELECT state, cause FROM company_qualifications WHERE company_id = ?"),
                                            {s.companyId});
        QJsonObject o;
        o.insert(QStringLiteral("companyid"), s.companyId);
        // A company without a qualification row reports state 0 and an empty cause.
        o.insert(QStringLiteral("state"), row.value(QStringLiteral("state"), 0).toInt());
        o.insert(QStringLiteral("cause"), row.value(QStringLiteral("cause")).toString());
        api::ok(res, o);
    });

    api::getAndPost(ctx, "/mcitys/getcityposts", [&ctx](const httplib::Request &req, httplib::Response &res) {
        Session s;
        if (!api::requireSession(ctx, req, res, s))
            return;
        // Whitespace is removed from the search key before it is matched against city names.
        const QString key = blankless(api::params(req).value(QStringLiteral("key")).toString());
        // The main city comes first, then the others in order of creation, then by id.
        const QList<QVariantMap> rows = ctx.db->query(
            QStringLiteral("SELECT c.id, c.name, c.province, c.lng, c.lat, cc.is_main FROM company_cities cc "
                           "JOIN cities c ON c.id = cc.city_id WHERE cc.company_id = ? AND c.name LIKE ? ESCAPE '\\' "
                           "ORDER BY cc.is_main DESC, cc.created, c.id"),
            {s.companyId, api::likeAnywhere(key)});
        QJsonArray out;
        for (const QVariantMap &r : rows) {
            QJsonObject o;
            // The same city id is sent under both id and cityid.
            o.insert(QStringLiteral("id"), r.value(QStringLiteral("id")).toString().toInt());
            o.insert(QStringLiteral("cityid"), r.value(QStringLiteral("id")).toString().toInt());
            o.insert(QStringLiteral("name"), r.value(QStringLiteral("name")).toString());
            o.insert(QStringLiteral("province"), r.value(QStringLiteral("province")).toString());
            o.insert(QStringLiteral("lng"), r.value(QStringLiteral("lng")).toDouble());
            o.insert(QStringLiteral("lat"), r.value(QStringLiteral("lat")).toDouble());
            o.insert(QStringLiteral("ismain"), r.value(QStringLiteral("is_main")).toInt());
            out.append(o);
        }
        api::ok(res, out);
    });

    ctx.http->Post("/account/checkpassword", [&ctx](const httplib::Request &req, httplib::Response &res) {
        Session s;
        if (!api::requireSession(ctx, req, res, s))
            return;
        const QString password = api::params(req).value(QStringLiteral("password")).toString();
        const QVariantMap row =
            ctx.db->one(QStringLiteral("SELECT id, phone, salt, password_hash FROM staff WHERE id = ?"), {s.staffId});
        // The same limit as the login: a stolen session must not become a
        // fast way to guess the password.
        const QString account = row.value(QStringLiteral("phone")).toString();
        const QString client = QString::fromStdString(req.remote_addr);
        const qint64 wait = api::attempts().waitSecs(ctx.settings, account, client);
        if (wait > 0) {
            api::fail(res, 429, api::AttemptLimiter::refusal(wait));
            return;
        }
        const bool match = api::checkPassword(*ctx.db, row, password);
        // A match clears the account's failures and a miss counts one. The reply is ok either way,
        // carrying true or false.
        if (match)
            api::attempts().succeeded(account);
        else
            api::attempts().failed(ctx.settings, account, client);
        api::ok(res, match);
    });

    // The chooser's walk of the company's own organization.
    api::getAndPost(ctx, "/omp/lwpV2", [&ctx](const httplib::Request &req, httplib::Response &res) {
        Session s;
        if (!api::requireSession(ctx, req, res, s))
            return;
        const QVariantMap p = api::params(req);
        // A non-zero appid adds people to the levels.
        const Walk walk{*ctx.db, s.companyId, p.value(QStringLiteral("appid")).toInt() != 0};
        // A missing deptId reads as 0 and returns the company root.
        api::ok(res, walk.level(p.value(QStringLiteral("deptId")).toInt(), blankless(p.value(QStringLiteral("key")).toString())));
    });

    api::getAndPost(ctx, "/omp/dept/lwpSub", [&ctx](const httplib::Request &req, httplib::Response &res) {
        Session s;
        if (!api::requireSession(ctx, req, res, s))
            return;
        const QVariantMap p = api::params(req);
        const Walk walk{*ctx.db, s.companyId, p.value(QStringLiteral("appid")).toInt() != 0};
        // Empty or unreadable deptids give an empty list and so empty dept and user arrays.
        api::ok(res, walk.below(parseIds(p.value(QStringLiteral("deptids")).toString())));
    });

    // The same walk over the joint-sale alliance: companyid names the
    // company, and only companies of the caller's alliance are walked.
    api::getAndPost(ctx, "/lmai/lwpV2", [&ctx](const httplib::Request &req, httplib::Response &res) {
        Session s;
        if (!api::requireSession(ctx, req, res, s))
            return;
        const QVariantMap p = api::params(req);
        // Worked out again on each request, so a change of joint-sale ids applies at once.
        const QList<qint64> alliance = allianceOf(*ctx.db, s.companyId);
        const qint64 companyId = p.value(QStringLiteral("companyid")).toLongLong();
        const int deptId = p.value(QStringLiteral("deptId")).toInt();
        const bool people = p.value(QStringLiteral("appid")).toInt() != 0;
        const QString key = blankless(p.value(QStringLiteral("key")).toString());
        // A missing or non-positive companyid gives the alliance level. Without a key, each
        // company contributes its root node. With a key, each company contributes its search
        // results, since level ignores deptId when a key is given. All root nodes carry deptId -1,
        // so only companyid tells them apart.
        if (companyId <= 0) {
            // Alliance level: one node per company, or the search over all.
            QJsonArray depts;
            QJsonArray employees;
            for (qint64 c : alliance) {
                const Walk walk{*ctx.db, c, people};
                const QJsonObject lvl = walk.level(key.isEmpty() ? 0 : -1, key);
                for (const QJsonValue &v : lvl.value(QStringLiteral("dept")).toArray())
                    depts.append(v);
                for (const QJsonValue &v : lvl.value(QStringLiteral("employee")).toArray())
                    employees.append(v);
            }
            QJsonObject out;
            out.insert(QStringLiteral("nodeType"), key.isEmpty() ? 0 : 1);
            out.insert(QStringLiteral("dept"), depts);
            out.insert(QStringLiteral("employee"), employees);
            api::ok(res, out);
            return;
        }
        // A named company outside the caller's alliance is refused; the caller's own company is
        // always allowed.
        if (!alliance.contains(companyId)) {
            api::fail(res, 405, QStringLiteral("该公司不在您的联卖组织中！"));
            return;
        }
        const Walk walk{*ctx.db, companyId, people};
        api::ok(res, walk.level(deptId, key));
    });

    api::getAndPost(ctx, "/lmai/dept/lwpSub", [&ctx](const httplib::Request &req, httplib::Response &res) {
        Session s;
        if (!api::requireSession(ctx, req, res, s))
            return;
        const QVariantMap p = api::params(req);
        const QList<qint64> alliance = allianceOf(*ctx.db, s.companyId);
        const bool people = p.value(QStringLiteral("appid")).toInt() != 0;
        const QList<int> ids = parseIds(p.value(QStringLiteral("deptids")).toString());
        // Department ids are unique across companies, so each company of
        // the alliance contributes what lies below those of its own.
        QJsonArray depts;
        QJsonArray users;
        // Every query in below() is limited to company c, so a starting id of another company
        // finds nothing here. A -1 in deptids, however, returns the whole organization of each
        // alliance company.
        for (qint64 c : alliance) {
            const Walk walk{*ctx.db, c, people};
            const QJsonObject part = walk.below(ids);
            for (const QJsonValue &v : part.value(QStringLiteral("dept")).toArray())
                depts.append(v);
            for (const QJsonValue &v : part.value(QStringLiteral("user")).toArray())
                users.append(v);
        }
        QJsonObject out;
        out.insert(QStringLiteral("dept"), depts);
        out.insert(QStringLiteral("user"), users);
        api::ok(res, out);
    });
}
KV_SERVER_ROUTES(routesHome)
