/*
 * Draws one group of the field manager as a titled table and turns clicks into signals that carry
 * the group's name and id. setGroupData() stores the group, shows the add button only when the
 * group's fieldadd flag is set, and rebuilds one FieldManagerItemView per field. The edit and
 * delete signals of each row are forwarded with that row's own field. The header labels are laid
 * out with the class's stretch constants.
 */
#include "FieldManagerBigItemView.h"

#include "FieldManagerItemView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

FieldManagerBigItemView::FieldManagerBigItemView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FieldManagerBigItemView"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#FieldManagerBigItemView{background:white;}"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 16, 20, 10);
    outer->setSpacing(10);

    auto *titleRow = new QHBoxLayout;
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("label_title"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setStyleSheet(QStringLiteral("QLabel{font:14px \"微软雅黑\";color:black;}"));
    m_title->setFixedHeight(18);
    // The blue bar at the title's left edge.
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("widget_titleBar"));
    bar->setAttribute(Qt::WA_StyledBackground, true);
    bar->setFixedSize(4, 18);
    bar->setStyleSheet(QStringLiteral("#widget_titleBar{background-color:rgb(12, 147, 235);}"));
    titleRow->addWidget(bar);
    titleRow->addSpacing(8);
    m_add = new QPushButton(QStringLiteral("新增"), this);
    m_add->setObjectName(QStringLiteral("pushButton_add"));
    m_add->setCursor(Qt::PointingHandCursor);
    m_add->setFixedSize(64, 28);
    m_add->setStyleSheet(QStringLiteral("QPushButton{border:1px solid rgb(12,147,235);border-radius:4px;"
                                        "color:rgb(12,147,235);background:white;font:13px \"微软雅黑\";}"
                                        "QPushButton:hover{background:rgb(230,243,253);}"));
    // The title is added after the bar and its spacing, so it sits right of the bar and left of
    // the stretch that pushes the add button to the far edge.
    titleRow->addWidget(m_title);
    titleRow->addStretch();
    titleRow->addWidget(m_add);
    outer->addLayout(titleRow);

    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("widget_header"));
    header->setAttribute(Qt::WA_StyledBackground, true);
    header->setFixedHeight(36);
    header->setStyleSheet(QStringLiteral("#widget_header{background:rgb(245,245,245);}"
                                         "QLabel{font:13px \"微软雅黑\";color:rgb(80,80,80);}"));
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(20, 0, 20, 0);
    headerRow->setSpacing(0);
    // The stretch factors 4, 2, 1 and 2 split the header's width into ninths. For example, the
    // name column gets 4/9 and the required column 1/9.
    headerRow->addWidget(new QLabel(QStringLiteral("字段名称"), header), kNameStretch);
    headerRow->addWidget(new QLabel(QStringLiteral("类型"), header), kTypeStretch);
    headerRow->addWidget(new QLabel(QStringLiteral("必填"), header), kRequiredStretch);
    headerRow->addWidget(new QLabel(QStringLiteral("操作"), header), kOperateStretch);

    auto *table = new QVBoxLayout;
    table->setContentsMargins(0, 0, 0, 0);
    table->setSpacing(0);
    table->addWidget(header);
    m_rowsLayout = new QVBoxLayout;
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    table->addLayout(m_rowsLayout);
    outer->addLayout(table);

    // m_group is read when the button is clicked, so after a new setGroupData() the signal reports
    // the new group.
    connect(m_add, &QPushButton::clicked, this, [this] { emit addItem(m_group.groupName, m_group.groupId); });
}

void FieldManagerBigItemView::setGroupData(const FieldManagerList_Model::GroupData &group)
{
    m_group = group;
    m_title->setText(group.groupName);
    m_add->setVisible(group.fieldadd);
    // Rows from the previous group are taken out of the layout and deleted later, so repeated
    // calls do not pile up rows.
    for (FieldManagerItemView *r : qAsConst(m_rows)) {
        m_rowsLayout->removeWidget(r);
        r->deleteLater();
    }
    m_rows.clear();
    for (const FieldManagerList_Model::ItemData &field : group.fieldList) {
        auto *row = new FieldManagerItemView(this);
        row->setItemData(field);
        // Each lambda captures its field by value, so a row reports the field it was built for.
        // The edit path sends that field as a map through toMap(), together with the group's
        // current name and id.
        connect(row, &FieldManagerItemView::editItem, this, [this, field] {
            emit editClick(m_group.groupName, m_group.groupId, FieldManagerList_Model::toMap(field));
        });
        connect(row, &FieldManagerItemView::deleteItem, this, [this, field] { emit deleteItem(field); });
        m_rowsLayout->addWidget(row);
        m_rows.append(row);
    }
}
