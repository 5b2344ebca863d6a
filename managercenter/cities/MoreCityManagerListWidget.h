#pragma once

#include <QJsonValue>
#include <QList>
#include <QVariantMap>
#include <QWidget>

namespace Ui {
class MoreCityManagerListWidget;
}
class MoreCityListItemView;

// The company's cities with adding and removing, shown by its opener in a
// framed dialog of 700 x 550 titled "多城市管理". cityChange() follows every
// city added or removed, so openers can refresh while the dialog stays open.
class MoreCityManagerListWidget : public QWidget
{
    Q_OBJECT
public:
    explicit MoreCityManagerListWidget(QWidget *parent = nullptr);
    ~MoreCityManagerListWidget() override;

    QList<QVariantMap> cities() const { return m_cities; }
    QList<MoreCityListItemView *> rowViews() const;

signals:
    void cityChange();

public slots:
    void downloadCitys();
    void dealCitysDataJson(QJsonValue value);
    void showListView();
    void addNewCity();
    void deleteCity(QVariantMap map);

private:
    void sendDelete(const QVariantMap &city);

    Ui::MoreCityManagerListWidget *ui;
    QList<QVariantMap> m_cities;
    int m_serial = 0;
};
