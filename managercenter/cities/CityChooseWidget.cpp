/*
 * Lets the user pick one city from a searchable list and tick any of its districts, then hands the
 * choice back through backCity. The city list flows downloadCitys, dealCitysList, showListView; a
 * row click goes to chooseCity, which clears the districts and starts downloadArea, whose reply
 * reaches dealAreaDatas and showDistricts. The district check boxes and the "all" box keep each
 * other in step through allCheck and districtToggled. Two serial counters, one per request kind,
 * drop replies that a newer request has overtaken.
 */
#include "CityChooseWidget.h"

#include "ui_CityChooseWidget.h"

#include "AlertWidget.h"
#include "Base_URL.h"
#include "CityNameItemView.h"
#include "CityPageTools.h"
#include "NetRequestObjecet.h"
#include "PageRequest.h"

#include <QCheckBox>

CityChooseWidget::CityChooseWidget(QWidget *parent) : QWidget(parent), ui(new Ui::CityChooseWidget)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("CityChooseWidget{background:white;}"
                                 "QLabel,QCheckBox{color:rgb(60,60,60);font:13px \"微软雅黑\";}"
                                 "#scrollArea_area{border:1px solid rgb(221,221,221);background:white;}"
                                 "#widget_area{background:white;}"
                                 "#customListWidget{border:1px solid rgb(221,221,221);}"));
    CityPageTools::styleSearchBox(ui->lineEdit_search);
    CityPageTools::styleBlueButton(ui->pushButton_sure, QStringLiteral("rgb(12,145,235)"), 15, 4);

    connect(ui->lineEdit_search, &CustomLineEdit::valueChange, this, &CityChooseWidget::downloadCitys);
    connect(ui->checkBox_all, &QCheckBox::clicked, this, &CityChooseWidget::allCheck);
    connect(ui->pushButton_sure, &QPushButton::clicked, this, &CityChooseWidget::submitData);

    // The "all" box stays disabled until districts exist; showDistricts enables it when the list
    // is non-empty.
    ui->checkBox_all->setEnabled(false);
    downloadCitys();
}

CityChooseWidget::~CityChooseWidget()
{
    delete ui;
}

QList<CityNameItemView *> CityChooseWidget::cityRows() const
{
    QList<CityNameItemView *> out;
    for (QWidget *w : ui->customListWidget->itemWidgets()) {
        if (auto *row = qobject_cast<CityNameItemView *>(w))
            out << row;
    }
    return out;
}

void CityChooseWidget::downloadCitys()
{
    QVariantMap params;
    const QString key = NetRequestObjecet::removeBlank(ui->lineEdit_search->text());
    // Blank-only text sends no "key", the same as an empty box.
    if (!key.isEmpty())
        params.insert(QStringLiteral("key"), key);
    const int serial = ++m_citySerial;
    PageRequest::create(
        this,
        [this, serial](QJsonValue value) {
            // A reply for an older search text loses to the newer one.
            if (serial == m_citySerial)
                dealCitysList(value);
        },
        PageRequest::dark(this))
        ->request(Base_URL::mcitys_getcityposts(), params, NetRequestObjecet::Post, NetRequestObjecet::Form, true);
}

void CityChooseWidget::dealCitysList(QJsonValue value)
{
    if (!value.isArray())
        return;
    m_cities = CityPageTools::objectsOf(value);
    showListView();
}

void CityChooseWidget::showListView()
{
    ui->customListWidget->clearItems();
    // The chosen mark survives a new search when the chosen city is in the new list; the isEmpty
    // test keeps any row from being marked while nothing is chosen.
    const int chosenId = CityPageTools::idOf(m_chosenCity);
    for (const QVariantMap &city : qAsConst(m_cities)) {
        auto *row = new CityNameItemView(city);
        row->setChosen(!m_chosenCity.isEmpty() && CityPageTools::idOf(city) == chosenId);
        connect(row, &CityNameItemView::clickItem, this, [this, city] { chooseCity(city); });
        ui->customListWidget->addItemWidget(row);
    }
    if (m_cities.isEmpty())
        ui->customListWidget->showNoDataPage();
}

void CityChooseWidget::chooseCity(const QVariantMap &city)
{
    // A city without a positive id leaves the current choice and districts unchanged.
    if (CityPageTools::idOf(city) <= 0)
        return;
    m_chosenCity = city;
    // Rows are marked by id, so exactly the rows carrying the new city's id turn blue.
    for (CityNameItemView *row : cityRows())
        row->setChosen(CityPageTools::idOf(row->city()) == CityPageTools::idOf(city));
    // The districts shown belong to the chosen city only: clear the old
    // ones until this city's arrive.
    m_districts.clear();
    showDistricts();
    downloadArea();
}

void CityChooseWidget::downloadArea()
{
    const int cityId = CityPageTools::idOf(m_chosenCity);
    // Without a chosen city there is nothing to ask for.
    if (cityId <= 0)
        return;
    // Example: choosing city 10 (serial 1) and then city 20 (serial 2) drops any reply for city
    // 10, both by serial and by id.
    const int serial = ++m_areaSerial;
    PageRequest::create(
        this,
        [this, serial, cityId](QJsonValue value) {
            // A late reply for a city chosen earlier must not show its
            // districts under the city chosen now.
            if (serial == m_areaSerial && cityId == CityPageTools::idOf(m_chosenCity))
                dealAreaDatas(value);
        },
        PageRequest::dark(this))
        ->request(Base_URL::app_getcitydistrict(), QVariantMap{{QStringLiteral("city"), cityId}},
                  NetRequestObjecet::Post, NetRequestObjecet::Form);
}

void CityChooseWidget::dealAreaDatas(QJsonValue value)
{
    // A reply that is not an array keeps the current districts, which are empty right after
    // chooseCity.
    if (!value.isArray())
        return;
    m_districts = CityPageTools::objectsOf(value);
    showDistricts();
}

void CityChooseWidget::showDistricts()
{
    // Old boxes are deleted and rebuilt, and the "all" box is reset, so no tick carries over from
    // another city.
    qDeleteAll(m_districtBoxes);
    m_districtBoxes.clear();
    ui->checkBox_all->setChecked(false);
    ui->checkBox_all->setEnabled(!m_districts.isEmpty());
    // Box i goes to row i / 3, column i % 3; the fifth district (i = 4) lands in row 1, column 1.
    constexpr int columns = 3;
    for (int i = 0; i < m_districts.size(); ++i) {
        auto *box = new QCheckBox(ui->widget_area);
        // A check box reads "&" as a shortcut mark.
        box->setText(CityPageTools::nameOf(m_districts.at(i)).left(30).replace(QLatin1Char('&'), QStringLiteral("&&")));
        box->setToolTip(CityPageTools::nameOf(m_districts.at(i)).toHtmlEscaped());
        connect(box, &QCheckBox::clicked, this, &CityChooseWidget::districtToggled);
        ui->gridLayout_area->addWidget(box, i / columns, i % columns);
        m_districtBoxes << box;
    }
}

void CityChooseWidget::allCheck()
{
    // setChecked does not emit clicked, so districtToggled is not re-run for each box.
    const bool all = ui->checkBox_all->isChecked();
    for (QCheckBox *box : qAsConst(m_districtBoxes))
        box->setChecked(all);
}

void CityChooseWidget::districtToggled()
{
    // "All" is true only when there is at least one box and every box is checked.
    bool all = !m_districtBoxes.isEmpty();
    for (QCheckBox *box : qAsConst(m_districtBoxes))
        all = all && box->isChecked();
    ui->checkBox_all->setChecked(all);
}

void CityChooseWidget::submitData()
{
    const int cityId = CityPageTools::idOf(m_chosenCity);
    if (cityId <= 0) {
        AlertWidget::warn(QStringLiteral("请选择城市！"));
        return;
    }
    QVariantList quyu;
    // Boxes and districts share indexes; both bounds keep the loop inside the shorter list.
    for (int i = 0; i < m_districtBoxes.size() && i < m_districts.size(); ++i) {
        if (!m_districtBoxes.at(i)->isChecked())
            continue;
        const QVariantMap &d = m_districts.at(i);
        quyu << QVariantMap{{QStringLiteral("id"), CityPageTools::idOf(d)},
                            {QStringLiteral("name"), CityPageTools::nameOf(d)}};
    }
    // "quyu" is an empty list when no district is ticked; the city alone is still sent.
    emit backCity(QVariantMap{{QStringLiteral("cityid"), cityId},
                              {QStringLiteral("city"), CityPageTools::nameOf(m_chosenCity)},
                              {QStringLiteral("quyu"), quyu}});
}
