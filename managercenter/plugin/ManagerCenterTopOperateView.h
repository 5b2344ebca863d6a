#pragma once

#include <QWidget>

namespace Ui {
class ManagerCenterTopOperateView;
}

// The refresh strip at the top of the main pages.
class ManagerCenterTopOperateView : public QWidget
{
    Q_OBJECT
public:
    explicit ManagerCenterTopOperateView(QWidget *parent = nullptr);
    ~ManagerCenterTopOperateView() override;

signals:
    void refreshData();

private:
    Ui::ManagerCenterTopOperateView *ui;
};
