/*
 * A chosen entry in the right list; it keeps a copy of its item so the delete button can report
 * exactly that item.
 */
#include "PersonOrDepartmentHadChooseItemView.h"
#include "ui_PersonOrDepartmentHadChooseItemView.h"

PersonOrDepartmentHadChooseItemView::PersonOrDepartmentHadChooseItemView(QWidget *parent)
    : QWidget(parent), ui(new Ui::PersonOrDepartmentHadChooseItemView)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_StyledBackground);
    // The lambda sends the stored copy, so deleteItem carries whatever setItemData last set.
    connect(ui->pushButton_delete, &QPushButton::clicked, this, [this] { emit deleteItem(m_item); });
}

PersonOrDepartmentHadChooseItemView::~PersonOrDepartmentHadChooseItemView()
{
    delete ui;
}

void PersonOrDepartmentHadChooseItemView::setItemData(const ItemData &item, bool withDown)
{
    m_item = item;
    // The sub-department suffix is added only when withDown is set and the department is not the
    // whole company, since the whole company needs no such mark.
    if (item.isDepartment())
        ui->label_name->setText(withDown && !item.isWholeCompany() ? item.deptName + QStringLiteral("(含以下)") : item.deptName);
    else
        ui->label_name->setText(item.username);
}

QString PersonOrDepartmentHadChooseItemView::nameText() const
{
    return ui->label_name->fullText();
}
