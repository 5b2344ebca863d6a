/*
 * Builds the logged-in user's computer rights from the cached user record, then answers whether
 * those rights cover a given list of departments.
 */
#include "ComputerRights.h"

#include "DataCenter.h"
#include "UserMessage_DataSqlTable.h"

ComputerRights ComputerRights::fromCache()
{
    ComputerRights r;
    UserMessage_DataSqlTable user;
    // A manager, by either flag, gets every right at once, and the permission record is never
    // read.
    r.manager = DataCenter::isManager || user.isManager();
    if (r.manager) {
        r.held = true;
        r.wholeCompany = true;
        return r;
    }
    const UserPermissionRecord p = user.permission(3);
    r.held = p.held;
    r.wholeCompany = p.held && p.isWholeCompany();
    r.deptIds = p.deptIds;
    return r;
}

bool ComputerRights::mayManageComputersOf(const QList<int> &userDeptIds) const
{
    if (manager || wholeCompany)
        return true;
    if (!held)
        return false;
    // One shared department is enough: departments [4, 7] against granted [7] are allowed.
    for (int id : userDeptIds) {
        if (deptIds.contains(id))
            return true;
    }
    return false;
}
