#pragma once

#include "DiaoYuLogList_Model.h"

#include <QWidget>

namespace Ui {
class DiaoYuLogsListItemView;
}

// One decoy house of the fishing log: when, who fished and who was caught,
// the house link, the latest viewing records, edit and delete.
class DiaoYuLogsListItemView : public QWidget
{
    Q_OBJECT
public:
    explicit DiaoYuLogsListItemView(QWidget *parent = nullptr);
    ~DiaoYuLogsListItemView() override;

    void setItemData(const DiaoYuLogList_Model::ItemData &data);
    DiaoYuLogList_Model::ItemData itemData() const { return m_data; }

signals:
    void watchHouseDetail();
    void watchMoreHistory();
    void deleteHouse();
    void editHouse();

private:
    Ui::DiaoYuLogsListItemView *ui;
    DiaoYuLogList_Model::ItemData m_data;
};
