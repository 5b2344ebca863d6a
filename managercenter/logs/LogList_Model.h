#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>

// One record of the operation log as "log/operationLogList" sends it.
class LogList_Model
{
public:
    struct ItemData
    {
        QString time;
        qint64 agentUserId = 0;
        QString agentName;
        QString agentDept;
        QString agentPhone;
        QString agentCompany;
        QString agentHead;
        QString typeName;
        int operationType = 0;
        QString action;
        int itemtype = 0;
        qint64 itemid = 0;
        QString itemName;
        QString describe;
    };

    // Item kinds that open a house (sale and rent).
    static bool isHouse(int itemtype) { return itemtype == 1 || itemtype == 2; }

    static ItemData fromJson(const QJsonObject &o);
    // At most max records; entries that are not objects are skipped.
    static QList<ItemData> listFrom(const QJsonArray &array, int max);

    // "%1-%2": the operator's name and department.
    static QString peopleText(const ItemData &d);
    // The content as rich text: the action, a link naming the item when
    // there is one, then the further text; server text escaped.
    static QString contentHtml(const ItemData &d);
    // The same as plain text (for the export).
    static QString contentText(const ItemData &d);
    // "【kind】" of the link.
    static QString itemKindText(const ItemData &d);
};

Q_DECLARE_METATYPE(LogList_Model::ItemData)
