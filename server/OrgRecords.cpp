/*
 * Turns department and staff rows fetched elsewhere into the JSON objects the client reads,
 * renaming database columns to client keys, and checks that a department belongs to a company.
 * deptRecord and staffRow only read keys of the map they are given, so a missing column comes out
 * as 0, false or an empty string through the QVariant conversions. staffRow takes its label from
 * statusName, so the label and the status flags always follow the same status value.
 */
#include "OrgRecords.h"

#include "ServerCore.h"

namespace orgrecords {

// Status 0 gives the first label and 1 the pending one; any other value, negative ones included,
// gives the third.
QString statusName(int status)
{
    switch (status) {
    case 0:
        return QStringLiteral("已加入");
    case 1:
        return QStringLiteral("待审核");
    default:
        return QStringLiteral("未加入");
    }
}

QJsonObject deptRecord(const QVariantMap &d)
{
    const int id = d.value(QStringLiteral("id")).toInt();
    // Kept as QVariant so that a NULL coordinate can be told apart from 0: NULL becomes an empty
    // string, anything else six decimals, e.g. 116.4 becomes "116.400000".
    const QVariant lng = d.value(QStringLiteral("lng"));
    const QVariant lat = d.value(QStringLiteral("lat"));
    return QJsonObject{
        {QStringLiteral("memberCount"), d.value(QStringLiteral("members")).toInt()},
        {QStringLiteral("name"), d.value(QStringLiteral("name")).toString()},
        {QStringLiteral("superId"), d.value(QStringLiteral("parent_id")).toInt()},
        {QStringLiteral("companyid"), d.value(QStringLiteral("company_id")).toInt()},
        {QStringLiteral("deptId"), id},
        {QStringLiteral("hasSubDept"), d.value(QStringLiteral("subs")).toInt() > 0},
        {QStringLiteral("longitude"), lng.isNull() ? QString() : QString::number(lng.toDouble(), 'f', 6)},
        {QStringLiteral("latitude"), lat.isNull() ? QString() : QString::number(lat.toDouble(), 'f', 6)}};
}

QJsonObject staffRow(const QVariantMap &r)
{
    // pcstatus and mobilestatus are true only for status 0 and apply only for status 1, so a
    // status of 2 gives all three false and the third label.
    const int status = r.value(QStringLiteral("status")).toInt();
    return QJsonObject{{QStringLiteral("companyid"), r.value(QStringLiteral("company_id")).toInt()},
                       {QStringLiteral("staffid"), r.value(QStringLiteral("id")).toInt()},
                       {QStringLiteral("userid"), r.value(QStringLiteral("yonghuid")).toInt()},
                       {QStringLiteral("cityname"), r.value(QStringLiteral("cityname")).toString()},
                       {QStringLiteral("name"), r.value(QStringLiteral("name")).toString()},
                       {QStringLiteral("phone"), r.value(QStringLiteral("phone")).toString()},
                       {QStringLiteral("storeid"), r.value(QStringLiteral("main_dept_id")).toInt()},
                       {QStringLiteral("storename"), r.value(QStringLiteral("storename")).toString()},
                       {QStringLiteral("job"), r.value(QStringLiteral("jobname")).toString()},
                       {QStringLiteral("pcstatus"), status == 0},
                       {QStringLiteral("mobilestatus"), status == 0},
                       {QStringLiteral("statusname"), statusName(status)},
                       {QStringLiteral("isboss"), r.value(QStringLiteral("is_manager")).toInt() == 1},
                       {QStringLiteral("apply"), status == 1}};
}

// Both id and company must match, so a department of another company counts 0 and gives false; a
// failed query yields an invalid value whose toInt is 0, also false.
bool deptOfCompany(Db &db, qint64 companyId, qint64 deptId)
{
    return db.value(QStringLiteral("SELECT COUNT(*) FROM departments WHERE id = ? AND company_id = ?"),
                    {deptId, companyId})
               .toInt() > 0;
}

} // namespace orgrecords
