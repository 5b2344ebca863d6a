#pragma once

#include "DepartmentChoose_Model.h"

#include <QWidget>

namespace Ui {
class PersonOrDepartmentItemView;
}

// One department or person in the chooser's list: check box, name and, on
// departments with sub-departments, the control that goes down into them.
class PersonOrDepartmentItemView : public QWidget
{
    Q_OBJECT
public:
    using ItemData = DepartmentChoose_Model::ItemData;

    explicit PersonOrDepartmentItemView(QWidget *parent = nullptr);
    ~PersonOrDepartmentItemView() override;

    void setItemData(const ItemData &item);
    ItemData itemData() const { return m_item; }

    // Shows or hides the check box (departments under choose type 2).
    void setCheckable(bool checkable);
    bool isCheckable() const;
    // A visible box that cannot be ticked (a department that may not be chosen).
    void setCheckEnabled(bool enabled);
    bool isCheckEnabled() const;
    // Changes the box without reporting it.
    void setChecked(bool checked);
    bool isChecked() const;

    QString nameText() const;
    bool hasDownControl() const;

signals:
    void checkChange(bool check, DepartmentChoose_Model::ItemData model, PersonOrDepartmentItemView *view);
    void downClick(DepartmentChoose_Model::ItemData model);

private:
    static QString infoText(const ItemData &item);

    Ui::PersonOrDepartmentItemView *ui;
    ItemData m_item;
};
