/*
 * Supplies the chooser base with the company's own endpoints and the ordinary row classes, and
 * passes the false joint-sale flag. Its two slots only build a navigation tab and hand it to
 * requestLevel or pushNavTab.
 */
#include "PersonOrDepartmentChooseWidget.h"

#include "Base_URL.h"
#include "PersonOrDepartmentHadChooseItemView.h"
#include "PersonOrDepartmentItemView.h"

PersonOrDepartmentChooseWidget::PersonOrDepartmentChooseWidget(QWidget *parent, bool showSubBox)
    : PersonOrDepartmentChooseBase(parent, showSubBox, false)
{
    setObjectName(QStringLiteral("PersonOrDepartmentChooseWidget"));
}

void PersonOrDepartmentChooseWidget::downloadBuMen(int dept)
{
    // Only deptId is set, so the tab keeps its default name; the reply is still matched through
    // tagOf(tab) in dealData.
    NavTabData tab;
    tab.deptId = dept;
    requestLevel(tab);
}

void PersonOrDepartmentChooseWidget::addNavTabData(QString name, int dept)
{
    NavTabData tab;
    tab.name = name;
    tab.deptId = dept;
    pushNavTab(tab);
}

QString PersonOrDepartmentChooseWidget::levelUrl() const
{
    return Base_URL::omp_lwpV2();
}

QString PersonOrDepartmentChooseWidget::subUrl() const
{
    return Base_URL::omp_dept_lwpSub();
}

PersonOrDepartmentItemView *PersonOrDepartmentChooseWidget::createItemView()
{
    return new PersonOrDepartmentItemView;
}

PersonOrDepartmentHadChooseItemView *PersonOrDepartmentChooseWidget::createChosenView()
{
    return new PersonOrDepartmentHadChooseItemView;
}
