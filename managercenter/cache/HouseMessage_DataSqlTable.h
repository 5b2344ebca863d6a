#pragma once

#include "BaseSqlObject.h"
#include "CacheSchema.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

class QSqlDatabase;
class QSqlQuery;
namespace simdjson::dom {
class array;
}

// The "house" table of the company database: the company's sale and rent
// listings as the house sync delivers them, and the house book's list, count
// and search queries over them.
class HouseMessage_DataSqlTable : public BaseSqlObject
{
    Q_OBJECT
public:
    // One house record: a member per column, plus whether the user has read
    // or marked it (filled by list queries).
    struct HouseMessageData
    {
#define KV_HOUSE_MEMBER(ctype, name, sqltype) ctype name{};
        KV_HOUSE_COLUMNS(KV_HOUSE_MEMBER)
#undef KV_HOUSE_MEMBER
        bool isread = false;
        bool islike = false;
    };

    // Parameters of a list, count or search query. Every value is bound or
    // checked against a fixed list; nothing of it is pasted into SQL.
    struct Query
    {
        // The user the query runs for (taken from the session on the GUI
        // thread before the query moves to a worker).
        QString cityId;
        QString companyId;
        QString userPhone;
        QString userName;

        // List kind 1..6 (0: none): 1 own rent, 2 own sale, 3 and 6 rent,
        // 4 and 5 sale; all active (housestatus 1).
        int listKind = 0;
        // Record-id selector 1..3 restricts the query to `ids`.
        int idSelector = 0;
        QList<qint64> ids;

        // Filter: JSON list of items {"id": n, "content": ...}; see
        // filterCondition() in the source for the ids.
        QString filter;
        // Permission conditions, combined with "or": maps with "kind" and
        // "depts" / "states" / "communities" / "districts" lists, kinds
        // "newstate", "suopanDept", "suopanSelf", "fengpan", "dept", "self",
        // "stypeDept", "community", "shenheDept", "shenheSelf", "district",
        // "deptOnly".
        QList<QVariantMap> permissions;

        QString sortColumn = QStringLiteral("createtime");
        bool descending = true;
        int page = 0; // offset = page * pageSize
        int pageSize = 20;
        QStringList columns;     // empty: all
        bool activeOnly = false; // search count: housestatus = 1
        qint64 recordId = 0;     // single-record read
    };

    // A where-clause with its bound values.
    struct Where
    {
        QStringList conditions;
        QVariantList values;
        bool valid = true; // false when a value failed its check
        QString text() const;
    };

    explicit HouseMessage_DataSqlTable(QObject *parent = nullptr, bool jointSale = false);

    // Creates the table (and its sort index) when missing; adds columns the
    // column list has and an older table lacks.
    bool ensureTable();
    // After a database file was replaced whole: check its tables and
    // indexes again on the next use.
    static void forgetEnsuredTables();
    // The table's indexes, as created with it.
    static const QStringList &indexStatements();

    // Stores house objects of a sync reply (replace by id; members missing
    // from an object bind as empty). Runs in the caller's transaction when
    // one is open on this thread's connection.
    bool storeHouses(const QJsonArray &list);
    bool storeHouse(const QJsonObject &house);
    bool deleteHouse(qint64 id);
    bool deleteHouses(const QList<qint64> &ids);
    // Updates columns of one record (names from the column list only).
    bool updateHouse(qint64 id, const QVariantMap &values);

    HouseMessageData getHouse(qint64 id);
    QList<HouseMessageData> getHouseList(const Query &q);
    int getHouseListCount(const Query &q);
    int getSearchListCount(const Query &q);

    // SQL of the queries, exposed for checks and the query plan.
    Where buildWhere(const Query &q) const;
    QString listSql(const Query &q, const Where &w) const;

    static HouseMessageData fromRecord(const QVariantMap &row);
    static QVariantMap toMap(const HouseMessageData &d);
    // A bare date ("yyyy/MM/dd" or "yyyy-MM-dd") as the end of a range
    // covers the whole day.
    static QString rangeEnd(const QString &date);
    // Escapes "%", "_" and "\" for a like pattern with escape '\'.
    static QString likeText(const QString &text);

    // Records of a reply already parsed (the sync's own path).
    bool storeHouseRecords(const simdjson::dom::array &records);
    // Of the last store call: records written, and records refused (no id,
    // or a number out of range) and skipped.
    int lastStored() const
    {
        return m_lastStored;
    }
    int lastSkipped() const
    {
        return m_lastSkipped;
    }

private:
    int m_lastStored = 0;
    int m_lastSkipped = 0;
};

Q_DECLARE_METATYPE(HouseMessage_DataSqlTable::HouseMessageData)
Q_DECLARE_METATYPE(QList<HouseMessage_DataSqlTable::HouseMessageData>)

// Registers the record types for queued signals (idempotent).
void registerHouseMessageTypes();
