/*
 * Turns the staff list reply into ItemData rows. listFromJson reads the total and walks the "data"
 * array, handing each object element to fromJson. fromJson fills every field through two local
 * readers: textOf accepts strings or numbers for the text fields, and boolOf accepts JSON booleans
 * or numbers for the flags.
 */
#include "StaffDataList_Model.h"

#include "CheckedNumber.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

// Strings are cut to 200 characters, and numbers are printed with up to 15 significant digits, so
// a numeric phone 13800138000 comes back as "13800138000". Any other type gives an empty string.
QString textOf(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = o.value(key);
    if (v.isString())
        return v.toString().left(200);
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 15);
    return QString();
}

bool boolOf(const QJsonValue &v)
{
    if (v.isBool())
        return v.toBool();
    return checked::intOr(v, 0) != 0;
}

} // namespace

StaffDataList_Model::ItemData StaffDataList_Model::fromJson(const QJsonValue &value)
{
    const QJsonObject o = value.toObject();
    ItemData d;
    d.companyid = checked::intOr(o.value(QStringLiteral("companyid")));
    d.staffid = checked::intOr(o.value(QStringLiteral("staffid")));
    d.userid = checked::intOr(o.value(QStringLiteral("userid")));
    d.cityname = textOf(o, QStringLiteral("cityname"));
    d.name = textOf(o, QStringLiteral("name"));
    d.phone = textOf(o, QStringLiteral("phone"));
    d.storeid = checked::intOr(o.value(QStringLiteral("storeid")));
    d.storename = textOf(o, QStringLiteral("storename"));
    d.job = textOf(o, QStringLiteral("job"));
    d.pcstatus = boolOf(o.value(QStringLiteral("pcstatus")));
    d.mobilestatus = boolOf(o.value(QStringLiteral("mobilestatus")));
    d.statusname = textOf(o, QStringLiteral("statusname"));
    d.isboss = boolOf(o.value(QStringLiteral("isboss")));
    d.apply = boolOf(o.value(QStringLiteral("apply")));
    return d;
}

QList<StaffDataList_Model::ItemData> StaffDataList_Model::listFromJson(const QJsonValue &data, int *total)
{
    const QJsonObject o = data.toObject();
    if (total)
        *total = int(checked::count(o.value(QStringLiteral("total"))));
    QList<ItemData> out;
    for (const QJsonValue &v : o.value(QStringLiteral("data")).toArray()) {
        if (v.isObject())
            out << fromJson(v);
    }
    return out;
}
