/*
 * Shows a text field as a caption and a line edit; every text change, typed or set, is copied into
 * m_item.value, so itemData returns the text as edited.
 */
#include "StaffFileComponent_LineEdit.h"

#include "ArchiveComponents.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

StaffFileComponent_LineEdit::StaffFileComponent_LineEdit(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("StaffFileComponent_LineEdit"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#StaffFileComponent_LineEdit,QLabel{%1}QLineEdit{border:1px solid "
                                 "rgb(231,231,231);border-radius:4px;padding:0px 6px;"
                                 "font:13px \"微软雅黑\";background:white;}")
                      .arg(ArchiveComponents::componentStyle()));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(10);
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("label_name"));
    m_name->setFixedWidth(ArchiveComponents::kCaptionWidth);
    m_name->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("lineEdit"));
    m_edit->setFixedHeight(32);
    // Typed input is cut at 500 characters.
    m_edit->setMaxLength(500);
    ArchiveComponents::greyPlaceholder(m_edit);
    row->addWidget(m_name);
    row->addWidget(m_edit, 1);
    connect(m_edit, &QLineEdit::textChanged, this, &StaffFileComponent_LineEdit::textChange);
}

void StaffFileComponent_LineEdit::setItemData(const PersonalFileMessage_Model::ItemData &item)
{
    m_item = item;
    ArchiveComponents::applyCaption(m_name, item.fieldName, item.required);
    // The field's optionText serves as placeholder, capped at 200 characters.
    m_edit->setPlaceholderText(item.optionText.left(200));
    // setText emits textChanged, so textChange runs here too; an empty value leaves the edit's
    // text unchanged.
    if (!item.value.isEmpty())
        m_edit->setText(item.value);
}

void StaffFileComponent_LineEdit::textChange()
{
    m_item.value = m_edit->text();
}
