#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

class Db;

// Department and staff records as the organization and joint-sale
// endpoints both answer them.
namespace orgrecords {
// "已加入", "待审核" or "未加入" for a staff status.
QString statusName(int status);
// A department row (id, name, parent_id, company_id, members, subs, lng,
// lat) as the client reads it.
QJsonObject deptRecord(const QVariantMap &d);
// A staff row (id, yonghuid, company_id, name, phone, status, is_manager,
// main_dept_id, cityname, storename, jobname) as the client reads it.
QJsonObject staffRow(const QVariantMap &r);
// deptId is a department of companyId.
bool deptOfCompany(Db &db, qint64 companyId, qint64 deptId);
} // namespace orgrecords
