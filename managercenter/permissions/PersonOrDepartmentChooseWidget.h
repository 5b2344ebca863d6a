#pragma once

#include "PersonOrDepartmentChooseBase.h"

// Walks the company's own organization ("omp/lwpV2") and returns the
// departments and/or people ticked. Put it in a framed dialog, connect
// closeWidget / backChoose / backSingleChoose, then call setChooseType().
class PersonOrDepartmentChooseWidget : public PersonOrDepartmentChooseBase
{
    Q_OBJECT
public:
    // showSubBox: show the "only the chosen ones" box (unticked); when
    // false it is hidden and ticked, so entries come back without
    // sub-departments.
    PersonOrDepartmentChooseWidget(QWidget *parent, bool showSubBox);

public slots:
    void downloadBuMen(int dept);
    void addNavTabData(QString name, int dept);

protected:
    QString levelUrl() const override;
    QString subUrl() const override;
    PersonOrDepartmentItemView *createItemView() override;
    PersonOrDepartmentHadChooseItemView *createChosenView() override;
};
