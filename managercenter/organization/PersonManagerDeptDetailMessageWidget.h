/*
 * Declares a two-tab department detail built on OrgDetailFrame. It exposes both tabs and re-emits
 * their delete and refresh signals, so its owner needs only one place to connect.
 */
#pragma once

#include "OrgDetailFrame.h"

class DeptDetailBaseMessageWidget;
class DeptDetailFileMessageWidget;

// The department detail over the tab container: "基本信息" and "部门档案".
class PersonManagerDeptDetailMessageWidget : public OrgDetailFrame
{
    Q_OBJECT
public:
    explicit PersonManagerDeptDetailMessageWidget(int deptid, QWidget *parent = nullptr);

    DeptDetailBaseMessageWidget *baseTab() const { return m_base; }
    DeptDetailFileMessageWidget *fileTab() const { return m_file; }

signals:
    void deleteItemSuccess();
    void refreshStaffList();

public slots:
    void showMsg();

private:
    DeptDetailBaseMessageWidget *m_base = nullptr;
    DeptDetailFileMessageWidget *m_file = nullptr;
};
