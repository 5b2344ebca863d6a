/*
 * Turns the JSON records of the operation-log list into ItemData values and formats them for
 * display and export. fromJson reads one record with every text bounded in length, and listFrom
 * applies it across an array. The text helpers build the operator line, the item kind and the
 * content, in both rich-text and plain forms.
 */
#include "LogList_Model.h"

#include "CheckedNumber.h"
#include "LogPageTools.h"

using LogPageTools::shortHtml;
using LogPageTools::shortText;
using LogPageTools::textOf;

LogList_Model::ItemData LogList_Model::fromJson(const QJsonObject &o)
{
    ItemData d;
    // Each displayed text goes through shortText, which also collapses whitespace.
    d.time = shortText(textOf(o.value(QStringLiteral("time"))), 40);
    const QJsonObject agent = o.value(QStringLiteral("agent")).toObject();
    d.agentUserId = checked::int64Or(agent.value(QStringLiteral("userid")));
    d.agentName = shortText(textOf(agent.value(QStringLiteral("name"))), 40);
    d.agentDept = shortText(textOf(agent.value(QStringLiteral("deptname"))), 60);
    d.agentPhone = shortText(textOf(agent.value(QStringLiteral("phone"))), 40);
    d.agentCompany = shortText(textOf(agent.value(QStringLiteral("companyName"))), 80);
    // The head image keeps its raw text, limited to 2048 characters but with whitespace left as it
    // is.
    d.agentHead = textOf(agent.value(QStringLiteral("headimgurl"))).left(2048);
    d.typeName = shortText(textOf(o.value(QStringLiteral("typeName"))), 40);
    d.operationType = checked::intOr(o.value(QStringLiteral("operationType")));
    // The item, the action and the further text are kept at their full
    // sane length; they are cut again where they are shown.
    d.action = textOf(o.value(QStringLiteral("action"))).left(2000);
    d.itemtype = checked::intOr(o.value(QStringLiteral("itemtype")));
    d.itemid = checked::int64Or(o.value(QStringLiteral("itemid")));
    d.itemName = textOf(o.value(QStringLiteral("itemName"))).left(2000);
    d.describe = textOf(o.value(QStringLiteral("describe"))).left(2000);
    return d;
}

QList<LogList_Model::ItemData> LogList_Model::listFrom(const QJsonArray &array, int max)
{
    QList<ItemData> out;
    for (const QJsonValue &v : array) {
        // The limit counts kept records only; skipped non-objects do not use it up.
        if (out.size() >= max)
            break;
        if (v.isObject())
            out.append(fromJson(v.toObject()));
    }
    return out;
}

QString LogList_Model::peopleText(const ItemData &d)
{
    return QStringLiteral("%1-%2").arg(d.agentName, d.agentDept);
}

QString LogList_Model::itemKindText(const ItemData &d)
{
    switch (d.itemtype) {
    case 1: return QStringLiteral("出售");
    case 2: return QStringLiteral("出租");
    case 3: return QStringLiteral("客户");
    case 4: return QStringLiteral("合同");
    case 5: return QStringLiteral("员工");
    case 6: return QStringLiteral("部门");
    // Kinds 1 to 6 have fixed names; any other kind falls back to the server's typeName, cut to 10
    // characters.
    default: return shortText(d.typeName, 10);
    }
}

QString LogList_Model::contentHtml(const ItemData &d)
{
    QString link;
    if (d.itemid > 0) {
        // The kind is escaped too, because the fallback comes from server text.
        link = QStringLiteral("<a href=\"item\" style=\"color:rgb(12,137,243);text-decoration:underline;\">【%1】%2</a>")
                   .arg(itemKindText(d).toHtmlEscaped(), shortHtml(d.itemName, 80));
    }
    return QStringLiteral("%1%2%3").arg(shortHtml(d.action, 200), link, shortHtml(d.describe, 200));
}

QString LogList_Model::contentText(const ItemData &d)
{
    // Uses longer limits than the rich-text form; this text feeds the tooltip and the export.
    const QString item = d.itemid > 0 ? QStringLiteral("【%1】%2").arg(itemKindText(d), shortText(d.itemName, 200)) : QString();
    return QStringLiteral("%1%2%3").arg(shortText(d.action, 500), item, shortText(d.describe, 500));
}
