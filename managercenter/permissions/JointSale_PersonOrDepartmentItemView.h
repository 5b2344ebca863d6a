#pragma once

#include "PersonOrDepartmentItemView.h"

// A row of the joint-sale chooser; its record carries the row's company.
class JointSale_PersonOrDepartmentItemView : public PersonOrDepartmentItemView
{
    Q_OBJECT
public:
    using PersonOrDepartmentItemView::PersonOrDepartmentItemView;
};
