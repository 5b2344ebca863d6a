/*
 * Turns fishing-list JSON into ItemData records, each text field cut to a fixed length, and
 * formats their viewing records for display. listFrom keeps object entries up to a limit, fromJson
 * reads one house and at most MaxViewings viewings, and fishedPeople and allViewingsHtml build the
 * row's name summary and the full history.
 */
#include "DiaoYuLogList_Model.h"

#include "CheckedNumber.h"
#include "LogPageTools.h"

#include <QSet>

using LogPageTools::shortText;
using LogPageTools::textOf;

DiaoYuLogList_Model::ItemData DiaoYuLogList_Model::fromJson(const QJsonObject &o)
{
    ItemData d;
    d.houseid = checked::int64Or(o.value(QStringLiteral("houseid")));
    d.title = shortText(textOf(o.value(QStringLiteral("title"))), 200);
    d.time = shortText(textOf(o.value(QStringLiteral("time"))), 40);
    d.lururen = shortText(textOf(o.value(QStringLiteral("lururen"))), 40);
    d.fisherman = shortText(textOf(o.value(QStringLiteral("fisherman"))), 40);
    // Any value but 2, a missing one included, becomes 1.
    d.kind = checked::intOr(o.value(QStringLiteral("kind")), 1) == 2 ? 2 : 1;
    for (const QJsonValue &v : o.value(QStringLiteral("fished")).toArray()) {
        if (d.fished.size() >= MaxViewings)
            break;
        const QJsonObject r = v.toObject();
        // A non-object entry reads as an empty object and is skipped.
        if (r.isEmpty())
            continue;
        Viewing w;
        w.yonghuid = checked::int64Or(r.value(QStringLiteral("yonghuid")));
        w.name = shortText(textOf(r.value(QStringLiteral("name"))), 40);
        w.deptname = shortText(textOf(r.value(QStringLiteral("deptname"))), 60);
        w.time = shortText(textOf(r.value(QStringLiteral("time"))), 40);
        d.fished.append(w);
    }
    return d;
}

QList<DiaoYuLogList_Model::ItemData> DiaoYuLogList_Model::listFrom(const QJsonArray &array, int max)
{
    QList<ItemData> out;
    for (const QJsonValue &v : array) {
        // The limit counts kept records; non-object entries are skipped without counting.
        if (out.size() >= max)
            break;
        if (v.isObject())
            out.append(fromJson(v.toObject()));
    }
    return out;
}

QString DiaoYuLogList_Model::viewingText(const Viewing &v)
{
    // The parentheses are dropped when the department is empty.
    if (v.deptname.isEmpty())
        return QStringLiteral("%1 %2").arg(v.name, v.time);
    return QStringLiteral("%1（%2） %3").arg(v.name, v.deptname, v.time);
}

QString DiaoYuLogList_Model::fishedPeople(const ItemData &d, int maxNames)
{
    QStringList names;
    QSet<QString> seen;
    int more = 0;
    for (const Viewing &v : d.fished) {
        // Names are de-duplicated by exact text in order of first appearance; empty names are
        // skipped.
        if (v.name.isEmpty() || seen.contains(v.name))
            continue;
        seen.insert(v.name);
        if (names.size() < maxNames)
            names << v.name;
        else
            ++more;
    }
    if (names.isEmpty())
        return QStringLiteral("暂无");
    QString text = names.join(QStringLiteral("、"));
    // E.g. eight distinct names with maxNames 6 give six names followed by " 等8人".
    if (more > 0)
        text += QStringLiteral(" 等%1人").arg(names.size() + more);
    return text;
}

QString DiaoYuLogList_Model::allViewingsHtml(const ItemData &d)
{
    QStringList lines;
    lines.reserve(d.fished.size());
    for (const Viewing &v : d.fished)
        lines << viewingText(v).toHtmlEscaped();
    return lines.join(QStringLiteral("<br/>"));
}
