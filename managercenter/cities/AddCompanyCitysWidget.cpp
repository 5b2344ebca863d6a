/*
 * Shows the cities returned by the city search, reloading whenever the search box text changes,
 * and on a row click asks for confirmation before posting that city's id to be added.
 * downloadCitys-style flow: downloadAllCitys sends the request, dealCityList stores the array
 * reply in m_cities, and showListView rebuilds every row from it. Each download raises m_serial,
 * so only the newest reply is drawn. A successful add emits addSuccess and flashes a notice; the
 * list itself is not reloaded here.
 */
#include "AddCompanyCitysWidget.h"

#include "ui_AddCompanyCitysWidget.h"

#include <QPushButton>

#include "AlertFlashWidget.h"
#include "AlertWidget.h"
#include "Base_URL.h"
#include "CityNameItemView.h"
#include "CityPageTools.h"
#include "NetRequestObjecet.h"
#include "PageRequest.h"

#include <QPointer>

AddCompanyCitysWidget::AddCompanyCitysWidget(QWidget *parent) : QWidget(parent), ui(new Ui::AddCompanyCitysWidget)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("AddCompanyCitysWidget{background:white;}"
                                 "#customListWidget{border:1px solid rgb(221,221,221);}"));
    CityPageTools::styleSearchBox(ui->lineEdit_search);
    connect(ui->lineEdit_search, &CustomLineEdit::valueChange, this, &AddCompanyCitysWidget::downloadAllCitys);
    // The first load runs with an empty box, so no "keys" parameter is sent and the server's full
    // list is asked for.
    downloadAllCitys();
}

AddCompanyCitysWidget::~AddCompanyCitysWidget()
{
    delete ui;
}

QList<CityNameItemView *> AddCompanyCitysWidget::cityRows() const
{
    QList<CityNameItemView *> out;
    for (QWidget *w : ui->customListWidget->itemWidgets()) {
        if (auto *row = qobject_cast<CityNameItemView *>(w))
            out << row;
    }
    return out;
}

void AddCompanyCitysWidget::downloadAllCitys()
{
    QVariantMap params;
    // Blanks are removed first, so a text of only spaces also sends no "keys".
    const QString keys = NetRequestObjecet::removeBlank(ui->lineEdit_search->text());
    if (!keys.isEmpty())
        params.insert(QStringLiteral("keys"), keys);
    // Example: typing "a" then "ab" sends requests 1 and 2; if reply 1 arrives after reply 2, it
    // is dropped because m_serial is already 2.
    const int serial = ++m_serial;
    PageRequest::create(
        this,
        [this, serial](QJsonValue value) {
            // Only the reply for the text now in the box is shown.
            if (serial == m_serial)
                dealCityList(value);
        },
        PageRequest::dark(this))
        ->request(Base_URL::Mcitys_citys(), params, NetRequestObjecet::Get, NetRequestObjecet::Form, true);
}

void AddCompanyCitysWidget::dealCityList(QJsonValue value)
{
    // A reply that is not an array leaves the previous list and rows untouched.
    if (!value.isArray())
        return;
    m_cities = CityPageTools::objectsOf(value);
    showListView();
}

void AddCompanyCitysWidget::showListView()
{
    // Rows are rebuilt from scratch; each row's click handler holds its own copy of the city map
    // as listed at that time.
    ui->customListWidget->clearItems();
    for (const QVariantMap &city : qAsConst(m_cities)) {
        auto *row = new CityNameItemView(city);
        connect(row, &CityNameItemView::clickItem, this, [this, city] { addCity(city); });
        ui->customListWidget->addItemWidget(row);
    }
    if (m_cities.isEmpty())
        ui->customListWidget->showNoDataPage();
}

void AddCompanyCitysWidget::addCity(QVariantMap map)
{
    auto *alert = new AlertWidget(nullptr);
    alert->setSureButton(QStringLiteral("确认添加"));
    alert->showMessage(
        CityPageTools::alertText(QStringLiteral("您确定要添加新城市【%1】吗？").arg(CityPageTools::nameOf(map))),
        AlertWidget::Tip, AlertWidget::SureCancel);
    // The confirm handler checks the form still exists before sending.
    QPointer<AddCompanyCitysWidget> form(this);
    connect(alert, &AlertWidget::sureClick, this, [form, map] {
        if (form)
            form->sendAdd(map);
    });
}

void AddCompanyCitysWidget::sendAdd(const QVariantMap &city)
{
    // A city without a positive id is ignored: no request and no message.
    const int cityId = CityPageTools::idOf(city);
    if (cityId <= 0)
        return;
    NetRequestObjecet *request =
        PageRequest::create(static_cast<QObject *>(this), PageRequest::dark(this, QStringLiteral("添加新城市中...")));
    // addSuccess is emitted before the two-second success notice, and only on a successful reply.
    connect(request, &NetRequestObjecet::loadSuccess, this, [this] {
        emit addSuccess();
        AlertFlashWidget::success(QStringLiteral("添加新城市成功！"), 2000);
    });
    request->request(Base_URL::Mcitys_AddMoreCity(), QVariantMap{{QStringLiteral("cityid"), cityId}},
                     NetRequestObjecet::Post, NetRequestObjecet::Form);
}
