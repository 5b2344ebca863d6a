/*
 * A strip whose refresh button is forwarded straight as refreshData; the page that holds it
 * decides what to reload.
 */
#include "ManagerCenterTopOperateView.h"
#include "ui_ManagerCenterTopOperateView.h"

ManagerCenterTopOperateView::ManagerCenterTopOperateView(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::ManagerCenterTopOperateView)
{
    ui->setupUi(this);
    // A signal-to-signal connection, so no slot of this class runs on the click.
    connect(ui->pushButton_refresh, &QPushButton::clicked, this, &ManagerCenterTopOperateView::refreshData);
}

ManagerCenterTopOperateView::~ManagerCenterTopOperateView()
{
    delete ui;
}
