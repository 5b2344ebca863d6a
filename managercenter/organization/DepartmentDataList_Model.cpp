/*
 * Turns the server's department JSON into ListData records and builds the company entry that sits
 * at the root of the tree. Text fields go through textOf, and flags go through boolOf.
 */
#include "DepartmentDataList_Model.h"

#include "CheckedNumber.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

// Server texts are cut to a sane length before they reach a label.
QString textOf(const QJsonObject &o, const QString &key, int max = 200)
{
    const QJsonValue v = o.value(key);
    if (v.isString())
        return v.toString().left(max);
    // A number becomes text with up to 12 significant digits, e.g. 116.397128 stays "116.397128".
    // Any other type gives an empty text.
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 12);
    return QString();
}

bool boolOf(const QJsonValue &v)
{
    // A JSON bool is used as it is. Any other value counts as true when its integer reading is not
    // zero.
    if (v.isBool())
        return v.toBool();
    return checked::intOr(v, 0) != 0;
}

} // namespace

DepartmentDataList_Model::ListData DepartmentDataList_Model::fromJson(const QJsonValue &value)
{
    const QJsonObject o = value.toObject();
    ListData d;
    d.memberCount = int(checked::count(o.value(QStringLiteral("memberCount"))));
    d.name = textOf(o, QStringLiteral("name"));
    d.superId = checked::intOr(o.value(QStringLiteral("superId")));
    d.companyid = checked::intOr(o.value(QStringLiteral("companyid")));
    d.deptId = checked::intOr(o.value(QStringLiteral("deptId")));
    d.hasSubDept = boolOf(o.value(QStringLiteral("hasSubDept")));
    // Coordinates are cut to 40 characters, and numeric coordinates are turned into text.
    d.longitude = textOf(o, QStringLiteral("longitude"), 40);
    d.latitude = textOf(o, QStringLiteral("latitude"), 40);
    return d;
}

QList<DepartmentDataList_Model::ListData> DepartmentDataList_Model::listFromJson(const QJsonValue &value)
{
    QList<ListData> out;
    // Elements that are not objects are skipped. A value that is not an array gives an empty list.
    for (const QJsonValue &v : value.toArray()) {
        if (v.isObject())
            out << fromJson(v);
    }
    return out;
}

DepartmentDataList_Model::ItemBindData DepartmentDataList_Model::companyRoot(const QString &companyName, int staffCount)
{
    // The root is not a server department: deptId and superId are -1, companyid is 0, and its id
    // path holds the single entry "-1".
    ItemBindData b;
    b.data.deptId = -1;
    b.data.superId = -1;
    b.data.companyid = 0;
    b.data.hasSubDept = false;
    b.data.name = companyName;
    b.data.memberCount = staffCount;
    b.idPath = QStringList{QStringLiteral("-1")};
    return b;
}
