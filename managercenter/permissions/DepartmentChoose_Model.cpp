/*
 * Converts department and person nodes between the server reply, the chooser's QVariantMap entries
 * and ItemData, and keeps lists of them free of duplicates. itemsFromReply parses the "dept" and
 * "employee" arrays, drops rows without a usable id, and passes the rest through unique, which
 * relies on ItemSet. toEntry and fromEntry map the same fields to and from entry keys. sameAs and
 * ItemSet share one matching rule: departments match by id, with company 0 matching any company,
 * and people match by user id alone.
 */
#include "DepartmentChoose_Model.h"

#include "CheckedNumber.h"

#include <QJsonArray>
#include <QJsonValue>

#include <limits>

namespace {
// Numbers become integer text, so a numeric mobile 13800138000 stays "13800138000"; a number that
// does not convert gives empty. Other values are read as strings and cut to kNameLength.
QString text(const QJsonValue &v)
{
    qint64 n = 0;
    if (v.isDouble())
        return checked::toInt64(v, &n) ? QString::number(n) : QString();
    return v.toString().left(DepartmentChoose_Model::kNameLength);
}

QString name(const QJsonValue &v)
{
    return v.toString().left(DepartmentChoose_Model::kNameLength);
}

// A string counts only when it is exactly "true" or "1", so "yes" or "TRUE" give false; other
// types use QVariant::toBool.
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
    // For example, department 5 of company 0 matches department 5 of company 9, but department 5
    // of company 3 does not match department 5 of company 9.
    if (isDepartment())
        return deptId == other.deptId && (companyId == other.companyId || !companyId || !other.companyId);
    return userid == other.userid;
}

DepartmentChoose_Model::ItemData DepartmentChoose_Model::departmentFromJson(const QJsonObject &o, bool *ok)
{
    ItemData d;
    d.nodeType = 0;
    d.deptName = name(o.value(QStringLiteral("deptName")));
    d.memberCount = int(checked::count(o.value(QStringLiteral("memberCount"))));
    const QJsonValue sub = o.value(QStringLiteral("hasSubDept"));
    // hasSubDept may arrive as a boolean or as a number, and any non-zero number means true.
    d.hasSubDept = sub.isBool() ? sub.toBool() : checked::int64Or(sub, 0) != 0;
    const bool idOk = checked::toInt(o.value(QStringLiteral("deptId")), &d.deptId) && d.deptId != 0;
    d.statisticsswitch = checked::intOr(o.value(QStringLiteral("statisticsswitch")), 0);
    d.companyId = checked::count(o.value(QStringLiteral("companyid")), std::numeric_limits<qint64>::max());
    // A failed or zero id is stored as 0 and reported through ok, which callers use to drop the
    // row.
    if (!idOk)
        d.deptId = 0;
    if (ok)
        *ok = idOk;
    return d;
}

DepartmentChoose_Model::ItemData DepartmentChoose_Model::personFromJson(const QJsonObject &o, bool *ok)
{
    ItemData d;
    d.nodeType = 1;
    d.username = name(o.value(QStringLiteral("username")));
    const bool idOk = checked::toInt64(o.value(QStringLiteral("userid")), &d.userid) && d.userid != 0;
    d.staffid = checked::int64Or(o.value(QStringLiteral("staffid")), 0);
    d.mobile = text(o.value(QStringLiteral("mobile")));
    // The photo address is capped at 2000 characters rather than kNameLength.
    d.headerphoto = o.value(QStringLiteral("headerphoto")).toString().left(2000);
    d.storeid = text(o.value(QStringLiteral("storeid")));
    d.storename = name(o.value(QStringLiteral("storename")));
    d.companyId = checked::count(o.value(QStringLiteral("companyid")), std::numeric_limits<qint64>::max());
    if (!idOk)
        d.userid = 0;
    if (ok)
        *ok = idOk;
    return d;
}

// Department entries carry dept_name and dept_id. Person entries carry the staff id under "id" and
// the user id under "yonghuid". with_down is written for every entry, companyid only when asked
// for.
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
        d.nodeType = checked::intOr(map.value(QStringLiteral("nodeType")), 0);
    else
        d.nodeType = map.contains(QStringLiteral("dept_id")) ? 0 : 1;
    // An explicit nodeType 0 with a yonghuid but no dept_id is still read as a person: {nodeType:
    // 0, yonghuid: 42} gives person 42.
    if (d.nodeType == 0 && !map.contains(QStringLiteral("dept_id")) && map.contains(QStringLiteral("yonghuid")))
        d.nodeType = 1;
    // Read through flag, so the strings "true" and "1" also count as set.
    d.hideData = flag(map.value(QStringLiteral("hideData")));
    d.companyId = checked::int64Or(map.value(QStringLiteral("companyid")), 0);
    if (d.isDepartment()) {
        d.deptId = checked::intOr(map.value(QStringLiteral("dept_id")), 0);
        d.deptName = map.value(QStringLiteral("dept_name")).toString();
    } else {
        d.username = map.value(QStringLiteral("name")).toString();
        d.mobile = map.value(QStringLiteral("phone")).toString();
        d.headerphoto = map.value(QStringLiteral("img")).toString();
        d.staffid = checked::int64Or(map.value(QStringLiteral("id")), 0);
        d.userid = checked::int64Or(map.value(QStringLiteral("yonghuid")), 0);
        d.storeid = map.value(QStringLiteral("storeid")).toString();
        d.storename = map.value(QStringLiteral("storename")).toString();
    }
    return d;
}

DepartmentChoose_Model::ItemSet::ItemSet(const QList<ItemData> &items)
{
    for (const ItemData &item : items)
        insert(item);
}

void DepartmentChoose_Model::ItemSet::insert(const ItemData &item)
{
    // Departments keep the set of companies seen for each id; people are keyed by user id only.
    if (item.isDepartment())
        m_depts[item.deptId].insert(item.companyId);
    else
        m_people.insert(item.userid);
}

bool DepartmentChoose_Model::ItemSet::contains(const ItemData &item) const
{
    if (!item.isDepartment())
        return m_people.contains(item.userid);
    // For example, with department 5 stored for company 3, an item for department 5 of company 0
    // is found, but one of company 4 is not.
    const auto it = m_depts.constFind(item.deptId);
    if (it == m_depts.constEnd() || it->isEmpty())
        return false;
    // Company 0 stands for "any company", on either side.
    return !item.companyId || it->contains(item.companyId) || it->contains(0);
}

void DepartmentChoose_Model::ItemSet::clear()
{
    m_depts.clear();
    m_people.clear();
}

QList<DepartmentChoose_Model::ItemData> DepartmentChoose_Model::itemsFromReply(const QJsonObject &o)
{
    QList<ItemData> items;
    bool ok = false;
    // Rows without a usable id are left out: they could be neither told
    // apart nor walked into.
    for (const QJsonValue &d : o.value(QStringLiteral("dept")).toArray()) {
        const ItemData item = departmentFromJson(d.toObject(), &ok);
        // toObject runs before the isObject test, so a non-object element is parsed as an empty
        // object and then dropped.
        if (d.isObject() && ok)
            items.append(item);
    }
    for (const QJsonValue &e : o.value(QStringLiteral("employee")).toArray()) {
        const ItemData item = personFromJson(e.toObject(), &ok);
        if (e.isObject() && ok)
            items.append(item);
    }
    // Departments come before people, and unique keeps the first of any duplicates.
    return unique(items);
}

QList<DepartmentChoose_Model::ItemData> DepartmentChoose_Model::unique(const QList<ItemData> &items)
{
    QList<ItemData> out;
    ItemSet seen;
    for (const ItemData &item : items) {
        // Because company 0 matches any company, department 5 of company 3 followed by department
        // 5 of company 0 keeps only the first.
        if (seen.contains(item))
            continue;
        seen.insert(item);
        out.append(item);
    }
    return out;
}

// Scans the list in order with sameAs and returns the first match, or -1 when there is none.
int DepartmentChoose_Model::indexOf(const QList<ItemData> &list, const ItemData &item)
{
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).sameAs(item))
            return i;
    }
    return -1;
}
