/*
 * Shows a select field as a caption and a combo box whose entries come from the field's option
 * JSON. setItemData builds the entries and selects the stored value. comboboxChange maps the
 * chosen row back to that option's value in m_item, allowing for the optional empty first entry.
 */
#include "StaffFileComponent_Combobox.h"

#include "ArchiveComponents.h"
#include "CustomComboBox.h"

#include <QHBoxLayout>
#include <QLabel>

StaffFileComponent_Combobox::StaffFileComponent_Combobox(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("StaffFileComponent_Combobox"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#StaffFileComponent_Combobox,QLabel{%1}"
                                 "QComboBox{%2min-height:30px;}"
                                 "QComboBox::drop-down{border:0px;width:20px;}")
                      .arg(ArchiveComponents::componentStyle(), ArchiveComponents::inputStyle()));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(10);
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("label_name"));
    m_name->setFixedWidth(ArchiveComponents::kCaptionWidth);
    m_name->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_combo = new CustomComboBox(this);
    m_combo->setObjectName(QStringLiteral("comboBox"));
    m_combo->setFixedHeight(32);
    row->addWidget(m_name);
    row->addWidget(m_combo, 1);
    // activated fires only on user choices, so setItemData calls comboboxChange itself after
    // setting the index.
    connect(m_combo, QOverload<int>::of(&QComboBox::activated), this, &StaffFileComponent_Combobox::comboboxChange);
}

void StaffFileComponent_Combobox::setItemData(const PersonalFileMessage_Model::ItemData &item)
{
    m_item = item;
    ArchiveComponents::applyCaption(m_name, item.fieldName, item.required);
    m_options = PersonalFileMessage_Model::options(item.optionText);

    int index = -1;
    // No break: if several options share the stored value, the last one is selected.
    for (int i = 0; i < m_options.size(); ++i) {
        if (m_options.at(i).value(QStringLiteral("value")).toString() == item.value)
            index = i;
    }
    // An optional field can always be cleared; a required one with nothing
    // valid stored shows the empty entry so saving asks for a choice.
    m_emptyEntry = item.required != 1 || index < 0;
    m_combo->clear();
    if (m_emptyEntry)
        m_combo->addItem(QString());
    for (const QVariantMap &o : qAsConst(m_options))
        m_combo->addItem(o.value(QStringLiteral("label")).toString());
    // E.g. with options A, B, C and B stored: an optional field selects row 2 (row 0 is the empty
    // entry), a required one selects row 1; no match selects row 0, the empty entry.
    m_combo->setCurrentIndex(index < 0 ? 0 : index + (m_emptyEntry ? 1 : 0));
    // Brings m_item.value in line with the selection; a stored value that matches no option
    // becomes empty here.
    comboboxChange();
}

void StaffFileComponent_Combobox::comboboxChange()
{
    // By position, so two options with the same caption keep their own values.
    const int i = m_combo->currentIndex() - (m_emptyEntry ? 1 : 0);
    m_item.value =
        i >= 0 && i < m_options.size() ? m_options.at(i).value(QStringLiteral("value")).toString() : QString();
}
