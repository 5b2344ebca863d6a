/*
 * Builds the two-button popup menu for adding a decoy house: each button emits its own signal,
 * addSaleHouse or addRentHouse, and then closes the menu, so one click yields exactly one choice.
 */
#include "AddDiaoYuHouseTypeChooseWidget.h"

#include "ui_AddDiaoYuHouseTypeChooseWidget.h"

AddDiaoYuHouseTypeChooseWidget::AddDiaoYuHouseTypeChooseWidget(QWidget *parent)
    : QWidget(parent), ui(new Ui::AddDiaoYuHouseTypeChooseWidget)
{
    ui->setupUi(this);
    // Needed so the id selector's background, border and radius are painted on a plain QWidget.
    setAttribute(Qt::WA_StyledBackground);
    // Must match the "#AddDiaoYuHouseTypeChooseWidget" selector in the style sheet below.
    setObjectName(QStringLiteral("AddDiaoYuHouseTypeChooseWidget"));
    setStyleSheet(QStringLiteral(
        "#AddDiaoYuHouseTypeChooseWidget{background:white;border:1px solid rgb(221,221,221);border-radius:4px;}"
        "QPushButton{border:none;border-radius:4px;color:rgb(60,60,60);font:13px \"微软雅黑\";background:white;}"
        "QPushButton:hover{background:rgb(12,147,237);color:white;}"));
    ui->pushButton_sale->setCursor(Qt::PointingHandCursor);
    ui->pushButton_rent->setCursor(Qt::PointingHandCursor);
    connect(ui->pushButton_sale, &QPushButton::clicked, this, [this] {
        emit addSaleHouse();
        close();
    });
    connect(ui->pushButton_rent, &QPushButton::clicked, this, [this] {
        emit addRentHouse();
        close();
    });
}

AddDiaoYuHouseTypeChooseWidget::~AddDiaoYuHouseTypeChooseWidget()
{
    delete ui;
}
