/*
 * Builds a department detail with two tabs, base data and archive, both given the same deptid, and
 * adds them to the stack in the order of the tab titles. A close request from either tab closes
 * the whole frame. Their refresh and delete signals are re-emitted, so the owner connects only to
 * this widget.
 */
#include "PersonManagerDeptDetailMessageWidget.h"

#include "DeptDetailBaseMessageWidget.h"
#include "DeptDetailFileMessageWidget.h"

#include <QStackedWidget>

PersonManagerDeptDetailMessageWidget::PersonManagerDeptDetailMessageWidget(int deptid, QWidget *parent)
    : OrgDetailFrame({QStringLiteral("基本信息"), QStringLiteral("部门档案")}, parent)
{
    setObjectName(QStringLiteral("PersonManagerDeptDetailMessageWidget"));
    m_base = new DeptDetailBaseMessageWidget(deptid, this);
    m_file = new DeptDetailFileMessageWidget(deptid, this);
    stack()->addWidget(m_base);
    stack()->addWidget(m_file);
    connect(m_base, &DeptDetailBaseMessageWidget::deleteItemSuccess, this,
            &PersonManagerDeptDetailMessageWidget::deleteItemSuccess);
    connect(m_base, &DeptDetailBaseMessageWidget::closeWidget, this, &OrgDetailFrame::closeWidget);
    connect(m_base, &DeptDetailBaseMessageWidget::refreshList, this,
            &PersonManagerDeptDetailMessageWidget::refreshStaffList);
    connect(m_file, &OrgArchiveTabWidget::closeWidget, this, &OrgDetailFrame::closeWidget);
    connect(m_file, &OrgArchiveTabWidget::refreshStaffList, this,
            &PersonManagerDeptDetailMessageWidget::refreshStaffList);
    setCurrentIndex(1);
}

void PersonManagerDeptDetailMessageWidget::showMsg()
{
    show();
    // raise brings a detail that is already open to the front.
    raise();
}
