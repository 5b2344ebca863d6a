#pragma once

#include <QJsonValue>
#include <QList>
#include <QVariantMap>
#include <QWidget>

class QListWidget;
class QPushButton;

// A plain pick of one of the company's cities ("mcitys/getcityposts") for
// the detail pages, answered as {cityid, city, quyu}. The districts stay
// empty: the full city chooser with districts replaces this pick.
class OrgCityPickWidget : public QWidget
{
    Q_OBJECT
public:
    explicit OrgCityPickWidget(QWidget *parent = nullptr);

    QListWidget *list() const { return m_list; }
    QPushButton *sureButton() const { return m_sure; }
    QList<QVariantMap> cities() const { return m_cities; }

signals:
    void backCity(QVariantMap city);

public slots:
    void downloadCitys();
    void dealCitysList(QJsonValue value);
    void submitData();

private:
    QList<QVariantMap> m_cities;
    QListWidget *m_list = nullptr;
    QPushButton *m_sure = nullptr;
};
