#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>

// One decoy ("fishing") house of "log/fishingList" with the records of who
// viewed it. A viewing record is {yonghuid, name, deptname, time}.
class DiaoYuLogList_Model
{
public:
    struct Viewing
    {
        qint64 yonghuid = 0;
        QString name;
        QString deptname;
        QString time;
    };

    struct ItemData
    {
        qint64 houseid = 0;
        QString title;
        QString time;
        QString lururen;
        QString fisherman;
        int kind = 1; // 1 sale, 2 rent
        QList<Viewing> fished;
    };

    // Viewing records kept per house; the rest are counted, not kept.
    static constexpr int MaxViewings = 500;
    // Records shown in the row before "更多记录".
    static constexpr int RowViewings = 2;

    static ItemData fromJson(const QJsonObject &o);
    static QList<ItemData> listFrom(const QJsonArray &array, int max);

    // "name（dept） time" of one record.
    static QString viewingText(const Viewing &v);
    // The distinct people who viewed it, "、"-joined ("暂无" for none).
    static QString fishedPeople(const ItemData &d, int maxNames = 6);
    // Every record, escaped, one per line ("<br/>"-joined).
    static QString allViewingsHtml(const ItemData &d);
};

Q_DECLARE_METATYPE(DiaoYuLogList_Model::ItemData)
