#include "DepartmentChoose_Model.h"

#include <QJsonValue>

namespace {
QString text(const QJsonValue &v)
{
    if (v.isDouble())
        return QString::number(qint64(v.toDouble()));
    return v.toString();
}

qint64 number(const QJsonValue &v)
{
    return v.isDouble() ? qint64(v.toDouble()) : v.toString().toLongLong();
}

bool flag(const QVariant &v)
{
    return v.type() == QVariant::String ? (v.toString() == QLatin1String("true") || v.toString() == QLatin1String("1"))
                                        : v.toBool();
}
} // namespace

bool DepartmentChoose_Model::ItemData::sameAs(const ItemData &other) const
{
    if (isDepartment() != other.isDepartment())
        return false;
    if (isDepartment())
        return deptId == other.deptId && (companyId == other.companyId || !companyId || !other.companyId);
    return userid == other.userid;
}

DepartmentChoose_Model::ItemData DepartmentChoose_Model::departmentFromJson(const QJsonObject &o)
{
    ItemData d;
    d.nodeType = 0;
    d.deptName = o.value(QStringLiteral("deptName")).toString();
    d.memberCount = int(number(o.value(QStringLiteral("memberCount"))));
    const QJsonValue sub = o.value(QStringLiteral("hasSubDept"));
    d.hasSubDept = sub.isBool() ? sub.toBool() : number(sub) != 0;
    d.deptId = int(number(o.value(QStringLiteral("deptId"))));
    d.statisticsswitch = int(number(o.value(QStringLiteral("statisticsswitch"))));
    d.companyId = number(o.value(QStringLiteral("companyid")));
    return d;
}

DepartmentChoose_Model::ItemData DepartmentChoose_Model::personFromJson(const QJsonObject &o)
{
    ItemData d;
    d.nodeType = 1;
    d.username = o.value(QStringLiteral("username")).toString();
    d.userid = number(o.value(QStringLiteral("userid")));
    d.staffid = number(o.value(QStringLiteral("staffid")));
    d.mobile = text(o.value(QStringLiteral("mobile")));
    d.headerphoto = o.value(QStringLiteral("headerphoto")).toString();
    d.storeid = text(o.value(QStringLiteral("storeid")));
    d.storename = o.value(QStringLiteral("storename")).toString();
    d.companyId = number(o.value(QStringLiteral("companyid")));
    return d;
}

QVariantMap DepartmentChoose_Model::toEntry(const ItemData &item, bool withDown, bool withCompany)
{
    QVariantMap m;
    m.insert(QStringLiteral("with_down"), withDown);
    m.insert(QStringLiteral("nodeType"), item.nodeType);
    m.insert(QStringLiteral("hideData"), item.hideData);
    if (item.isDepartment()) {
        m.insert(QStringLiteral("dept_name"), item.deptName);
        m.insert(QStringLiteral("dept_id"), item.deptId);
    } else {
        m.insert(QStringLiteral("name"), item.username);
        m.insert(QStringLiteral("phone"), item.mobile);
        m.insert(QStringLiteral("img"), item.headerphoto);
        m.insert(QStringLiteral("id"), item.staffid);
        m.insert(QStringLiteral("yonghuid"), item.userid);
        m.insert(QStringLiteral("storeid"), item.storeid);
        m.insert(QStringLiteral("storename"), item.storename);
    }
    if (withCompany)
        m.insert(QStringLiteral("companyid"), item.companyId);
    return m;
}

DepartmentChoose_Model::ItemData DepartmentChoose_Model::fromEntry(const QVariantMap &map)
{
    ItemData d;
    // Callers often hand over only an id: a map with dept_id is a
    // department unless it says otherwise.
    if (map.contains(QStringLiteral("nodeType")))
        d.nodeType = map.value(QStringLiteral("nodeType")).toInt();
    else
        d.nodeType = map.contains(QStringLiteral("dept_id")) ? 0 : 1;
    if (d.nodeType == 0 && !map.contains(QStringLiteral("dept_id")) && map.contains(QStringLiteral("yonghuid")))
        d.nodeType = 1;
    d.hideData = flag(map.value(QStringLiteral("hideData")));
    d.companyId = map.value(QStringLiteral("companyid")).toLongLong();
    if (d.isDepartment()) {
        d.deptId = map.value(QStringLiteral("dept_id")).toInt();
        d.deptName = map.value(QStringLiteral("dept_name")).toString();
    } else {
        d.username = map.value(QStringLiteral("name")).toString();
        d.mobile = map.value(QStringLiteral("phone")).toString();
        d.headerphoto = map.value(QStringLiteral("img")).toString();
        d.staffid = map.value(QStringLiteral("id")).toLongLong();
        d.userid = map.value(QStringLiteral("yonghuid")).toLongLong();
        d.storeid = map.value(QStringLiteral("storeid")).toString();
        d.storename = map.value(QStringLiteral("storename")).toString();
    }
    return d;
}

int DepartmentChoose_Model::indexOf(const QList<ItemData> &list, const ItemData &item)
{
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).sameAs(item))
            return i;
    }
    return -1;
}
