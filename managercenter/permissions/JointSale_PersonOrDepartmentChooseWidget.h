#pragma once

#include "PersonOrDepartmentChooseBase.h"

// The chooser over the joint-sale organization: the top level lists the
// companies selling together, every request names the company
// ("lmai/lwpV2", "lmai/dept/lwpSub") and entries carry "companyid".
class JointSale_PersonOrDepartmentChooseWidget : public PersonOrDepartmentChooseBase
{
    Q_OBJECT
public:
    JointSale_PersonOrDepartmentChooseWidget(QWidget *parent, bool showSubBox);

public slots:
    void downloadBuMen(int companyid, int dept);
    void addNavTabData(QString name, int companyid, int dept);

protected:
    QString levelUrl() const override;
    QString subUrl() const override;
    PersonOrDepartmentItemView *createItemView() override;
    PersonOrDepartmentHadChooseItemView *createChosenView() override;
};
