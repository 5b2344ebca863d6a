/*
 * Builds one fixed-height row for a single field, with its name, a tag shown only for non-system
 * fields, its type, a required mark and edit and delete buttons. setItemData fills the row from an
 * ItemData and keeps a copy of it. The columns take their stretch factors from
 * FieldManagerBigItemView, so every row built here shares those proportions. Clicks are only
 * passed on as the editItem and deleteItem signals; the row does not act on them itself.
 */
#include "FieldManagerItemView.h"

#include "FieldManagerBigItemView.h"
#include "OmitLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

FieldManagerItemView::FieldManagerItemView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FieldManagerItemView"));
    // Without WA_StyledBackground a plain QWidget does not paint the stylesheet's white background
    // and bottom border for its object-name selector.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#FieldManagerItemView{background:white;border-bottom:1px solid rgb(225,225,225);}"
                                 "QLabel{font:13px \"微软雅黑\";color:rgb(60,60,60);background:transparent;}"));
    setFixedHeight(40);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(20, 0, 20, 0);
    row->setSpacing(0);

    auto *nameCell = new QWidget(this);
    auto *nameRow = new QHBoxLayout(nameCell);
    nameRow->setContentsMargins(0, 0, 0, 0);
    nameRow->setSpacing(6);
    m_name = new QLabel(nameCell);
    // Plain text means a field name from the server that contains markup characters is shown as
    // written, not rendered as rich text.
    m_name->setTextFormat(Qt::PlainText);
    m_name->setObjectName(QStringLiteral("label_name"));
    m_custom = new QLabel(QStringLiteral("自定义"), nameCell);
    m_custom->setObjectName(QStringLiteral("label_custom"));
    m_custom->setAlignment(Qt::AlignCenter);
    m_custom->setFixedSize(44, 18);
    m_custom->setStyleSheet(QStringLiteral("QLabel{background:rgb(240,240,240);color:rgb(140,140,140);"
                                           "border-radius:2px;font:11px \"微软雅黑\";}"));
    nameRow->addWidget(m_name);
    nameRow->addWidget(m_custom);
    nameRow->addStretch(1);

    m_type = new OmitLabel(this);
    m_type->setObjectName(QStringLiteral("label_type"));
    m_required = new QLabel(this);
    m_required->setObjectName(QStringLiteral("label_required"));

    auto *ops = new QWidget(this);
    auto *opsRow = new QHBoxLayout(ops);
    opsRow->setContentsMargins(0, 0, 0, 0);
    opsRow->setSpacing(14);
    m_edit = new QPushButton(QStringLiteral("编辑"), ops);
    m_edit->setObjectName(QStringLiteral("pushButton_edit"));
    m_edit->setStyleSheet(QStringLiteral("QPushButton{border:0px;background:transparent;color:rgb(12,147,235);"
                                         "font:13px \"微软雅黑\";}"));
    m_delete = new QPushButton(QStringLiteral("删除"), ops);
    m_delete->setObjectName(QStringLiteral("pushButton_delete"));
    m_delete->setStyleSheet(QStringLiteral("QPushButton{border:0px;background:transparent;color:rgb(255,0,0);"
                                           "font:13px \"微软雅黑\";}"));
    // Both buttons get the same cursor and size and are added in order, edit first; the stretch
    // after them keeps them at the left of their column.
    for (QPushButton *b : {m_edit, m_delete}) {
        b->setCursor(Qt::PointingHandCursor);
        b->setFixedSize(32, 24);
        opsRow->addWidget(b);
    }
    opsRow->addStretch();

    // The same constants give the name, type, required and operation columns their relative
    // widths.
    row->addWidget(nameCell, FieldManagerBigItemView::kNameStretch);
    row->addWidget(m_type, FieldManagerBigItemView::kTypeStretch);
    row->addWidget(m_required, FieldManagerBigItemView::kRequiredStretch);
    row->addWidget(ops, FieldManagerBigItemView::kOperateStretch);

    connect(m_edit, &QPushButton::clicked, this, &FieldManagerItemView::editItem);
    connect(m_delete, &QPushButton::clicked, this, &FieldManagerItemView::deleteItem);
}

void FieldManagerItemView::setItemData(const FieldManagerList_Model::ItemData &item)
{
    // The copy is what itemData() returns later, so a receiver of editItem or deleteItem can learn
    // which field the row shows.
    m_item = item;
    // Long names are cut so the tag and the other columns keep their place.
    m_name->setText(m_name->fontMetrics().elidedText(item.fieldName, Qt::ElideRight, 220));
    // The tooltip keeps the full name, because the label may show a shortened one.
    m_name->setToolTip(item.fieldName);
    // System fields hide both the tag and the delete button, so they can be edited but not deleted
    // from this row.
    m_custom->setVisible(!item.systemFlag);
    m_type->setText(item.typeName);
    // Only required == 1 shows the mark; any other value leaves the column empty.
    m_required->setText(item.required == 1 ? QStringLiteral("√") : QString());
    m_delete->setVisible(!item.systemFlag);
}
