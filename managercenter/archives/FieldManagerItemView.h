/*
 * Declares the row widget for one field. Its getters expose the buttons and labels so that an
 * owner can connect to them or inspect them.
 */
#pragma once

#include "FieldManagerList_Model.h"

#include <QWidget>

class QLabel;
class QPushButton;
class OmitLabel;

// One field row of a group block.
class FieldManagerItemView : public QWidget
{
    Q_OBJECT
public:
    explicit FieldManagerItemView(QWidget *parent = nullptr);

    void setItemData(const FieldManagerList_Model::ItemData &item);
    FieldManagerList_Model::ItemData itemData() const { return m_item; }
    QPushButton *editButton() const { return m_edit; }
    QPushButton *deleteButton() const { return m_delete; }
    QLabel *customTag() const { return m_custom; }
    QLabel *requiredLabel() const { return m_required; }

signals:
    // These signals carry no data; the receiver gets the field from the sender's itemData().
    void editItem();
    void deleteItem();

private:
    FieldManagerList_Model::ItemData m_item;
    QLabel *m_name = nullptr;
    QLabel *m_custom = nullptr;
    OmitLabel *m_type = nullptr;
    QLabel *m_required = nullptr;
    QPushButton *m_edit = nullptr;
    QPushButton *m_delete = nullptr;
};
