#pragma once

#include "FieldManagerList_Model.h"

#include <QJsonValue>
#include <QList>
#include <QVariantMap>
#include <QWidget>

class FieldManagerBigItemView;
class QVBoxLayout;

// One tab of the field manager: the groups of archive kind 0 (staff) or 1
// (department), one block per group.
class StaffFileFieldMangerWidget : public QWidget
{
    Q_OBJECT
public:
    explicit StaffFileFieldMangerWidget(int type, QWidget *parent = nullptr);

    int type() const { return m_type; }
    QList<FieldManagerList_Model::GroupData> groups() const { return m_groups; }
    QList<FieldManagerBigItemView *> blocks() const { return m_blocks; }

signals:
    void addItem(QString groupName, QString groupId);
    void editClick(QString groupName, QString groupId, QVariantMap map);

public slots:
    void downloadData();
    void dealDataJson(QJsonValue value);
    void showContent();
    void deleteItem(FieldManagerList_Model::GroupData model, FieldManagerList_Model::ItemData itemModel);

private:
    int m_type = 0;
    int m_serial = 0; // replies of older downloads are dropped
    QList<FieldManagerList_Model::GroupData> m_groups;
    QList<FieldManagerBigItemView *> m_blocks;
    QVBoxLayout *m_list = nullptr;
};
