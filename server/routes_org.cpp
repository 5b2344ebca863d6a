// The organization: the department tree level by level, the staff of a
// department, search, export, adding staff and departments, and the map page
// on which a department's position is marked.
#include "DemoData.h"
#include "JointSale.h"
#include "OrgRecords.h"
#include "ServerCore.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QPointF>
#include <QRegularExpression>
#include <QSet>
#include <QVector>

#include <httplib.h>

#include <cmath>

namespace {

using orgrecords::deptOfCompany;
using orgrecords::deptRecord;
using orgrecords::staffRow;

// Strips every whitespace character anywhere in the text, not only at the ends, so "  李 四 "
// becomes "李四"; the routes use it on names, phone numbers and search keys before validating length
// or format.
QString removeBlank(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

// A whole number from a request parameter; false for anything else.
bool intParam(const QVariantMap &p, const QString &key, qint64 *out)
{
    const QVariant v = p.value(key);
    if (!v.isValid())
        return false;
    bool ok = false;
    // First tries to read the value as text, so a form field such as " 7 " parses as 7 after
    // trimming.
    double d = v.toString().trimmed().toDouble(&ok);
    // A value that already holds a numeric type is taken directly, overriding the text attempt;
    // any other type, such as a list, must parse as text or is rejected.
    if (v.type() == QVariant::Double || v.type() == QVariant::Int || v.type() == QVariant::LongLong) {
        d = v.toDouble();
        ok = true;
    }
    // Rejects NaN, infinities, fractions such as 1.5 and magnitudes above 9e15, which keeps the
    // value inside the range where a double holds every integer exactly before the qint64 cast; on
    // rejection *out is left untouched, so callers can preset a default.
    if (!ok || !std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9e15)
        return false;
    *out = qint64(d);
    return true;
}

// Escapes a typed text for LIKE ... ESCAPE '\'.
QString likePattern(const QString &text)
{
    QString t = text;
    // The backslash is doubled first so that the escapes added for % and _ on the next lines are
    // not escaped a second time; "a_b%" becomes "a\_b\%".
    t.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    t.replace(QLatin1Char('%'), QLatin1String("\\%"));
    t.replace(QLatin1Char('_'), QLatin1String("\\_"));
    // Wraps the escaped text in % on both sides for a substring match, so "a_b%" ends as
    // "%a\_b\%%".
    return QLatin1Char('%') + t + QLatin1Char('%');
}

// Returns the given department and every department below it, found level by level through
// parent_id; the start row must belong to the company, otherwise the list is empty.
QList<int> subTree(Db &db, qint64 companyId, int deptId)
{
    QList<int> ids;
    // UNION, unlike UNION ALL, drops rows already produced, so a parent_id loop in the table ends
    // the recursion instead of repeating forever.
    for (const QVariantMap &r :
         db.query(QStringLiteral(
                      "WITH RECURSIVE sub(id) AS (SELECT id FROM departments WHERE id = ? AND company_id = ? "
                      "UNION SELECT d.id FROM departments d JOIN sub ON d.parent_id = sub.id) SELECT id FROM sub"),
                  {deptId, companyId}))
        ids << r.value(QStringLiteral("id")).toInt();
    return ids;
}

// What function 1 (managing the organization) lets the caller reach, read
// the same way the client reads its cached permissions.
struct Reach
{
    // Whether the caller holds function 1 at all; when false the other fields say nothing and
    // every route that checks reach refuses.
    bool held = false;
    // Set for the whole company; it makes covers() true for any positive or non-positive id and is
    // required for company-wide actions such as top-level departments and full export.
    bool whole = false;
    // Department ids the caller may act on when whole is false; may be empty even when held is
    // true.
    QSet<int> depts;
    QStringList jobNames; // jobs the caller may give

    // The deptId > 0 test keeps the top-level marker -1 and a missing 0 from matching the set;
    // only whole grants those.
    bool covers(int deptId) const { return whole || (deptId > 0 && depts.contains(deptId)); }
};

// Builds the caller's reach from their job: managers get everything; otherwise the job's auth JSON
// is searched for app 1, item 1, or, when that JSON holds no array, the comma list in rights is
// used; the item's range then selects which departments are covered.
Reach reachOf(Db &db, const Session &s)
{
    Reach r;
    QStringList allJobs;
    for (const QVariantMap &j :
         db.query(QStringLiteral("SELECT name FROM jobs WHERE company_id = ? ORDER BY sort, id"), {s.companyId}))
        allJobs << j.value(QStringLiteral("name")).toString();
    // Managers skip every lookup and may give any of the company's jobs, listed in sort order.
    if (s.isManager) {
        r.held = r.whole = true;
        r.jobNames = allJobs;
        return r;
    }
    // No job row (for example a staff member without job_id) leaves the default Reach, so held
    // stays false.
    const QVariantMap job =
        db.one(QStringLiteral("SELECT j.* FROM staff s JOIN jobs j ON j.id = s.job_id WHERE s.id = ?"), {s.staffId});
    if (job.isEmpty())
        return r;
    QJsonObject item;
    // Unparsable or non-array auth text gives an empty array, which leads to the rights fallback
    // below.
    const QJsonArray set = QJsonDocument::fromJson(job.value(QStringLiteral("auth")).toString().toUtf8()).array();
    // Only app id 1 is read; inside it the last content entry with id 1 wins if there are several.
    for (const QJsonValue &app : set) {
        if (app.toObject().value(QStringLiteral("id")).toInt() != 1)
            continue;
        for (const QJsonValue &it : app.toObject().value(QStringLiteral("content")).toArray()) {
            if (it.toObject().value(QStringLiteral("id")).toInt() == 1)
                item = it.toObject();
        }
    }
    // The fallback runs only when the array is empty; an array that has no app 1 leaves item empty
    // and returns without reach.
    if (set.isEmpty()) {
        // Jobs without a set of their own: the short list of rights.
        const QStringList rights =
            job.value(QStringLiteral("rights")).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (!rights.contains(QStringLiteral("1")))
            return r;
        // In the fallback the caller may give every company job except the one named 总经理.
        QStringList sons;
        for (const QString &n : allJobs) {
            if (n != QStringLiteral("总经理"))
                sons << n;
        }
        // Job id 3 gets range 4 (own departments and everything below), any other job range 0
        // (whole company); sons is stored as the same comma text the auth JSON uses.
        item = QJsonObject{{QStringLiteral("selected"), true},
                           {QStringLiteral("range"), job.value(QStringLiteral("id")).toInt() == 3 ? 4 : 0},
                           {QStringLiteral("sons"), sons.join(QLatin1Char(','))}};
    }
    // An item that exists but is not selected grants nothing, exactly like a missing one.
    if (item.isEmpty() || !item.value(QStringLiteral("selected")).toBool())
        return r;
    r.held = true;
    // Job names the caller may assign; addstaff compares a job's name against this list.
    r.jobNames = item.value(QStringLiteral("sons")).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
    QList<int> own;
    for (const QVariantMap &d :
         db.query(QStringLiteral("SELECT dept_id FROM staff_depts WHERE staff_id = ?"), {s.staffId}))
        own << d.value(QStringLiteral("dept_id")).toInt();
    // The range may be stored as a number or as text; going through QVariant accepts both, and a
    // missing value reads as 0, which means the whole company.
    const int range = item.value(QStringLiteral("range")).toVariant().toInt();
    switch (range) {
    // Range 0: the whole company.
    case 0:
        r.whole = true;
        break;
    // Ranges 3 and 4 behave the same: each of the caller's own departments plus every department
    // below it.
    case 3:
    case 4:
        for (int d : own) {
            for (int id : subTree(db, s.companyId, d))
                r.depts.insert(id);
        }
        break;
    // Range 5 reads an explicit list of departments from the item's bumens text, itself a JSON
    // array encoded as a string.
    case 5: {
        const QJsonArray chosen =
            QJsonDocument::fromJson(item.value(QStringLiteral("bumens")).toString().toUtf8()).array();
        for (const QJsonValue &c : chosen) {
            const QJsonObject o = c.toObject();
            const int id = o.value(QStringLiteral("dept_id")).toVariant().toInt();
            // with_down widens one chosen department to its whole subtree; without it only that id
            // is covered.
            if (o.value(QStringLiteral("with_down")).toVariant().toBool()) {
                for (int sub : subTree(db, s.companyId, id))
                    r.depts.insert(sub);
            } else {
                r.depts.insert(id);
            }
        }
        break;
    }
    // Any other range, such as 1 or 2, covers only the departments the caller belongs to, without
    // their subtrees.
    default:
        for (int d : own)
            r.depts.insert(d);
        break;
    }
    return r;
}

// Staff of one department (or of the whole company for -1), as rows.
const char *staffSelect =
    "SELECT s.id, s.yonghuid, s.company_id, s.name, s.phone, s.status, s.is_manager, s.main_dept_id, s.sex, "
    "s.entry_date, s.info, c.name AS cityname, d.name AS storename, j.name AS jobname FROM staff s "
    "LEFT JOIN cities c ON c.id = s.city_id LEFT JOIN departments d ON d.id = s.main_dept_id "
    "LEFT JOIN jobs j ON j.id = s.job_id ";

// Demo geometry of a city: the outline and its districts as cells of a
// grid around the city centre, with corners shifted a little so the map
// does not look like a chess board. Deterministic per city.
QJsonObject cityGeometry(Db &db, const QString &cityId)
{
    // An unknown city id gives an empty row, so the centre falls back to 0,0 and the name to an
    // empty string.
    const QVariantMap city = db.one(QStringLiteral("SELECT id, name, lng, lat FROM cities WHERE id = ?"), {cityId});
    const QList<QVariantMap> districts =
        db.query(QStringLiteral("SELECT id, name FROM districts WHERE city_id = ? ORDER BY id"), {cityId});
    const double lng0 = city.value(QStringLiteral("lng")).toDouble();
    const double lat0 = city.value(QStringLiteral("lat")).toDouble();
    // At least one cell even with no districts, so cols and rows below never divide by zero.
    const int n = qMax(1, int(districts.size()));
    // A near-square grid: 5 districts give cols = ceil(sqrt 5) = 3 and rows = (5 + 2) / 3 = 2,
    // i.e. a 3 by 2 grid with one cell left over.
    const int cols = int(std::ceil(std::sqrt(double(n))));
    const int rows = (n + cols - 1) / cols;
    const double w = 0.36, h = 0.28; // degrees covered by the city
    // Seeded from the city id, so the same city always gets the same jitter and the map stays
    // stable between page loads.
    DemoRandom rnd(quint64(cityId.toLongLong()) * 7919u + 17u);
    // Shared corner offsets so neighbouring districts meet.
    QVector<QPointF> corners((cols + 1) * (rows + 1));
    // Builds (cols + 1) × (rows + 1) shared corners; with the 3 by 2 grid above that is 4 × 3 = 12
    // points, indexed as y * (cols + 1) + x.
    for (int y = 0; y <= rows; ++y) {
        for (int x = 0; x <= cols; ++x) {
            // Corners on the outer edge get no offset so the districts fill exactly the bounds
            // rectangle that is drawn as the city outline.
            const bool edge = x == 0 || y == 0 || x == cols || y == rows;
            const double jx = edge ? 0 : (rnd.range(-30, 30) / 1000.0);
            const double jy = edge ? 0 : (rnd.range(-25, 25) / 1000.0);
            // Row 0 is the northern edge (lat0 + h/2) and rows go south; the columns run west to
            // east from lng0 - w/2.
            corners[y * (cols + 1) + x] = QPointF(lng0 - w / 2 + w * x / cols + jx, lat0 + h / 2 - h * y / rows + jy);
        }
    }
    // Rounds each coordinate to six decimals to keep the JSON embedded in the page short.
    auto pt = [](const QPointF &p) {
        QJsonArray a;
        a.append(std::round(p.x() * 1e6) / 1e6);
        a.append(std::round(p.y() * 1e6) / 1e6);
        return a;
    };
    QJsonArray ds;
    for (int i = 0; i < districts.size(); ++i) {
        // Districts fill the grid row by row: with 3 columns, district 4 lands at x = 1, y = 1.
        const int x = i % cols, y = i / cols;
        // The last row's last cell stretches to the edge when the grid is not full.
        const int x2 = (i == districts.size() - 1) ? cols : x + 1;
        // Corners run clockwise from top-left. In the 5-district example the last district has x2
        // = cols = 3, so it spans columns 1 to 3 and no empty cell remains.
        QJsonArray poly{pt(corners[y * (cols + 1) + x]), pt(corners[y * (cols + 1) + x2]),
                        pt(corners[(y + 1) * (cols + 1) + x2]), pt(corners[(y + 1) * (cols + 1) + x])};
        ds.append(QJsonObject{{QStringLiteral("name"), districts.at(i).value(QStringLiteral("name")).toString()},
                              {QStringLiteral("polygon"), poly}});
    }
    // bounds is west, south, east, north; the page script uses it both to frame the view and to
    // draw the outline.
    return QJsonObject{{QStringLiteral("name"), city.value(QStringLiteral("name")).toString()},
                       {QStringLiteral("lng"), lng0},
                       {QStringLiteral("lat"), lat0},
                       {QStringLiteral("bounds"), QJsonArray{lng0 - w / 2, lat0 - h / 2, lng0 + w / 2, lat0 + h / 2}},
                       {QStringLiteral("districts"), ds}};
}

// The map page: plain SVG drawn by the page's own script, no outside files.
// QtWebKit 5.212 runs ES5 only, so the script keeps to it.
const char *mapPage = R"HTML(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>地图位置标注</title>
<style>
html,body{margin:0;height:100%;font-family:"微软雅黑","Microsoft YaHei",sans-serif;font-size:13px;color:rgb(60,60,60);background:#fff;overflow:hidden}
#bar{position:absolute;left:0;right:0;top:0;height:48px;border-bottom:1px solid rgb(221,221,221);background:#fff;z-index:2}
#tip{position:absolute;left:16px;top:15px}
#pos{position:absolute;left:330px;top:15px;color:rgb(12,147,237)}
#ok{position:absolute;right:16px;top:9px;width:90px;height:30px;border:0;border-radius:4px;background:rgb(12,147,237);color:#fff;font-size:14px;cursor:pointer}
#ok:disabled{background:rgb(181,181,181)}
#map{position:absolute;left:0;right:0;top:49px;bottom:0;background:rgb(242,246,250)}
svg{width:100%;height:100%;display:block}
.d{fill:rgb(227,240,252);stroke:rgb(120,170,215);stroke-width:1}
.d:hover{fill:rgb(210,230,250)}
.c{fill:none;stroke:rgb(12,147,237);stroke-width:2}
.n{fill:rgb(80,80,80);font-size:13px;text-anchor:middle}
.t{fill:rgb(12,147,237);font-size:16px;font-weight:bold}
</style></head>
<body><div id="bar"><span id="tip">点击地图或拖动标记，选择部门所在位置</span><span id="pos"></span>
<button id="ok" disabled>确定</button></div><div id="map"></div>
<script>
var GEO = __GEOMETRY__;
var NS = "http://www.w3.org/2000/svg";
function q(name){var m=new RegExp("[?&]"+name+"=([^&#]*)").exec(location.search);if(!m)return null;var v=parseFloat(decodeURIComponent(m[1]));return isFinite(v)?v:null;}
var mark = null;
var lng = q("lng"), lat = q("lat");
if (lng !== null && lat !== null) { mark = {lng: lng, lat: lat}; }
var cx = q("maplng"), cy = q("maplat");
var b = GEO.bounds;
if (mark) { cx = mark.lng; cy = mark.lat; }
if (cx === null || cy === null) { cx = GEO.lng; cy = GEO.lat; }
var W = 0, H = 0, scale = 1, ox = 0, oy = 0;
var svg = document.createElementNS(NS, "svg");
document.getElementById("map").appendChild(svg);
var layer = document.createElementNS(NS, "g"); svg.appendChild(layer);
var pin = null;
function fit(){
  W = document.getElementById("map").offsetWidth; H = document.getElementById("map").offsetHeight;
  var spanX = Math.max(b[2]-b[0], 0.05) * 1.15, spanY = Math.max(b[3]-b[1], 0.05) * 1.15;
  scale = Math.min(W / spanX, H / spanY);
  ox = W / 2 - cx * scale; oy = H / 2 + cy * scale;
}
function px(p){ return [p[0] * scale + ox, oy - p[1] * scale]; }
function geo(x, y){ return {lng: (x - ox) / scale, lat: (oy - y) / scale}; }
function poly(points, cls){
  var s = ""; for (var i = 0; i < points.length; i++) { var p = px(points[i]); s += (i ? " " : "") + p[0].toFixed(1) + "," + p[1].toFixed(1); }
  var e = document.createElementNS(NS, "polygon"); e.setAttribute("points", s); e.setAttribute("class", cls); layer.appendChild(e); return e;
}
function text(x, y, t, cls){ var e = document.createElementNS(NS, "text"); e.setAttribute("x", x); e.setAttribute("y", y); e.setAttribute("class", cls); e.appendChild(document.createTextNode(t)); layer.appendChild(e); }
function draw(){
  while (layer.firstChild) layer.removeChild(layer.firstChild);
  fit();
  for (var i = 0; i < GEO.districts.length; i++) {
    var d = GEO.districts[i]; poly(d.polygon, "d");
    var sx = 0, sy = 0; for (var k = 0; k < d.polygon.length; k++) { sx += d.polygon[k][0]; sy += d.polygon[k][1]; }
    var c = px([sx / d.polygon.length, sy / d.polygon.length]); text(c[0], c[1], d.name, "n");
  }
  poly([[b[0],b[1]],[b[2],b[1]],[b[2],b[3]],[b[0],b[3]]], "c");
  var tl = px([b[0], b[3]]); text(tl[0] + 8, tl[1] + 22, GEO.name, "t");
  drawPin();
}
function drawPin(){
  if (pin) { layer.removeChild(pin); pin = null; }
  if (!mark) { document.getElementById("pos").innerHTML = ""; document.getElementById("ok").disabled = true; return; }
  var p = px([mark.lng, mark.lat]);
  pin = document.createElementNS(NS, "g"); pin.setAttribute("id", "pin");
  pin.setAttribute("transform", "translate(" + p[0].toFixed(1) + "," + p[1].toFixed(1) + ")");
  var path = document.createElementNS(NS, "path");
  path.setAttribute("d", "M0,0 C-4,-10 -11,-14 -11,-22 A11,11 0 1,1 11,-22 C11,-14 4,-10 0,0 Z");
  path.setAttribute("fill", "rgb(235,70,60)"); path.setAttribute("stroke", "#fff"); path.setAttribute("stroke-width", "1.5");
  var dot = document.createElementNS(NS, "circle"); dot.setAttribute("cx", "0"); dot.setAttribute("cy", "-22"); dot.setAttribute("r", "4"); dot.setAttribute("fill", "#fff");
  pin.appendChild(path); pin.appendChild(dot); layer.appendChild(pin);
  pin.addEventListener("mousedown", function(e){ dragging = true; e.preventDefault(); e.stopPropagation(); });
  document.getElementById("pos").innerHTML = "已选位置：" + mark.lng.toFixed(6) + "，" + mark.lat.toFixed(6);
  document.getElementById("ok").disabled = false;
}
var dragging = false;
function local(e){ var r = svg.getBoundingClientRect(); return [e.clientX - r.left, e.clientY - r.top]; }
function place(e){ var l = local(e); mark = geo(l[0], l[1]); drawPin(); }
svg.addEventListener("mousedown", function(e){ place(e); dragging = true; });
document.addEventListener("mousemove", function(e){ if (dragging) place(e); });
document.addEventListener("mouseup", function(){ dragging = false; });
function submitMark(){
  if (!mark) return false;
  var text = mark.lng.toFixed(6) + "," + mark.lat.toFixed(6);
  if (window.bridge && window.bridge.annotate) { window.bridge.annotate(text); return true; }
  return false;
}
document.getElementById("ok").addEventListener("click", submitMark);
window.addEventListener("resize", draw);
draw();
</script></body></html>
)HTML";

// Registers the organization routes. Each handler first checks the session, and those that change
// or export data work out the caller's Reach before touching rows; every query is limited to the
// session's company.
void routesOrg(ServerContext &ctx)
{
    // Counts the company's staff whose status is 0, the value the export labels 已激活.
    api::getAndPost(ctx, "/omp/emp/accountCount", [&ctx](const httplib::Request &req, httplib::Response &res) {
        Session s;
        if (!api::requireSession(ctx, req, res, s))
            return;
        const int n =
            ctx.db
                ->value(QStringLiteral("SELECT COUNT(*) FROM staff WHERE company_id = ? AND status = 0"), {s.companyId})
                .toInt();
        api::ok(res, QJsonObject{{QStringLiteral("count"), n}});
    });

    // Lists the direct children of deptId, with -1 asking for the top-level departments, since
    // those are stored with parent_id -1.
    api::getAndPost(ctx, "/omp/dept/get_sub_depts", [&ctx](const httplib::Request &req, httplib::Response &res) {
        Session s;
        if (!api::requireSession(ctx, req, res, s))
            return;
        // deptId is required; any non-integer value fails with 401 before the database is queried.
        qint64 parent = 0;
        if (!intParam(api::params(req), QStringLiteral("deptId"), &parent)) {
            api::fail(res, 401, QStringLiteral("参数错误：deptId"));
            return;
        }
        // members counts staff_depts rows rather than main_dept_id, and subs counts direct
        // children only; both come back through deptRecord.
        const QList<QVariantMap> rows = ctx.db->query(
            // The same people the department's staff list shows, joined or not.
            QStringLiteral("SELECT d.*, (SELECT COUNT(*) FROM staff_depts sd WHERE sd.dept_id = d.id) AS members, "
                           "(SELECT COUNT(*) FROM departments c WHERE c.parent_id = d.id) AS subs "
                           "FROM departments d WHERE d.company_id = ? AND d.parent_id = ? ORDER BY d.sort, d.id"),
            {s.companyId, parent});
        QJsonArray out;
        for (const QVariantMap &r : rows)
            out.append(deptRecord(r));
        api::ok(res, out);
    });

    // Pages through the staff of one department, or of the whole company when deptId is -1, and
    // returns the total alongside the page.
    api::getAndPost(ctx, "/omp/emp/dept_staff", [&ctx](const httplib::Request &req, httplib::Response &res) {
        Session s;
        if (!api::requireSession(ctx, req, res, s))
            return;
        const QVariantMap p = api::params(req);
        // Defaults that stay in place when pageindex or pagesize is missing or invalid, because
        // intParam leaves its output untouched on failure.
        qint64 dept = 0, index = 1, size = 10;
        if (!intParam(p, QStringLiteral("deptId"), &dept)) {
            api::fail(res, 401, QStringLiteral("参数错误：deptId"));
            return;
        }
        intParam(p, QStringLiteral("pageindex"), &index);
        intParam(p, QStringLiteral("pagesize"), &size);
        // Clamping keeps the OFFSET product small: pageindex 3 with pagesize 10 gives OFFSET 20,
        // and at most 100 rows are returned per page.
        index = qBound<qint64>(1, index, 1000000);
        size = qBound<qint64>(1, size, 100);
        Db &db = *ctx.db;
        QString where;
        QVariantList args;
        // Membership is read from staff_depts, so a person appears under every department they
        // belong to, not only their main one.
        if (dept == -1) {
            where = QStringLiteral("WHERE s.company_id = ?");
            args << s.companyId;
        } else {
            where = QStringLiteral(
                "WHERE s.company_id = ? AND s.id IN (SELECT staff_id FROM staff_depts WHERE dept_id = ?)");
            args << s.companyId << dept;
        }
        // The count uses the same filter and arguments as the page query, so total matches what
        // paging can reach.
        const int total = db.value(QStringLiteral("SELECT COUNT(*) FROM staff s ") + where, args).toInt();
        QVariantList pageArgs = args;
        // The page arguments follow the filter's own placeholders, in the order LIMIT then OFFSET.
        pageArgs << size << (index - 1) * size;
        QJsonArray data;
        // Managers come first, then by id, so pages are stable between requests.
        for (const QVariantMap &r : db.query(QString::fromLatin1(staffSelect) + where +
                                                 QStringLiteral(" ORDER BY s.is_manager DESC, s.id LIMIT ? OFFSET ?"),
                                             pageArgs))
            data.append(staffRow(r));
        api::ok(res, QJsonObject{{QStringLiteral("total"), total}, {QStringLiteral("data"), data}});
    });

    // Searches staff by name or phone and departments by name, returning both in one array told
    // apart by type 0 for staff and 1 for departments.
    api::getAndPost(ctx, "/omp/emp/dept_staff_search", [&ctx](const httplib::Request &req, httplib::Response &res) {
        Session s;
        if (!api::requireSession(ctx, req, res, s))
            return;
        // Whitespace is removed inside the key too, so "张 三" searches for "张三"; the key is cut to
        // 50 characters.
        const QString key = removeBlank(api::params(req).value(QStringLiteral("key")).toString()).left(50);
        QJsonArray out;
        // A key that is empty after stripping returns an empty list without querying.
        if (key.isEmpty()) {
            api::ok(res, out);
            return;
        }
        Db &db = *ctx.db;
        const QString like = likePattern(key);
        // The lead of a joint sale searches the whole alliance; every hit
        // names its company.
        QStringList companies;
        // The companies searched come from joint::searchCompanies; their ids are qint64 values
        // turned into digits, which is what lets them be placed directly into the IN list.
        for (qint64 c : joint::searchCompanies(db, s.companyId))
            companies << QString::number(c);
        const QString in = companies.join(QLatin1Char(','));
        // Both columns use the same escaped pattern, so % and _ typed by the user match literally;
        // at most 50 staff are returned.
        for (const QVariantMap &r : db.query(QStringLiteral("SELECT id, yonghuid, name, company_id FROM staff WHERE "
                                                            "company_id IN (%1) AND (name LIKE ? ESCAPE '\\' "
                                                            "OR phone LIKE ? ESCAPE '\\') ORDER BY id LIMIT 50")
                                                 .arg(in),
                                             {like, like})) {
            // One extra query per hit lists every department the person belongs to.
            QJsonArray depts;
            for (const QVariantMap &d : db.query(QStringLiteral("SELECT dept_id FROM staff_depts WHERE staff_id = ?"),
                                                 {r.value(QStringLiteral("id"))}))
                depts.append(d.value(QStringLiteral("dept_id")).toInt());
            out.append(QJsonObject{{QStringLiteral("id"), r.value(QStringLiteral("id")).toInt()},
                                   {QStringLiteral("userid"), r.value(QStringLiteral("yonghuid")).toInt()},
                                   {QStringLiteral("name"), r.value(QStringLiteral("name")).toString()},
                                   {QStringLiteral("type"), 0},
                                   {QStringLiteral("companyid"), r.value(QStringLiteral("company_id")).toInt()},
                                   {QStringLiteral("suozai_bumens"), depts}});
        }
        // Departments are searched across the same companies and also capped at 50 rows.
        for (const QVariantMap &r :
             db.query(QStringLiteral("SELECT id, name, parent_id, company_id FROM departments WHERE company_id IN (%1) "
                                     "AND name LIKE ? ESCAPE '\\' ORDER BY id LIMIT 50")
                          .arg(in),
                      {like})) {
            QJsonArray supers;
            // Walks up from the parent to build super_ids from the top down: department 30 under
            // 20 under 10 (a top-level department with parent -1) gives [10, 20].
            int parent = r.value(QStringLiteral("parent_id")).toInt();
            QList<int> chain;
            // The walk stops at a non-positive parent, which covers -1 at the top and a missing
            // row reading as 0; the 64-step guard ends it if parent links form a loop.
            for (int guard = 0; parent > 0 && guard < 64; ++guard) {
                // prepend keeps the list ordered from the top-level ancestor down to the direct
                // parent.
                chain.prepend(parent);
                parent = db.value(QStringLiteral("SELECT parent_id FROM departments WHERE id = ?"), {parent}).toInt();
            }
            for (int id : chain)
                supers.append(id);
            out.append(QJsonObject{{QStringLiteral("id"), r.value(QStringLiteral("id")).toInt()},
                                   {QStringLiteral("userid"), 0},
                                   {QStringLiteral("name"), r.value(QStringLiteral("name")).toString()},
                                   {QStringLiteral("type"), 1},
                                   {QStringLiteral("companyid"), r.value(QStringLiteral("company_id")).toInt()},
                                   {QStringLiteral("super_ids"), supers}});
        }
        api::ok(res, out);
    });

    // Exports staff as flat rows, either of one department (deptid > 0) or of the whole company,
    // with every column converted to display text.
    api::getAndPost(ctx, "/omp/dept/DepartmentExport", [&ctx](const httplib::Request &req, httplib::Response &res) {
        Session s;
        if (!api::requireSession(ctx, req, res, s))
            return;
        Db &db = *ctx.db;
        qint64 dept = 0;
        // A missing, invalid or non-positive deptid means a whole-company export.
        const bool one = intParam(api::params(req), QStringLiteral("deptid"), &dept) && dept > 0;
        const Reach reach = reachOf(db, s);
        // The whole company needs reach.whole, one department needs covers(); the permission check
        // runs before the existence check, so a caller without reach gets 405 even for an unknown
        // department.
        if (!reach.held || (one ? !reach.covers(int(dept)) : !reach.whole)) {
            api::fail(res, 405, QStringLiteral("您没有导出该部门员工的权限！"));
            return;
        }
        // deptOfCompany also keeps an id from another company out, since covers() alone would
        // accept it for a caller with whole reach.
        if (one && !deptOfCompany(db, s.companyId, dept)) {
            api::fail(res, 401, QStringLiteral("部门不存在！"));
            return;
        }
        QString where = QStringLiteral("WHERE s.company_id = ?");
        QVariantList args{s.companyId};
        if (one) {
            where += QStringLiteral(" AND s.id IN (SELECT staff_id FROM staff_depts WHERE dept_id = ?)");
            args << dept;
        }
        // Names of all company departments, loaded once so the per-person loop below needs no
        // lookup query.
        QHash<int, QString> deptNames;
        for (const QVariantMap &d :
             db.query(QStringLiteral("SELECT id, name FROM departments WHERE company_id = ?"), {s.companyId}))
            deptNames.insert(d.value(QStringLiteral("id")).toInt(), d.value(QStringLiteral("name")).toString());
        // Memberships use the same filter and arguments as the staff query, joined through staff,
        // so both cover exactly the same people.
        QHash<int, QList<int>> memberships;
        for (const QVariantMap &m :
             db.query(QStringLiteral("SELECT sd.staff_id, sd.dept_id FROM staff_depts sd JOIN staff s "
                                     "ON s.id = sd.staff_id ") +
                          where,
                      args))
            memberships[m.value(QStringLiteral("staff_id")).toInt()] << m.value(QStringLiteral("dept_id")).toInt();
        const QDate today = QDate::currentDate();
        QJsonArray out;
        for (const QVariantMap &r :
             db.query(QString::fromLatin1(staffSelect) + where + QStringLiteral(" ORDER BY s.id"), args)) {
            const int id = r.value(QStringLiteral("id")).toInt();
            // The main department is shown by name through the staffSelect join, so it is left out
            // of the other-department list.
            const int main = r.value(QStringLiteral("main_dept_id")).toInt();
            QStringList others;
            // An id missing from deptNames adds an empty name rather than failing.
            for (int d : memberships.value(id)) {
                if (d != main)
                    others << deptNames.value(d);
            }
            const QJsonObject info =
                QJsonDocument::fromJson(r.value(QStringLiteral("info")).toString().toUtf8()).object();
            const QString entry = r.value(QStringLiteral("entry_date")).toString();
            const QDate entryDate = QDate::fromString(entry, QStringLiteral("yyyy-MM-dd"));
            // Whole years of service from the entry date, dividing days by 365: 800 days gives
            // "2年"; a future date is clamped to 0 and an unparsable date leaves the field empty.
            const QString siLing = entryDate.isValid()
                                       ? QStringLiteral("%1年").arg(qMax<qint64>(0, entryDate.daysTo(today) / 365))
                                       : QString();
            const int status = r.value(QStringLiteral("status")).toInt();
            // info fields missing from the stored JSON come out as empty strings; sex 1 prints 男
            // and anything else 女; jobNumber pads the id to six digits, so id 42 gives AJ000042.
            out.append(QJsonObject{
                {QStringLiteral("userID"), QString::number(r.value(QStringLiteral("yonghuid")).toLongLong())},
                {QStringLiteral("name"), r.value(QStringLiteral("name")).toString()},
                {QStringLiteral("phone"), r.value(QStringLiteral("phone")).toString()},
                {QStringLiteral("certNo"), info.value(QStringLiteral("certNo")).toString()},
                {QStringLiteral("sex"),
                 r.value(QStringLiteral("sex")).toInt() == 1 ? QStringLiteral("男") : QStringLiteral("女")},
                {QStringLiteral("birthTime"), info.value(QStringLiteral("birthTime")).toString()},
                {QStringLiteral("mainDepartment"), r.value(QStringLiteral("storename")).toString()},
                {QStringLiteral("otherDepartment"), others.join(QLatin1Char(','))},
                {QStringLiteral("position"), r.value(QStringLiteral("jobname")).toString()},
                {QStringLiteral("level"), info.value(QStringLiteral("level")).toString()},
                {QStringLiteral("jobNumber"), QStringLiteral("AJ%1").arg(id, 6, 10, QLatin1Char('0'))},
                {QStringLiteral("city"), r.value(QStringLiteral("cityname")).toString()},
                {QStringLiteral("email"), info.value(QStringLiteral("email")).toString()},
                {QStringLiteral("entryDate"), entry},
                {QStringLiteral("siLing"), siLing},
                {QStringLiteral("recommender"), info.value(QStringLiteral("recommenderName")).toString()},
                {QStringLiteral("activeState"), status == 0 ? QStringLiteral("已激活") : QStringLiteral("未激活")}});
        }
        api::ok(res, out);
    });

    // Adds a staff member after checking, in order, name, phone, departments, main department,
    // job, city, reach and phone uniqueness; the first failing check answers and stops.
    ctx.http->Post("/workcenter/addstaff", [&ctx](const httplib::Request &req, httplib::Response &res) {
        Session s;
        if (!api::requireSession(ctx, req, res, s))
            return;
        Db &db = *ctx.db;
        const QVariantMap p = api::params(req);
        // Blanks are stripped before the checks, so the 30-character limit and the phone pattern
        // apply to the compacted text.
        const QString name = removeBlank(p.value(QStringLiteral("name")).toString());
        const QString phone = removeBlank(p.value(QStringLiteral("phone")).toString());
        qint64 storeId = 0, jobId = 0, cityId = 0, recommender = 0;
        if (name.isEmpty() || name.size() > 30) {
            api::fail(res, 401, QStringLiteral("请填写添加员工姓名！"));
            return;
        }
        // Exactly eleven digits starting with 1.
        if (!QRegularExpression(QStringLiteral("^1[0-9]{10}$")).match(phone).hasMatch()) {
            api::fail(res, 401, QStringLiteral("请填写正确的员工手机号码！"));
            return;
        }
        QList<int> deptIds;
        // deptIds is a comma list; every entry must be an integer naming a department of this
        // company, or the whole request fails.
        for (const QString &part :
             p.value(QStringLiteral("deptIds")).toString().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            bool ok = false;
            const int id = part.trimmed().toInt(&ok);
            if (!ok || !deptOfCompany(db, s.companyId, id)) {
                api::fail(res, 401, QStringLiteral("所属部门不存在！"));
                return;
            }
            // Duplicates are dropped, so "5,7,5" gives [5, 7] and staff_depts never gets the same
            // pair twice from this request.
            if (!deptIds.contains(id))
                deptIds << id;
        }
        // The main department must be one of the listed departments, which also rejects a request
        // with no departments at all.
        if (!intParam(p, QStringLiteral("storeid"), &storeId) || !deptIds.contains(int(storeId))) {
            api::fail(res, 401, QStringLiteral("请选择主部门"));
            return;
        }
        // The job must belong to the caller's company; a missing or invalid jobs parameter gives
        // an empty map and the same error.
        const QVariantMap job =
            intParam(p, QStringLiteral("jobs"), &jobId)
                ? db.one(QStringLiteral("SELECT id, name FROM jobs WHERE id = ? AND company_id = ?"),
                         {jobId, s.companyId})
                : QVariantMap();
        if (job.isEmpty()) {
            api::fail(res, 401, QStringLiteral("请选择职位"));
            return;
        }
        // The city must be linked to the company; it is compared in its text form, which is also
        // how it is inserted below.
        if (!intParam(p, QStringLiteral("cityid"), &cityId) ||
            db.value(QStringLiteral("SELECT COUNT(*) FROM company_cities WHERE company_id = ? AND city_id = ?"),
                     {s.companyId, QString::number(cityId)})
                    .toInt() == 0) {
            api::fail(res, 401, QStringLiteral("请选择城市"));
            return;
        }
        // Permission needs both the job's name in the caller's assignable jobs and every chosen
        // department inside the caller's reach.
        const Reach reach = reachOf(db, s);
        bool allowed = reach.held && reach.jobNames.contains(job.value(QStringLiteral("name")).toString());
        for (int d : deptIds)
            allowed = allowed && reach.covers(d);
        if (!allowed) {
            api::fail(res, 405, QStringLiteral("您没有在所选部门添加该职位员工的权限！"));
            return;
        }
        // Phone numbers are checked across all companies, not only the caller's.
        if (db.value(QStringLiteral("SELECT COUNT(*) FROM staff WHERE phone = ?"), {phone}).toInt() > 0) {
            api::fail(res, 401, QStringLiteral("该手机号码已被使用！"));
            return;
        }
        QJsonObject info;
        // The recommender is given by yonghuid and must be staff of the same company; their name
        // is stored in info so the export can show it without a join.
        if (intParam(p, QStringLiteral("recommender"), &recommender) && recommender > 0) {
            const QVariantMap rec =
                db.one(QStringLiteral("SELECT yonghuid, name FROM staff WHERE yonghuid = ? AND company_id = ?"),
                       {recommender, s.companyId});
            if (rec.isEmpty()) {
                api::fail(res, 401, QStringLiteral("推荐人不存在！"));
                return;
            }
            info.insert(QStringLiteral("recommender"), recommender);
            info.insert(QStringLiteral("recommenderName"), rec.value(QStringLiteral("name")).toString());
        }
        // The user number and both inserts run inside one db.transaction call; returning false
        // from the lambda makes done false and the route answers 500.
        const bool done = db.transaction([&] {
            // The new yonghuid is one above the larger of demo::ManagerYonghuId and the highest
            // number in use, across all companies.
            const qint64 yonghuid =
                qMax<qint64>(demo::ManagerYonghuId,
                             db.value(QStringLiteral("SELECT MAX(yonghuid) FROM staff")).toLongLong()) +
                1;
            // New staff start with status 2, is_manager 0, sex 1, empty salt and password hash,
            // and today as entry date.
            if (!db.exec(QStringLiteral(
                             "INSERT INTO staff(yonghuid,company_id,name,phone,salt,password_hash,job_id,main_dept_id,"
                             "status,is_manager,city_id,sex,entry_date,info) VALUES(?,?,?,?,'','',?,?,2,0,?,1,?,?)"),
                         {yonghuid, s.companyId, name, phone, jobId, storeId, QString::number(cityId),
                          QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")),
                          QString::fromUtf8(QJsonDocument(info).toJson(QJsonDocument::Compact))}))
                return false;
            // The generated staff id links the membership rows.
            const qint64 id = db.lastInsertId();
            for (int d : deptIds) {
                if (!db.exec(QStringLiteral("INSERT INTO staff_depts VALUES(?,?)"), {id, d}))
                    return false;
            }
            return true;
        });
        // Only the transaction result decides between 500 and success; nothing from the lambda is
        // returned to the client.
        if (!done) {
            api::fail(res, 500, QStringLiteral("添加失败，请稍后再试！"));
            return;
        }
        api::ok(res, QJsonValue::Null, QStringLiteral("员工已添加成功！"));
    });

    // Creates a department under superId, with -1 meaning a new top-level department.
    ctx.http->Post("/omp/dept/Add", [&ctx](const httplib::Request &req, httplib::Response &res) {
        Session s;
        if (!api::requireSession(ctx, req, res, s))
            return;
        Db &db = *ctx.db;
        const QVariantMap p = api::params(req);
        const QString name = removeBlank(p.value(QStringLiteral("name")).toString());
        qint64 superId = 0;
        // The 50-character limit applies after all whitespace is removed.
        if (name.isEmpty() || name.size() > 50) {
            api::fail(res, 401, QStringLiteral("请填写部门名称！"));
            return;
        }
        // The parent must be -1 or a department of this company.
        if (!intParam(p, QStringLiteral("superId"), &superId) ||
            (superId != -1 && !deptOfCompany(db, s.companyId, superId))) {
            api::fail(res, 401, QStringLiteral("请选择上级部门！"));
            return;
        }
        const Reach reach = reachOf(db, s);
        // A top-level department needs whole-company reach; otherwise the parent must be covered.
        if (!reach.held || (superId == -1 ? !reach.whole : !reach.covers(int(superId)))) {
            api::fail(res, 405, QStringLiteral("您没有管理该部门的权限！"));
            return;
        }
        const QString lng = p.value(QStringLiteral("longitude")).toString().trimmed();
        const QString lat = p.value(QStringLiteral("latitude")).toString().trimmed();
        bool lngOk = false, latOk = false;
        const double x = lng.toDouble(&lngOk), y = lat.toDouble(&latOk);
        // Coordinates are optional and kept only as a pair: if either fails to parse or is out of
        // range, both are stored as NULL.
        const bool hasPoint = lngOk && latOk && qAbs(x) <= 180 && qAbs(y) <= 90;
        // Level counts from 1 at the top, one more than the parent's.
        const int level =
            superId == -1
                ? 1
                : db.value(QStringLiteral("SELECT level FROM departments WHERE id = ?"), {superId}).toInt() + 1;
        // A top-level department takes the company's city, any other its parent's.
        const QString city =
            superId == -1
                ? db.value(QStringLiteral("SELECT city_id FROM company WHERE id = ?"), {s.companyId}).toString()
                : db.value(QStringLiteral("SELECT city_id FROM departments WHERE id = ?"), {superId}).toString();
        // sort is one above the largest sort in the whole departments table, so a new department
        // lists after existing ones.
        if (!db.exec(
                QStringLiteral("INSERT INTO departments(company_id,parent_id,name,level,sort,city_id,lng,lat,created) "
                               "VALUES(?,?,?,?,(SELECT COALESCE(MAX(sort),0)+1 FROM departments),?,?,?,?)"),
                {s.companyId, superId, name, level, city, hasPoint ? QVariant(x) : QVariant(),
                 hasPoint ? QVariant(y) : QVariant(), QDateTime::currentDateTime().toString(Qt::ISODate)})) {
            api::fail(res, 500, QStringLiteral("添加失败，请稍后再试！"));
            return;
        }
        api::ok(res, QJsonObject{{QStringLiteral("deptId"), db.lastInsertId()}}, QStringLiteral("添加成功"));
    });

    // Edits a department, changing only the fields present in the request; each field is validated
    // before any write, so a rejected field leaves the row untouched.
    ctx.http->Post("/omp/dept/edit", [&ctx](const httplib::Request &req, httplib::Response &res) {
        Session s;
        if (!api::requireSession(ctx, req, res, s))
            return;
        Db &db = *ctx.db;
        const QVariantMap p = api::params(req);
        qint64 id = 0;
        if (!intParam(p, QStringLiteral("id"), &id) || !deptOfCompany(db, s.companyId, id)) {
            api::fail(res, 401, QStringLiteral("部门不存在！"));
            return;
        }
        const Reach reach = reachOf(db, s);
        // Editing needs the department itself to be covered; moving it also needs the new parent
        // covered, checked further down.
        if (!reach.held || !reach.covers(int(id))) {
            api::fail(res, 405, QStringLiteral("您没有权限修改该部门信息的权限！"));
            return;
        }
        // Only the keys sent change; the detail page sends more than the
        // small editor does.
        QStringList sets;
        QVariantList args;
        // A name that is sent but empty after stripping blanks is rejected rather than ignored.
        if (p.contains(QStringLiteral("name"))) {
            const QString name = removeBlank(p.value(QStringLiteral("name")).toString());
            if (name.isEmpty() || name.size() > 50) {
                api::fail(res, 401, QStringLiteral("请填写部门名称！"));
                return;
            }
            sets << QStringLiteral("name = ?");
            args << name;
        }
        // Sending the current parent again changes nothing and skips the move checks.
        if (p.contains(QStringLiteral("superId"))) {
            qint64 superId = 0;
            if (!intParam(p, QStringLiteral("superId"), &superId) ||
                (superId != -1 && !deptOfCompany(db, s.companyId, superId))) {
                api::fail(res, 401, QStringLiteral("请选择上级部门！"));
                return;
            }
            const qint64 current =
                db.value(QStringLiteral("SELECT parent_id FROM departments WHERE id = ?"), {id}).toLongLong();
            if (superId != current) {
                // The subtree includes the department itself, so moving it under itself or under a
                // descendant is refused, which keeps the tree free of loops.
                if (subTree(db, s.companyId, int(id)).contains(int(superId))) {
                    api::fail(res, 401, QStringLiteral("上级部门不能是该部门本身或其下级部门！"));
                    return;
                }
                // Moving to the top level needs whole-company reach, moving under another
                // department needs that department covered.
                if (superId == -1 ? !reach.whole : !reach.covers(int(superId))) {
                    api::fail(res, 405, QStringLiteral("您没有管理该部门的权限！"));
                    return;
                }
                // The level is recomputed from the new parent the same way /omp/dept/Add computes
                // it.
                const int level =
                    superId == -1
                        ? 1
                        : db.value(QStringLiteral("SELECT level FROM departments WHERE id = ?"), {superId}).toInt() + 1;
                sets << QStringLiteral("parent_id = ?") << QStringLiteral("level = ?");
                args << superId << level;
            }
        }
        // Longitude and latitude are handled one at a time, so either can be sent alone.
        for (const auto &key : {QStringLiteral("longitude"), QStringLiteral("latitude")}) {
            if (!p.contains(key))
                continue;
            const QString text = p.value(key).toString().trimmed();
            bool ok = false;
            const double v = text.toDouble(&ok);
            const double limit = key == QLatin1String("longitude") ? 180 : 90;
            // An empty value is allowed and clears the column; anything non-empty must parse and
            // lie within ±180 for longitude or ±90 for latitude.
            if (!text.isEmpty() && (!ok || qAbs(v) > limit)) {
                api::fail(res, 401, QStringLiteral("地图位置不正确！"));
                return;
            }
            sets << (key == QLatin1String("longitude") ? QStringLiteral("lng = ?") : QStringLiteral("lat = ?"));
            // An empty text stores NULL.
            args << (text.isEmpty() ? QVariant() : QVariant(v));
        }
        // info is read and merged so keys not sent keep their stored values; unparsable stored
        // text starts from an empty object.
        QJsonObject info =
            QJsonDocument::fromJson(
                db.value(QStringLiteral("SELECT info FROM departments WHERE id = ?"), {id}).toString().toUtf8())
                .object();
        bool infoChanged = false;
        // Only these five keys reach info; each is stored as it arrives, without checking its
        // type.
        for (const auto &key : {QStringLiteral("manager"), QStringLiteral("cityinfo"), QStringLiteral("hidedept"),
                                QStringLiteral("limitswitch"), QStringLiteral("statisticsswitch")}) {
            if (p.contains(key)) {
                info.insert(key, QJsonValue::fromVariant(p.value(key)));
                infoChanged = true;
            }
        }
        // info is rewritten only when one of the keys was sent.
        if (infoChanged) {
            sets << QStringLiteral("info = ?");
            args << QString::fromUtf8(QJsonDocument(info).toJson(QJsonDocument::Compact));
        }
        // With nothing to change the route still answers success, without running an UPDATE.
        if (!sets.isEmpty()) {
            // The id is appended last because the WHERE placeholder follows all the SET
            // placeholders, whose arguments were added in the same order.
            args << id;
            if (!db.exec(QStringLiteral("UPDATE departments SET %1 WHERE id = ?").arg(sets.join(QStringLiteral(", "))),
                         args)) {
                api::fail(res, 500, QStringLiteral("保存失败，请稍后再试！"));
                return;
            }
        }
        api::ok(res, QJsonValue::Null, QStringLiteral("保存成功"));
    });

    // The map page. The company's city (and its districts) is drawn; the
    // page works without any outside file.
    ctx.http->Get("/map/addmark.html", [&ctx](const httplib::Request &req, httplib::Response &res) {
        // The page does not require a session; without one the first city is drawn.
        const Session s = api::session(ctx, req);
        Db &db = *ctx.db;
        QString cityId;
        if (s.valid)
            cityId = db.value(QStringLiteral("SELECT city_id FROM company WHERE id = ?"), {s.companyId}).toString();
        // Also covers a company without a city and a city id that is empty.
        if (cityId.isEmpty())
            cityId = db.value(QStringLiteral("SELECT id FROM cities ORDER BY id LIMIT 1")).toString();
        const QByteArray geometry = QJsonDocument(cityGeometry(db, cityId)).toJson(QJsonDocument::Compact);
        std::string page = mapPage;
        const std::string marker = "__GEOMETRY__";
        // The compact JSON is valid JavaScript, so it takes the place of the __GEOMETRY__
        // placeholder as the value of GEO in the page's script.
        page.replace(page.find(marker), marker.size(), geometry.toStdString());
        // no-store makes the browser fetch the page again, so a change of the company's city shows
        // on the next load.
        res.set_header("Cache-Control", "no-store");
        res.set_content(page, "text/html; charset=utf-8");
    });
}

// A large organization for the benchmark: --big-org <departments>,<staff>
// adds that many departments (one top-level division per 200) and staff.
void seedBigOrg(ServerContext &ctx, bool fresh)
{
    // Runs only on a newly created database and only when the big-org option was given, as
    // "departments,staff".
    if (!fresh || ctx.bigOrg.isEmpty())
        return;
    const QStringList parts = ctx.bigOrg.split(QLatin1Char(','));
    // Missing or non-numeric parts read as 0; counts are clamped, and zero departments seed
    // nothing.
    const int depts = qBound(0, parts.value(0).toInt(), 100000);
    const int staff = qBound(0, parts.value(1).toInt(), 1000000);
    if (depts <= 0)
        return;
    Db &db = *ctx.db;
    DemoRandom rnd(777);
    const QString now = QStringLiteral("2026-01-05 09:00:00");
    // One top-level division per 200 departments, at least one: 1000 departments give 5 divisions,
    // 150 give 1.
    const int tops = qMax(1, depts / 200);
    // Seeded departments get ids from 100001 upward, assigned explicitly.
    int nextId = 100000;
    QList<int> leaves;
    for (int t = 0; t < tops; ++t) {
        const int top = ++nextId;
        db.exec(QStringLiteral("INSERT INTO departments(id,company_id,parent_id,name,level,sort,city_id,created) "
                               "VALUES(?,?,?,?,?,?,?,?)"),
                {top, demo::CompanyId, -1, QStringLiteral("规模事业部%1").arg(t + 1), 1, 1000 + t,
                 QStringLiteral("510100"), now});
        // The remaining depts - tops departments are spread evenly with the remainder going to the
        // first divisions: 401 departments give 2 divisions holding 200 and 199 stores, so
        // divisions plus stores equal depts.
        const int children = (depts - tops) / tops + (t < (depts - tops) % tops ? 1 : 0);
        for (int c = 0; c < children; ++c) {
            const int id = ++nextId;
            db.exec(QStringLiteral("INSERT INTO departments(id,company_id,parent_id,name,level,sort,city_id,created) "
                                   "VALUES(?,?,?,?,?,?,?,?)"),
                    {id, demo::CompanyId, top, QStringLiteral("规模%1部%2店").arg(t + 1).arg(c + 1), 2, id,
                     QStringLiteral("510100"), now});
            leaves << id;
        }
    }
    // With a single department there are no stores, so no staff are added.
    if (leaves.isEmpty())
        return;
    // Staff ids and user numbers continue after the highest existing ones.
    const int firstId = db.value(QStringLiteral("SELECT COALESCE(MAX(id),0) FROM staff")).toInt() + 1;
    const qint64 firstYonghu = db.value(QStringLiteral("SELECT COALESCE(MAX(yonghuid),0) FROM staff")).toLongLong() + 1;
    for (int i = 0; i < staff; ++i) {
        const int id = firstId + i;
        // Staff are dealt round-robin over the stores, so store sizes differ by at most one.
        const int dept = leaves.at(i % leaves.size());
        // Every seeded person has job 4, status 0, sex alternating with i % 2, and a phone made of
        // 137 and the eight-digit index.
        db.exec(QStringLiteral(
                    "INSERT INTO staff(id,yonghuid,company_id,name,phone,salt,password_hash,job_id,main_dept_id,status,"
                    "is_manager,city_id,sex,entry_date) VALUES(?,?,?,?,?,'','',4,?,0,0,'510100',?,'2024-03-01')"),
                {id, firstYonghu + i, demo::CompanyId, demo::chineseName(rnd),
                 QStringLiteral("137%1").arg(i, 8, 10, QLatin1Char('0')), dept, i % 2});
        // Each person also gets a membership row for their main store, which the staff list and
        // counts read.
        db.exec(QStringLiteral("INSERT INTO staff_depts VALUES(?,?)"), {id, dept});
    }
}

} // namespace

// Hands seedBigOrg and routesOrg to the server's registration macros.
KV_SERVER_SEED(60, seedBigOrg)
KV_SERVER_ROUTES(routesOrg)
