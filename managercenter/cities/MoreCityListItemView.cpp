/*
 * A fixed-height row that shows one city's name beside a delete button. It keeps the whole record
 * for data() and turns the button's click into deleteItem for its list to handle.
 */
#include "MoreCityListItemView.h"

#include "ui_MoreCityListItemView.h"

#include "CityPageTools.h"

MoreCityListItemView::MoreCityListItemView(QWidget *parent) : QWidget(parent), ui(new Ui::MoreCityListItemView)
{
    ui->setupUi(this);
    // Without this attribute a plain QWidget subclass would not paint the style sheet's background
    // and bottom border.
    setAttribute(Qt::WA_StyledBackground);
    setObjectName(QStringLiteral("MoreCityListItemView"));
    setFixedHeight(44);
    setStyleSheet(QStringLiteral("#MoreCityListItemView{background:white;border-bottom:1px solid rgb(221,221,221);}"
                                 "#label_name{color:rgb(60,60,60);font:13px \"微软雅黑\";}"
                                 "#pushButton_delete{background:white;color:rgb(255,80,80);font:13px \"微软雅黑\";"
                                 "border:1px solid rgb(255,80,80);border-radius:3px;}"
                                 "#pushButton_delete:hover{background:rgb(255,80,80);color:white;}"));
    // Names come from the server and are shown literally, never parsed as markup.
    ui->label_name->setTextFormat(Qt::PlainText);
    connect(ui->pushButton_delete, &QPushButton::clicked, this, &MoreCityListItemView::deleteItem);
}

MoreCityListItemView::~MoreCityListItemView()
{
    delete ui;
}

void MoreCityListItemView::setData(const QVariantMap &city)
{
    m_city = city;
    // Only the first 60 characters are shown, and nameText returns that shortened form, not the
    // record's full name.
    ui->label_name->setText(CityPageTools::nameOf(city).left(60));
}

QString MoreCityListItemView::nameText() const
{
    return ui->label_name->text();
}
