#pragma once

#include <QJsonValue>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariantMap>

// The archive field catalogue as the field manager reads it.
class FieldManagerList_Model : public QObject
{
    Q_OBJECT
public:
    struct ItemData
    {
        QString fieldName;
        QString fieldType;
        QString groupId;
        QString typeName;
        QString optionText;
        QString fieldCode;
        QString key;
        int required = 0;
        bool systemFlag = false;
        bool modifyOptions = false;
    };

    struct GroupData
    {
        QString groupName;
        QString groupId;
        bool fieldadd = false;
        QList<ItemData> fieldList;
    };

    using QObject::QObject;

    // The map carries exactly the JSON keys; missing keys read as "", 0, false.
    static QVariantMap toMap(const ItemData &item);
    static ItemData fromMap(const QVariantMap &map);
    // A JSON array of group objects; anything that is not an object is skipped.
    static QList<GroupData> parseGroups(const QJsonValue &value);

    // The editor's type list: combo index <-> type code; -1 / "" outside it.
    static QStringList typeCodes();
    static QStringList typeTexts();
    static int indexOfType(const QString &code);
    static QString typeOfIndex(int index);

    // Catalogue endpoints of archive kind 0 (staff) or 1 (department).
    static QString listUrl(int type);
    static QString addUrl(int type);
    static QString updateUrl(int type);
    static QString deleteUrl(int type);
};

Q_DECLARE_METATYPE(FieldManagerList_Model::ItemData)
Q_DECLARE_METATYPE(FieldManagerList_Model::GroupData)
