#pragma once

#include "FieldManagerList_Model.h"

#include <QList>
#include <QVariantMap>
#include <QWidget>

class FieldManagerItemView;
class QLabel;
class QPushButton;
class QVBoxLayout;

// One group block of the field manager: title, "新增", column headers and
// the group's field rows.
class FieldManagerBigItemView : public QWidget
{
    Q_OBJECT
public:
    explicit FieldManagerBigItemView(QWidget *parent = nullptr);

    void setGroupData(const FieldManagerList_Model::GroupData &group);
    FieldManagerList_Model::GroupData groupData() const { return m_group; }
    QList<FieldManagerItemView *> rows() const { return m_rows; }
    QPushButton *addButton() const { return m_add; }
    QLabel *titleLabel() const { return m_title; }

    // Column widths shared by the header and the rows.
    static constexpr int kNameStretch = 4;
    static constexpr int kTypeStretch = 2;
    static constexpr int kRequiredStretch = 1;
    static constexpr int kOperateStretch = 2;

signals:
    void addItem(QString groupName, QString groupId);
    void editClick(QString groupName, QString groupId, QVariantMap map);
    void deleteItem(FieldManagerList_Model::ItemData item);

private:
    FieldManagerList_Model::GroupData m_group;
    QLabel *m_title = nullptr;
    QPushButton *m_add = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    QList<FieldManagerItemView *> m_rows;
};
