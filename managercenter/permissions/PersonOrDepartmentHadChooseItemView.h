#pragma once

#include "DepartmentChoose_Model.h"

#include <QWidget>

namespace Ui {
class PersonOrDepartmentHadChooseItemView;
}

// One chosen entry in the chooser's right list, with its delete control.
class PersonOrDepartmentHadChooseItemView : public QWidget
{
    Q_OBJECT
public:
    using ItemData = DepartmentChoose_Model::ItemData;

    explicit PersonOrDepartmentHadChooseItemView(QWidget *parent = nullptr);
    ~PersonOrDepartmentHadChooseItemView() override;

    // withDown: the department's sub-departments are included.
    void setItemData(const ItemData &item, bool withDown);
    ItemData itemData() const { return m_item; }
    QString nameText() const;

signals:
    void deleteItem(DepartmentChoose_Model::ItemData model);

private:
    Ui::PersonOrDepartmentHadChooseItemView *ui;
    ItemData m_item;
};
