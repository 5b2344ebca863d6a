#pragma once

#include "BaseSqlObject.h"

#include <QJsonArray>
#include <QList>
#include <QStringList>
#include <QVariantMap>

class QSqlDatabase;

// The "community" table of the company database.
class CommunityMessage_DataSqlTable : public BaseSqlObject
{
    Q_OBJECT
public:
    // Search conditions; empty / negative members do not apply.
    struct Search
    {
        QString cityId;
        QString companyId; // own and shared (companyid 0) communities
        QString userPhone;
        bool ownOnly = false;                     // communities of the user's own houses
        QString text;                             // name, other name or pinyin contains
        QString name, otherName, address, pinyin; // "like" patterns as given
        QString districtName, areaName, primarySchool, middleSchool;
        QString priceMin, priceMax;
        qint64 id = -1;
        QList<qint64> ids;
        QStringList columns; // empty: all
        int limit = -1;      // paged when >= 0
        int offset = 0;
    };

    explicit CommunityMessage_DataSqlTable(QObject *parent = nullptr, bool jointSale = false);

    bool ensureTable();
    // Stores community objects (replace by id). Runs in the caller's
    // transaction when one is open on this thread's connection.
    bool storeCommunities(const QJsonArray &list);
    bool deleteCommunities(const QList<qint64> &ids);
    QList<QVariantMap> search(const Search &s);
    int count();
};
