/*
 * A row of the chooser's left list. A tick on its check box emits checkChange with the row's
 * stored item and the row itself, and the down control emits downClick with the item. The chooser
 * sets the box state through the setters, which do not report back.
 */
#include "PersonOrDepartmentItemView.h"
#include "ui_PersonOrDepartmentItemView.h"

PersonOrDepartmentItemView::PersonOrDepartmentItemView(QWidget *parent)
    : QWidget(parent), ui(new Ui::PersonOrDepartmentItemView)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_StyledBackground);
    connect(ui->checkBox, &QCheckBox::clicked, this, [this](bool checked) { emit checkChange(checked, m_item, this); });
    connect(ui->pushButton_down, &QPushButton::clicked, this, [this] { emit downClick(m_item); });
}

PersonOrDepartmentItemView::~PersonOrDepartmentItemView()
{
    delete ui;
}

void PersonOrDepartmentItemView::setItemData(const ItemData &item)
{
    m_item = item;
    if (item.isDepartment()) {
        // The member count is appended only when it is above zero; a department with 0 or an unset
        // count shows its bare name.
        ui->label_name->setText(item.memberCount > 0 ? item.deptName + QStringLiteral("(%1人)").arg(item.memberCount)
                                                     : item.deptName);
    } else {
        ui->label_name->setText(item.username);
    }
    // People get a second line; departments get an empty one, which hides the info label.
    const QString info = infoText(item);
    ui->label_info->setText(info);
    ui->label_info->setVisible(!info.isEmpty());
    // The down control appears only on departments that report sub-departments, so people and leaf
    // departments cannot go deeper.
    ui->pushButton_down->setVisible(item.isDepartment() && item.hasSubDept);
}

QString PersonOrDepartmentItemView::infoText(const ItemData &item)
{
    if (item.isDepartment())
        return QString();
    // The store name is preferred; the mobile number is shown only when the store name is empty.
    return item.storename.isEmpty() ? item.mobile : item.storename;
}

void PersonOrDepartmentItemView::setCheckable(bool checkable)
{
    ui->checkBox->setVisible(checkable);
    // A hidden box is also unticked, so a row that cannot be chosen never stays checked out of
    // sight.
    if (!checkable)
        ui->checkBox->setChecked(false);
}

bool PersonOrDepartmentItemView::isCheckable() const
{
    // isHidden reflects only the box's own state, whereas isVisible would be false while the row
    // itself is not yet shown.
    return !ui->checkBox->isHidden();
}

void PersonOrDepartmentItemView::setCheckEnabled(bool enabled)
{
    ui->checkBox->setEnabled(enabled);
}

bool PersonOrDepartmentItemView::isCheckEnabled() const
{
    return ui->checkBox->isEnabled();
}

void PersonOrDepartmentItemView::setChecked(bool checked)
{
    // QCheckBox::clicked fires only on a user click, so this does not emit checkChange.
    ui->checkBox->setChecked(checked);
}

bool PersonOrDepartmentItemView::isChecked() const
{
    return ui->checkBox->isChecked();
}

QString PersonOrDepartmentItemView::nameText() const
{
    return ui->label_name->fullText();
}

bool PersonOrDepartmentItemView::hasDownControl() const
{
    // Read from isHidden for the same reason as isCheckable: it holds before the row is on screen.
    return !ui->pushButton_down->isHidden();
}
