/*
 * Turns one staff-detail JSON object into a DetailData value by reading each key through tolerant
 * helpers and checked::intOr. A wrong type or a missing key yields an empty string, zero or false,
 * and nothing fails. Departments come from the "dept" array, and only entries with a nonzero id
 * are kept.
 */
#include "PersonManagerStaffMessageDetail_Model.h"

#include "CheckedNumber.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

// Strings pass through unchanged. A number becomes its integer text when checked::toInt64 accepts
// it, so 42 gives "42", and becomes empty when it is rejected. Null, missing, bool, array and
// object values all give an empty string.
QString text(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble()) {
        qint64 n = 0;
        return checked::toInt64(v, &n) ? QString::number(n) : QString();
    }
    return QString();
}

// A JSON bool is taken as it is. For any other value, a nonzero result from checked::intOr or the
// exact string "true" counts as set, so "true" gives true while "yes" gives false.
bool flag(const QJsonValue &v)
{
    if (v.isBool())
        return v.toBool();
    return checked::intOr(v) != 0 || v.toString() == QLatin1String("true");
}

} // namespace

PersonManagerStaffMessageDetail_Model::DetailData
PersonManagerStaffMessageDetail_Model::fromJson(const QJsonValue &value)
{
    // A value that is not an object gives an empty object, so every field keeps its default.
    const QJsonObject o = value.toObject();
    DetailData d;
    d.headerphoto = text(o.value(QStringLiteral("headerphoto")));
    d.companyid = checked::intOr(o.value(QStringLiteral("companyid")));
    d.staffid = checked::intOr(o.value(QStringLiteral("staffid")));
    d.cityid = checked::intOr(o.value(QStringLiteral("cityid")));
    d.cityname = text(o.value(QStringLiteral("cityname")));
    d.userid = checked::intOr(o.value(QStringLiteral("userid")));
    d.name = text(o.value(QStringLiteral("name")));
    d.phone = text(o.value(QStringLiteral("phone")));
    d.storeid = checked::intOr(o.value(QStringLiteral("storeid")));
    d.storename = text(o.value(QStringLiteral("storename")));
    d.job = text(o.value(QStringLiteral("job")));
    d.jobid = checked::intOr(o.value(QStringLiteral("jobid")));
    d.pcstatus = flag(o.value(QStringLiteral("pcstatus")));
    d.mobilestatus = flag(o.value(QStringLiteral("mobilestatus")));
    d.statusname = text(o.value(QStringLiteral("statusname")));
    d.isboss = flag(o.value(QStringLiteral("isboss")));
    d.recommenderid = text(o.value(QStringLiteral("recommenderid")));
    d.recommender = text(o.value(QStringLiteral("recommender")));
    d.level = text(o.value(QStringLiteral("level")));
    d.email = text(o.value(QStringLiteral("email")));
    d.gonghao = text(o.value(QStringLiteral("gonghao")));
    d.remark = text(o.value(QStringLiteral("remark")));
    d.ruzhishijian = text(o.value(QStringLiteral("ruzhishijian")));
    d.siling = text(o.value(QStringLiteral("siling")));
    d.role = text(o.value(QStringLiteral("role")));
    d.hidephone = flag(o.value(QStringLiteral("hidephone")));
    d.addtime = text(o.value(QStringLiteral("addtime")));
    // A missing or non-array "dept" adds nothing. Entries whose deptid comes out as 0 are dropped,
    // and the rest keep the server's order.
    for (const QJsonValue &v : o.value(QStringLiteral("dept")).toArray()) {
        const QJsonObject e = v.toObject();
        DeptData dd;
        dd.deptid = checked::intOr(e.value(QStringLiteral("deptid")));
        dd.name = text(e.value(QStringLiteral("name")));
        if (dd.deptid != 0)
            d.dept << dd;
    }
    return d;
}
