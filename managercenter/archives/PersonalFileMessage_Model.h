#pragma once

#include <QJsonValue>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// A staff or department archive as the detail pages read it and the
// archive editors fill it in.
class PersonalFileMessage_Model : public QObject
{
    Q_OBJECT
public:
    struct ItemData
    {
        QString groupId;
        QString fieldCode;
        QString fieldName;
        int required = 0;
        QString fieldType;
        QString optionText;
        bool systemFlag = false;
        QString value;
        QString key;
        bool modifyOptions = false;
        int index = 0;
    };

    // One group: a plain group holds one value per field (items); a
    // combination group holds repeatable records (records), each a field list.
    struct GroupData
    {
        QString name;
        QString groupId;
        bool combination = false;
        QList<ItemData> items;
        QList<QList<ItemData>> records;
    };

    // Whose archive: the owner id key and the save endpoints differ.
    enum ArchiveKind { StaffArchive = 0, DeptArchive = 1 };

    using QObject::QObject;

    static ItemData itemFromMap(const QVariantMap &map);
    static QVariantMap itemToMap(const ItemData &item);
    // The archive reply: an array of {"name","groupId","sectionList"}; a
    // section is a field object (plain group) or an array of them (a record).
    static QList<GroupData> parseGroups(const QJsonValue &value);

    // The save endpoint of a group, or "" when that group cannot be saved.
    static QString saveUrl(ArchiveKind kind, const QString &groupId);
    static QString ownerKey(ArchiveKind kind);

    // Stored pictures come joined by "<qzt>" or by ","; both are read.
    static QStringList splitPictures(const QString &value);
    static QString pictureSeparator() { return QStringLiteral("<qzt>"); }

    // The field name as a component caption (escaped for rich text).
    static QString caption(const QString &fieldName, int required, const QString &suffix = QString());

    // A value as the archive pages show it: a select field's option caption
    // (empty when the value matches none), pictures as a list elsewhere.
    static QString displayText(const ItemData &item);

    // Alert text holding server names: shown as typed even when a name looks
    // like markup (the alert label guesses the format).
    static QString alertText(const QString &plain);

    // The option list of a select field: {"label","value"} maps; empty when
    // the text is not a JSON array.
    static QList<QVariantMap> options(const QString &optionText);
};

Q_DECLARE_METATYPE(PersonalFileMessage_Model::ItemData)
Q_DECLARE_METATYPE(PersonalFileMessage_Model::GroupData)
Q_DECLARE_METATYPE(QList<PersonalFileMessage_Model::ItemData>)
