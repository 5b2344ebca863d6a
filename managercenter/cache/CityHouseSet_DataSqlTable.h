#pragma once

#include "BaseSqlObject.h"

#include <QVariantMap>

// The single-row "cityHouseSet" table: the public-offer display settings.
class CityHouseSet_DataSqlTable : public BaseSqlObject
{
    Q_OBJECT
public:
    explicit CityHouseSet_DataSqlTable(QObject *parent = nullptr, bool jointSale = false);

    QVariantMap getData();
    QString getValue(const QString &column);
    bool setValue(const QString &column, const QString &text);
};
