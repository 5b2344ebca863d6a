/*
 * Builds the table of hostile replies. It holds a list of endpoints, each with a good data sample
 * and its picture keys, and a list of kinds, each a function turning an endpoint and a local
 * picture path into one FakeServer reply. Most kinds pass a reshaped sample through envelopeText
 * and json. Others send a fixed body, status or header. mapValues rewrites the leaves of a sample,
 * manyEntries inflates it, and megabyte, oddUnicode and deep supply the extreme values.
 */
#include "HostileReplies.h"

#include <QJsonDocument>

namespace hostile {
namespace {

// Wraps data in the code/message/data envelope. The defaults give code 200 and an empty message,
// so envelopeText(x) alone is a normal success reply carrying x.
QByteArray envelopeText(const QJsonValue &data, const QJsonValue &code = 200, const QJsonValue &message = QString())
{
    QJsonObject o{{"code", code}, {"message", message}};
    // QJsonValue::Undefined leaves the data key out entirely, while a default QJsonValue() is Null
    // and writes "data":null. The "data missing" and "data null" kinds depend on that difference.
    if (!data.isUndefined())
        o.insert(QStringLiteral("data"), data);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// Every reply built here is labelled JSON, even the HTML and empty bodies; the status is left to
// the caller.
FakeServer::Reply json(const QByteArray &body, int status = 200)
{
    return FakeServer::raw(body, status, "application/json; charset=utf-8");
}

// Applies f to every value below v (objects and arrays are walked).
QJsonValue mapValues(const QJsonValue &v, const std::function<QJsonValue(const QString &key, const QJsonValue &)> &f,
                     const QString &key = QString())
{
    // Containers are rebuilt rather than handed to f, so f only ever sees leaves. Empty objects
    // and arrays come back empty.
    if (v.isObject()) {
        QJsonObject out;
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            out.insert(it.key(), mapValues(it.value(), f, it.key()));
        return out;
    }
    if (v.isArray()) {
        QJsonArray out;
        for (const QJsonValue &e : v.toArray())
            out.append(mapValues(e, f, key));
        return out;
    }
    return f(key, v);
}

// Built once on first call and shared by every kind that uses it.
const QString &megabyte()
{
    // A megabyte on the wire, with markup and a wide character at its end.
    static const QString s = QString(1024 * 1024 - 12, QLatin1Char('x')) + QStringLiteral("数<b>&x");
    return s;
}

QString oddUnicode()
{
    // Right-to-left override, a lone surrogate, NUL, combining marks, an emoji.
    QString s = QStringLiteral("\u202E\u0645\u0631\u062D\u0628\u0627");
    s += QChar(0xD800);
    s += QChar(0);
    // %1 stays in the text literally, since arg is never called on this string.
    s += QStringLiteral("e\u0301\u0301\u0301\u0301 \U0001F3E0 %1 ..\\..\\x");
    return s;
}

// Arrays repeat their first element n times; with no array in the sample,
// the picture keys hold n addresses.
QJsonValue manyEntries(const Endpoint &e, int n)
{
    // Records whether a non-empty array was found at any object depth. The picture-key fallback
    // below runs only when none was.
    bool sawArray = false;
    std::function<QJsonValue(const QJsonValue &)> grow = [&](const QJsonValue &v) -> QJsonValue {
        // Empty arrays fail this test and come back unchanged, having no element to repeat.
        // Elements are not walked further, so an array inside the first element is copied as it
        // is.
        if (v.isArray() && !v.toArray().isEmpty()) {
            sawArray = true;
            const QJsonValue first = v.toArray().first();
            QJsonArray out;
            for (int i = 0; i < n; ++i) {
                QJsonValue item = first;
                if (item.isObject()) {
                    QJsonObject o = item.toObject();
                    for (auto it = o.begin(); it != o.end(); ++it) {
                        // Distinct ids, so nothing collapses as a repeat.
                        if (it.value().isDouble() && it.key().endsWith(QLatin1String("id"), Qt::CaseInsensitive))
                            it.value() = it.value().toDouble() + i;
                    }
                    item = o;
                }
                out.append(item);
            }
            return out;
        }
        // Objects are walked key by key so that arrays at any depth grow. In the level sample,
        // both dept and employee become n entries.
        if (v.isObject()) {
            QJsonObject o = v.toObject();
            for (auto it = o.begin(); it != o.end(); ++it)
                it.value() = grow(it.value());
            return o;
        }
        return v;
    };
    QJsonValue data = grow(e.sample);
    // The company sample is an object without arrays, so every picture key gets one comma-joined
    // string of n addresses, 0.png to 99999.png for n = 100000. A sample with neither arrays nor
    // picture keys is returned unchanged.
    if (!sawArray && data.isObject() && !e.pictureKeys.isEmpty()) {
        QJsonObject o = data.toObject();
        QStringList urls;
        for (int i = 0; i < n; ++i)
            urls << QStringLiteral("http://127.0.0.1:9/p/%1.png").arg(i);
        for (const QString &k : e.pictureKeys)
            o.insert(k, urls.join(QLatin1Char(',')));
        data = o;
    }
    return data;
}

QJsonValue deep(int depth)
{
    // Depth opening brackets followed by depth closing ones: depth 3 gives [[[]]], and 10000 gives
    // 20000 bytes of valid JSON.
    QByteArray text(depth, '[');
    text.append(QByteArray(depth, ']'));
    return QJsonValue(QString::fromLatin1(text)); // only used as raw text below
}

} // namespace

QList<Endpoint> endpoints()
{
    const QJsonObject company{{"name", QStringLiteral("陈总")},
                              {"jobs", QStringLiteral("管理员")},
                              {"accountpccount", "12/50"},
                              {"time", "2027-06-30"},
                              {"photo", "http://127.0.0.1:9/head.png"},
                              {"companyname", QStringLiteral("安居示范房产经纪有限公司")},
                              {"sname", QStringLiteral("安居示范")},
                              {"service", QStringLiteral("刘晓雯")},
                              {"servicephone", "400-820-6688"},
                              {"cods", "91510100MA6C8XK21Q"},
                              {"faren", QStringLiteral("陈建国")},
                              {"phone", "13800000000"},
                              {"zhucezijin", 500},
                              {"address", QStringLiteral("成都市高新区")},
                              {"jingyingfanwei", QStringLiteral("房地产经纪")},
                              {"lianxiren", QStringLiteral("陈总")},
                              {"fuwudianhua", "028-86668888"},
                              {"gongsileixing", QStringLiteral("中介公司")},
                              {"jingyingmoshi", QStringLiteral("直营、加盟")},
                              {"yingyezhizhaotu", "http://127.0.0.1:9/l.png"},
                              {"zizhitu", "http://127.0.0.1:9/q.png"}};
    const QJsonObject level{{"nodeType", 1},
                            {"dept", QJsonArray{QJsonObject{{"deptId", 101},
                                                            {"deptName", QStringLiteral("成都事业部")},
                                                            {"memberCount", 12},
                                                            {"hasSubDept", true},
                                                            {"statisticsswitch", 0},
                                                            {"companyid", 1001}}}},
                            {"employee", QJsonArray{QJsonObject{{"username", QStringLiteral("刘子涵")},
                                                                {"userid", 500060},
                                                                {"staffid", 60},
                                                                {"mobile", "13900000001"},
                                                                {"headerphoto", "http://127.0.0.1:9/h.png"},
                                                                {"storeid", 104},
                                                                {"storename", QStringLiteral("锦江1号店")}}}}};
    // Each row gives the path, the good sample and the picture keys, in that order. The two lwpV2
    // paths share the level sample.
    return {
        {QStringLiteral("workcenter/companyInfo"), company, {"yingyezhizhaotu", "zizhitu", "photo"}},
        {QStringLiteral("tongyong/managerbanner"),
         QJsonArray{QJsonObject{{"id", 1}, {"title", QStringLiteral("新春")}, {"url", "http://127.0.0.1:9/b.png"}}},
         {"url"}},
        {QStringLiteral("mcitys/getcityposts"),
         QJsonArray{QJsonObject{{"id", 1}, {"name", QStringLiteral("成都")}}},
         {}},
        {QStringLiteral("House/getCompanyQualifications"),
         QJsonObject{{"state", 3}, {"cause", QStringLiteral("不清晰")}},
         {}},
        {QStringLiteral("account/initialize"), QJsonObject{{"name", QStringLiteral("陈总")}, {"ismanager", true}}, {}},
        {QStringLiteral("omp/lwpV2"), level, {"headerphoto"}},
        {QStringLiteral("lmai/lwpV2"), level, {"headerphoto"}},
    };
}

Endpoint endpoint(const QString &path)
{
    for (const Endpoint &e : endpoints()) {
        if (e.path == path)
            return e;
    }
    // An unknown path yields a Null sample with no picture keys, so good() for it replies with
    // "data":null.
    return Endpoint{path, QJsonValue(), {}};
}

FakeServer::Reply good(const Endpoint &e)
{
    return json(envelopeText(e.sample));
}

QList<Kind> kinds()
{
    using R = FakeServer::Reply;
    // Fixed replies ignore the endpoint and the picture path. The body is built once when kinds()
    // runs and copied into each reply.
    auto fixed = [](const QByteArray &body, int status = 200) {
        return [body, status](const Endpoint &, const QString &) { return json(body, status); };
    };
    // Data replies call make for each reply and always use the success envelope, so only the data
    // differs from a good reply.
    auto data = [](const std::function<QJsonValue(const Endpoint &, const QString &)> &make) {
        return [make](const Endpoint &e, const QString &local) { return json(envelopeText(make(e, local))); };
    };
    QList<Kind> k;
    k << Kind{QStringLiteral("not JSON"), true, fixed("<html><body>Service Unavailable</body></html>")};
    k << Kind{QStringLiteral("empty body"), true, fixed("")};
    k << Kind{QStringLiteral("HTTP 500"), true, fixed("{\"code\":500}", 500)};
    k << Kind{QStringLiteral("HTTP 404 page"), true, fixed("<h1>Not Found</h1>", 404)};
    // An empty 302 whose Location points back at the same path, so a client that follows redirects
    // asks for it again.
    k << Kind{QStringLiteral("redirect to itself"), true, [](const Endpoint &e, const QString &) {
                  R r = json("", 302);
                  r.headers.insert("Location", "/" + e.path.toUtf8());
                  return r;
              }};
    // deep() returns the bracket text wrapped in a string. Here it is unwrapped so it is sent raw
    // rather than as a quoted JSON string.
    k << Kind{QStringLiteral("10,000-deep nesting"), true,
              [](const Endpoint &, const QString &) { return json(deep(10000).toString().toLatin1()); }};
    // Marked usable: the data is the good sample, and only code becomes the string "200".
    k << Kind{QStringLiteral("code is text"), false,
              [](const Endpoint &e, const QString &) { return json(envelopeText(e.sample, QStringLiteral("200"))); }};
    k << Kind{QStringLiteral("code null"), true, fixed(envelopeText(QJsonValue(), QJsonValue()))};
    k << Kind{QStringLiteral("code object"), true, fixed(envelopeText(QJsonValue(), QJsonObject{{"a", 1}}))};
    k << Kind{QStringLiteral("refused with a message"), true,
              fixed(envelopeText(QJsonValue(), 405, QStringLiteral("无权操作")))};
    k << Kind{QStringLiteral("message 1 MB"), true, fixed(envelopeText(QJsonValue(), 405, megabyte()))};
    k << Kind{QStringLiteral("data missing"), true, fixed(envelopeText(QJsonValue::Undefined))};
    k << Kind{QStringLiteral("data null"), true, fixed(envelopeText(QJsonValue()))};
    k << Kind{QStringLiteral("data text"), true, fixed(envelopeText(QStringLiteral("oops")))};
    k << Kind{QStringLiteral("data number"), true, fixed(envelopeText(1e308))};
    k << Kind{QStringLiteral("data true"), true, fixed(envelopeText(true))};
    // An array sample gets an object, and any other sample gets the array [1,2].
    k << Kind{QStringLiteral("data wrong container"), true, data([](const Endpoint &e, const QString &) -> QJsonValue {
                  return e.sample.isArray() ? QJsonValue(QJsonObject{{"0", 1}}) : QJsonValue(QJsonArray{1, 2});
              })};
    k << Kind{QStringLiteral("keys null"), false, data([](const Endpoint &e, const QString &) {
                  return mapValues(e.sample, [](const QString &, const QJsonValue &) { return QJsonValue(); });
              })};
    // Strings become objects, numbers become the text x, and booleans and nulls are wrapped in a
    // one-element array.
    k << Kind{QStringLiteral("keys wrong type"), false, data([](const Endpoint &e, const QString &) {
                  return mapValues(e.sample, [](const QString &, const QJsonValue &v) -> QJsonValue {
                      if (v.isString())
                          return QJsonObject{{"x", v}};
                      if (v.isDouble())
                          return QStringLiteral("x");
                      return QJsonArray{v};
                  });
              })};
    k << Kind{QStringLiteral("strings 1 MB"), false, data([](const Endpoint &e, const QString &) {
                  return mapValues(e.sample, [](const QString &, const QJsonValue &v) {
                      return v.isString() ? QJsonValue(megabyte()) : v;
                  });
              })};
    k << Kind{QStringLiteral("odd Unicode"), false, data([](const Endpoint &e, const QString &) {
                  return mapValues(e.sample, [](const QString &, const QJsonValue &v) {
                      return v.isString() ? QJsonValue(oddUnicode()) : v;
                  });
              })};
    // Each value replaces every number in the sample; 9223372036854775808 equals 2^63, one more
    // than the largest qint64. Names use QString::arg's default formatting, giving e.g. "numbers
    // -1" and "numbers 0.5", so each kind's name stays distinct.
    for (const double n : {1e308, -1.0, 9223372036854775808.0, 0.5}) {
        k << Kind{QStringLiteral("numbers %1").arg(n), false, data([n](const Endpoint &e, const QString &) {
                      return mapValues(e.sample, [n](const QString &, const QJsonValue &v) {
                          return v.isDouble() ? QJsonValue(n) : v;
                      });
                  })};
    }
    k << Kind{QStringLiteral("100,000 entries"), false,
              data([](const Endpoint &e, const QString &) { return manyEntries(e, 100000); })};
    // Every value whose nearest key is a picture key becomes three comma-joined entries: the local
    // picture path, that path as a file URL, and a fixed absolute path. The references to e and
    // local are used only during this synchronous walk.
    k << Kind{QStringLiteral("local path as picture"), false, data([](const Endpoint &e, const QString &local) {
                  return mapValues(e.sample, [&e, &local](const QString &key, const QJsonValue &v) {
                      if (!e.pictureKeys.contains(key))
                          return v;
                      return QJsonValue(QStringLiteral("%1,file://%1,/home/x/secret.txt").arg(local));
                  });
              })};
    return k;
}

} // namespace hostile
