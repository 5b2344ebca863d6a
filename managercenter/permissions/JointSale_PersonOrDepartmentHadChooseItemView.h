#pragma once

#include "PersonOrDepartmentHadChooseItemView.h"

// A chosen entry of the joint-sale chooser.
class JointSale_PersonOrDepartmentHadChooseItemView : public PersonOrDepartmentHadChooseItemView
{
    Q_OBJECT
public:
    using PersonOrDepartmentHadChooseItemView::PersonOrDepartmentHadChooseItemView;
};
