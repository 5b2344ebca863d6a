#pragma once

#include "LogList_Model.h"

#include <QWidget>

namespace Ui {
class LogListItemView;
}

// One row of the operation log; the item link emits showItemDetail().
class LogListItemView : public QWidget
{
    Q_OBJECT
public:
    explicit LogListItemView(QWidget *parent = nullptr);
    ~LogListItemView() override;

    void setItemData(const LogList_Model::ItemData &data);
    LogList_Model::ItemData itemData() const { return m_data; }

signals:
    void showItemDetail();

private:
    Ui::LogListItemView *ui;
    LogList_Model::ItemData m_data;
};
