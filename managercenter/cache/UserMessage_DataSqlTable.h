#pragma once

#include "BaseSqlObject.h"

#include <QList>
#include <QStringList>
#include <QVariantMap>

// What the cached permissions say about one function (a permission item of
// the manager center's own application: 1 staff accounts, 3 computers,
// 170 logs, ...).
struct UserPermissionRecord
{
    enum RangeKind {
        RangeNone = 0,         // the function is not granted
        RangeWholeCompany = 1, // no department limit
        RangeDepartments = 2,  // limited to deptIds
        RangeSelf = 3,         // only the user's own records
    };

    int itemId = 0;
    bool held = false; // granted (always true for a manager)
    int rangeCode = 0; // stored range code (0 whole company ... 6 own department)
    int rangeKind = RangeNone;
    // Departments the range reaches: the chosen ones (code 5, sub-departments
    // added where "with_down" is set and known), the user's own (codes 1, 6)
    // or the user's own with every department below (codes 3, 4).
    QList<int> deptIds;
    // Chosen departments as stored ({dept_id, dept_name, with_down, ...}).
    QList<QVariantMap> chosenDepts;
    // Jobs the holder may give to staff (item 1): names as stored in "sons".
    bool canAssignJobs = false;
    QStringList jobNames;

    bool isWholeCompany() const { return rangeKind == RangeWholeCompany; }
};

// The "user" table: one row per phone number with the user's init record
// (kind 5), permissions (kind 11) and department tree (kind 22). Pages read
// it only through the typed readers below.
class UserMessage_DataSqlTable : public BaseSqlObject
{
    Q_OBJECT
public:
    explicit UserMessage_DataSqlTable(QObject *parent = nullptr, bool jointSale = false);

    // Raw row of the current phone: "phone", "init", "userauth", "bumens" as
    // stored text; empty when nothing is cached.
    QVariantMap getUserRow();
    // Writes one column ("init", "userauth" or "bumens") of the current
    // phone's row, inserting the row first when missing.
    bool setColumn(const QString &column, const QString &jsonText);

    // The init record ("account/initialize") as a map.
    QVariantMap initData();
    // One key of the init record as text ("cityid", "companyid", "cityname",
    // "userid", "yonghuid", "name", "storeid", "jobname", "jobid", "redovov", ...).
    QString initValue(const QString &key);
    bool isManager();
    QString companyName();
    // The company's map position; false when either coordinate is missing.
    bool companyMapPoint(QString *lng, QString *lat);

    // Whether the user's permissions hold item number `right` (selected).
    // A manager's rights are not consulted here: callers test isManager().
    bool haveRight(int right);
    // The permission record of one function; a manager gets the whole
    // company with every job assignable.
    UserPermissionRecord permission(int itemId);
    // Whether function 1 (staff accounts) reaches the department / any of
    // the departments. Managers may manage every department.
    bool mayManageDepartment(int deptId);
    bool mayManageAnyDepartment(const QList<int> &deptIds);

    // The user's department tree (kind 22): maps with "dept_id",
    // "dept_name", "count", "sons" (list), "selected", "with_down".
    QList<QVariantMap> myDepartmentTree();
    // The same flattened, each with "caption": the name, plus "(含以下)"
    // when with_down is set.
    QList<QVariantMap> myDepartmentList();
    QList<int> myDepartmentIds();

    // The company's jobs from the cache (kind 4), as BaseMessage_SqlTable
    // gives them: maps with at least "id" and "name".
    QList<QVariantMap> companyJobs();

    // Caption of a chosen department: name, plus "(含以下)" with sub-departments.
    static QString departmentCaption(const QVariantMap &dept);

private:
    void ensureTable();
    QVariantList authItems();
};
