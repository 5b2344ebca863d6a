#pragma once

#include "BaseSqlObject.h"

#include <QJsonArray>
#include <QVariantMap>

// The single-row "company_config" table of the company database: the house
// sync stamps, the whole-database version and building, and the column lists
// of the house and community tables.
class CompanySQLConfig_DataSqltable : public BaseSqlObject
{
    Q_OBJECT
public:
    explicit CompanySQLConfig_DataSqltable(QObject *parent = nullptr, bool jointSale = false);

    // The row; missing stamps read as the initial stamp.
    QVariantMap getData();
    // Replaces the whole row (values by column name; missing ones empty).
    bool setData(const QVariantMap &row);
    bool setValue(const QString &column, const QVariant &value);
    bool setHouseStamp(const QString &stamp);
    bool setCommunityStamp(const QString &stamp);

    // {"key","type"} lists the house and community tables are built from.
    static QJsonArray houseColumnList();
    static QJsonArray communityColumnList();

private:
    bool ensureRow();
};
