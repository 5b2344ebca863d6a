#pragma once

#include <QJsonValue>
#include <QList>
#include <QVariantMap>
#include <QWidget>

namespace Ui {
class AddCompanyCitysWidget;
}
class CityNameItemView;

// The add form of the city list: every city of the country (searchable by
// name); a click on one asks, then opens it for the company.
class AddCompanyCitysWidget : public QWidget
{
    Q_OBJECT
public:
    explicit AddCompanyCitysWidget(QWidget *parent = nullptr);
    ~AddCompanyCitysWidget() override;

    QList<QVariantMap> cities() const { return m_cities; }
    QList<CityNameItemView *> cityRows() const;

signals:
    void addSuccess();

public slots:
    void downloadAllCitys();
    void dealCityList(QJsonValue value);
    void showListView();
    void addCity(QVariantMap map);

private:
    void sendAdd(const QVariantMap &city);

    Ui::AddCompanyCitysWidget *ui;
    QList<QVariantMap> m_cities;
    int m_serial = 0;
};
