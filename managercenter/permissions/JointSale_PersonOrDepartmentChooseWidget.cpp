/*
 * Joint-sale version of the chooser. It passes true to the base constructor, gives the base the
 * joint-sale level and sub-department URLs, and supplies its own row and chosen-entry views. Its
 * two slots build a NavTabData that carries the company id as well as the department, so every
 * level request and path step names the company.
 */
#include "JointSale_PersonOrDepartmentChooseWidget.h"

#include "Base_URL.h"
#include "JointSale_PersonOrDepartmentHadChooseItemView.h"
#include "JointSale_PersonOrDepartmentItemView.h"

JointSale_PersonOrDepartmentChooseWidget::JointSale_PersonOrDepartmentChooseWidget(QWidget *parent, bool showSubBox)
    : PersonOrDepartmentChooseBase(parent, showSubBox, true)
{
    setObjectName(QStringLiteral("JointSale_PersonOrDepartmentChooseWidget"));
}

// The tab has no name here. Only the company and department pick the level that is requested.
void JointSale_PersonOrDepartmentChooseWidget::downloadBuMen(int companyid, int dept)
{
    NavTabData tab;
    tab.companyId = companyid;
    tab.deptId = dept;
    requestLevel(tab);
}

void JointSale_PersonOrDepartmentChooseWidget::addNavTabData(QString name, int companyid, int dept)
{
    NavTabData tab;
    tab.name = name;
    tab.companyId = companyid;
    tab.deptId = dept;
    pushNavTab(tab);
}

QString JointSale_PersonOrDepartmentChooseWidget::levelUrl() const
{
    return Base_URL::lmai_lwpV2();
}

QString JointSale_PersonOrDepartmentChooseWidget::subUrl() const
{
    return Base_URL::lmai_dept_lwpSub();
}

PersonOrDepartmentItemView *JointSale_PersonOrDepartmentChooseWidget::createItemView()
{
    return new JointSale_PersonOrDepartmentItemView;
}

PersonOrDepartmentHadChooseItemView *JointSale_PersonOrDepartmentChooseWidget::createChosenView()
{
    return new JointSale_PersonOrDepartmentHadChooseItemView;
}
