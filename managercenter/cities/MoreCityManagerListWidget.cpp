/*
 * Lists the company's cities from the server, one row per city, and lets the user add a city
 * through a framed form or delete one after confirming. Both a reported add and a completed delete
 * reload the list and then emit cityChange. m_serial tags each list download so only the latest
 * reply rebuilds the rows. m_cities holds that reply's records and is replaced wholesale each
 * time.
 */
#include "MoreCityManagerListWidget.h"

#include "ui_MoreCityManagerListWidget.h"

#include "AddCompanyCitysWidget.h"
#include "AlertWidget.h"
#include "Base_URL.h"
#include "CityPageTools.h"
#include "CommonAddWidget.h"
#include "MoreCityListItemView.h"
#include "NetRequestObjecet.h"
#include "PageRequest.h"

#include <QColor>
#include <QPointer>

MoreCityManagerListWidget::MoreCityManagerListWidget(QWidget *parent)
    : QWidget(parent), ui(new Ui::MoreCityManagerListWidget)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("MoreCityManagerListWidget{background:white;}"
                                 "#widget_top{background:white;border-bottom:1px solid rgb(221,221,221);}"));
    CityPageTools::styleBlueButton(ui->pushButton_add, QStringLiteral("rgb(68,153,255)"), 13, 4);
    connect(ui->pushButton_add, &QPushButton::clicked, this, &MoreCityManagerListWidget::addNewCity);
    downloadCitys();
}

MoreCityManagerListWidget::~MoreCityManagerListWidget()
{
    delete ui;
}

QList<MoreCityListItemView *> MoreCityManagerListWidget::rowViews() const
{
    QList<MoreCityListItemView *> out;
    for (QWidget *w : ui->customListWidget->itemWidgets()) {
        if (auto *row = qobject_cast<MoreCityListItemView *>(w))
            out << row;
    }
    return out;
}

void MoreCityManagerListWidget::downloadCitys()
{
    // Each download takes a new serial, and the reply is used only if no later download started.
    // With requests 1 and 2 in flight, a late reply to 1 is ignored.
    const int serial = ++m_serial;
    PageRequest::create(
        this,
        [this, serial](QJsonValue value) {
            if (serial == m_serial)
                dealCitysDataJson(value);
        },
        PageRequest::dark(this))
        ->request(Base_URL::mcitys_getcityposts(), QVariantMap(), NetRequestObjecet::Post, NetRequestObjecet::Form,
                  true);
}

void MoreCityManagerListWidget::dealCitysDataJson(QJsonValue value)
{
    // A reply that is not an array leaves m_cities and the shown rows as they were.
    if (!value.isArray())
        return;
    m_cities = CityPageTools::objectsOf(value);
    showListView();
}

void MoreCityManagerListWidget::showListView()
{
    ui->customListWidget->clearItems();
    for (const QVariantMap &city : qAsConst(m_cities)) {
        auto *row = new MoreCityListItemView;
        row->setData(city);
        // The record is captured by value, so the confirmation names this row's city even after
        // m_cities is replaced.
        connect(row, &MoreCityListItemView::deleteItem, this, [this, city] { deleteCity(city); });
        ui->customListWidget->addItemWidget(row);
    }
    if (m_cities.isEmpty())
        ui->customListWidget->showNoDataPage();
}

void MoreCityManagerListWidget::addNewCity()
{
    auto *form = new AddCompanyCitysWidget(nullptr);
    auto *frame = new CommonAddWidget(this, QStringLiteral("main"), true);
    frame->resizeContent(400, 450);
    frame->setTitleAndShade(QStringLiteral("添加新城市"), nullptr, QColor(0, 0, 0, 30), 1, true);
    frame->setContentWidget(0, form);
    // The frame may be closed and destroyed before the form reports success, so it is reached only
    // through a guard that clears itself.
    QPointer<CommonAddWidget> guard(frame);
    connect(form, &AddCompanyCitysWidget::addSuccess, this, [this, guard] {
        if (guard)
            guard->closeWidget();
        downloadCitys();
        emit cityChange();
    });
    frame->show();
}

void MoreCityManagerListWidget::deleteCity(QVariantMap map)
{
    auto *alert = new AlertWidget(nullptr);
    alert->showMessage(
        CityPageTools::alertText(QStringLiteral("您确定要删除城市【%1】吗？").arg(CityPageTools::nameOf(map))),
        AlertWidget::Tip, AlertWidget::SureCancel);
    // The alert has no parent and may be answered after the page is gone, so the confirmed delete
    // goes through this guard.
    QPointer<MoreCityManagerListWidget> page(this);
    connect(alert, &AlertWidget::sureClick, this, [page, map] {
        if (page)
            page->sendDelete(map);
    });
}

void MoreCityManagerListWidget::sendDelete(const QVariantMap &city)
{
    const int cityId = CityPageTools::idOf(city);
    // A missing or non-whole id reads as 0, so such a record sends no request.
    if (cityId <= 0)
        return;
    NetRequestObjecet *request = PageRequest::create(static_cast<QObject *>(this), PageRequest::dark(this));
    connect(request, &NetRequestObjecet::loadSuccess, this, [this] {
        downloadCitys();
        emit cityChange();
    });
    request->request(Base_URL::Mcitys_MoreCityDel(), QVariantMap{{QStringLiteral("cityid"), cityId}},
                     NetRequestObjecet::Post, NetRequestObjecet::Form, true);
}
