#pragma once

#include "PersonalFileMessage_Model.h"

#include <QList>
#include <QWidget>

class QPushButton;
class QVBoxLayout;

// One record of a combination group: a component per field and the
// "新增此项" / "删除此项" buttons.
class StaffFileComponentCombinationItemView : public QWidget
{
    Q_OBJECT
public:
    explicit StaffFileComponentCombinationItemView(QWidget *parent = nullptr);

    void setItemData(const QList<PersonalFileMessage_Model::ItemData> &list);
    QList<PersonalFileMessage_Model::ItemData> itemList() const { return m_list; }
    QList<QWidget *> components() const { return m_components; }
    // The first record offers "新增此项" instead of "删除此项".
    void showAddButton();
    QPushButton *addButton() const { return m_add; }
    QPushButton *deleteButton() const { return m_delete; }

signals:
    void addItem();
    void deleteItem();

private:
    QList<PersonalFileMessage_Model::ItemData> m_list;
    QList<QWidget *> m_components;
    QVBoxLayout *m_list_layout = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_delete = nullptr;
};
