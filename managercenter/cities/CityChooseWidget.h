#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <QWidget>

namespace Ui {
class CityChooseWidget;
}
class QCheckBox;
class CityNameItemView;

// The city chooser, shown by its opener in a framed dialog of 400 x 450
// titled "选择城市": the company's cities (searchable), the districts of the
// chosen one as check boxes, and the confirm button. The confirm button
// emits backCity({cityid, city, quyu: [{id, name}, ...]}) with the checked
// districts; the opener closes the dialog on it. Without a chosen city the
// confirm button only asks for one.
class CityChooseWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CityChooseWidget(QWidget *parent = nullptr);
    ~CityChooseWidget() override;

    // The company's cities as listed, and the chosen city (empty when none).
    QList<QVariantMap> cities() const { return m_cities; }
    QVariantMap chosenCity() const { return m_chosenCity; }
    // The districts of the chosen city as received, and their check boxes.
    QList<QVariantMap> districts() const { return m_districts; }
    QList<QCheckBox *> districtBoxes() const { return m_districtBoxes; }
    QList<CityNameItemView *> cityRows() const;
    // Chooses the city (as a click on its row does) and loads its districts.
    void chooseCity(const QVariantMap &city);

signals:
    void backCity(QVariantMap map);

public slots:
    void downloadCitys();
    void dealCitysList(QJsonValue value);
    void showListView();
    void downloadArea();
    void dealAreaDatas(QJsonValue value);
    void allCheck();
    void submitData();

private:
    void showDistricts();
    void districtToggled();

    Ui::CityChooseWidget *ui;
    QList<QVariantMap> m_cities;
    QVariantMap m_chosenCity;
    QList<QVariantMap> m_districts;
    QList<QCheckBox *> m_districtBoxes;
    // Requests whose replies the form still waits for; older ones are dropped.
    int m_citySerial = 0;
    int m_areaSerial = 0;
};
