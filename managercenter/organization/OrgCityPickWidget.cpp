/*
 * Lets the user pick one city from a server-supplied list, loaded when the widget is built. The
 * reply fills m_cities and the list widget in the same order, so a list row indexes its city
 * record. Pressing the button or double-clicking a row calls submitData. That emits backCity with
 * the city's id, its name and an empty quyu list.
 */
#include "OrgCityPickWidget.h"

#include "AlertWidget.h"
#include "Base_URL.h"
#include "CheckedNumber.h"
#include "PageRequest.h"
#include "StaffFormStyle.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

OrgCityPickWidget::OrgCityPickWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("OrgCityPickWidget"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(StaffFormStyle::page().arg(objectName()));
    resize(400, 450);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(20, 16, 20, 20);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("listWidget_city"));
    m_list->setStyleSheet(QStringLiteral(
        "QListWidget{font: 14px \"微软雅黑\"; color: rgb(60, 60, 60); border: 1px solid rgb(221, 221, 221);"
        "outline: 0px;} QListWidget::item{height: 36px; padding-left: 10px;}"
        "QListWidget::item:selected{background-color: rgb(230, 243, 253); color: rgb(12, 147, 237);}"
        "QScrollBar:vertical{width: 4px;} QScrollBar::handle:vertical{background: rgb(181, 181, 181);}"));
    v->addWidget(m_list, 1);
    m_sure = new QPushButton(QStringLiteral("确定"), this);
    m_sure->setObjectName(QStringLiteral("pushButton_sure"));
    m_sure->setFixedSize(160, 36);
    m_sure->setCursor(Qt::PointingHandCursor);
    m_sure->setStyleSheet(StaffFormStyle::blueButton(18, 15));
    v->addSpacing(10);
    v->addWidget(m_sure, 0, Qt::AlignHCenter);
    connect(m_sure, &QPushButton::clicked, this, &OrgCityPickWidget::submitData);
    // A double-click submits the row that the click has just made current.
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { submitData(); });
    downloadCitys();
}

void OrgCityPickWidget::downloadCitys()
{
    PageRequest::create(this, &OrgCityPickWidget::dealCitysList, PageRequest::dark(this))
        ->request(Base_URL::mcitys_getcityposts(), QVariantMap(), NetRequestObjecet::Post, NetRequestObjecet::Form,
                  true);
}

void OrgCityPickWidget::dealCitysList(QJsonValue value)
{
    // Both lists are cleared together to keep rows and records aligned.
    m_cities.clear();
    m_list->clear();
    for (const QJsonValue &v : value.toArray()) {
        const QVariantMap city = v.toObject().toVariantMap();
        // Entries whose id reads as zero or less are left out of both lists, so the alignment
        // holds.
        if (checked::intOr(city.value(QStringLiteral("id"))) <= 0)
            continue;
        m_cities << city;
        m_list->addItem(city.value(QStringLiteral("name")).toString());
    }
}

void OrgCityPickWidget::submitData()
{
    const int row = m_list->currentRow();
    // With no selection currentRow() is -1, and the user is warned.
    if (row < 0 || row >= m_cities.size()) {
        AlertWidget::warn(QStringLiteral("请选择城市"));
        return;
    }
    const QVariantMap &c = m_cities.at(row);
    // quyu is always sent as an empty list here.
    emit backCity(QVariantMap{{QStringLiteral("cityid"), checked::intOr(c.value(QStringLiteral("id")))},
                              {QStringLiteral("city"), c.value(QStringLiteral("name")).toString()},
                              {QStringLiteral("quyu"), QVariantList()}});
}
