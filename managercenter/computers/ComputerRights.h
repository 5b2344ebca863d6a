#pragma once

#include <QList>

// The two answers the computer page needs about the logged-in user's
// function 3 ("管理员工电脑"): may he manage computers at all, and may he
// manage those of given departments. Read once from the local cache and
// kept for one list.
struct ComputerRights
{
    bool manager = false;
    bool held = false;
    bool wholeCompany = false;
    QList<int> deptIds;

    static ComputerRights fromCache();

    bool mayManageComputers() const { return manager || held; }
    bool mayManageComputersOf(const QList<int> &userDeptIds) const;
};
