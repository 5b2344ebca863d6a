#pragma once

#include <QWidget>

namespace Ui {
class AddDiaoYuHouseTypeChooseWidget;
}

// The small menu under "添加钓鱼房源": a decoy for sale or for rent.
class AddDiaoYuHouseTypeChooseWidget : public QWidget
{
    Q_OBJECT
public:
    explicit AddDiaoYuHouseTypeChooseWidget(QWidget *parent = nullptr);
    ~AddDiaoYuHouseTypeChooseWidget() override;

signals:
    void addSaleHouse();
    void addRentHouse();

private:
    Ui::AddDiaoYuHouseTypeChooseWidget *ui;
};
