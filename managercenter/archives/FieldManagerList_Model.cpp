/*
 * Turns the server's field catalogue into ItemData and GroupData values, and turns ItemData back
 * into a key map. The text and flag helpers clean each value before it is stored. Two parallel
 * lists map the editor's combo index to a type code. The endpoint URL is picked by archive kind.
 * Both structs are registered as metatypes when the file's statics are initialised.
 */
#include "FieldManagerList_Model.h"

#include "Base_URL.h"
#include "CheckedNumber.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {
// The lambda runs once during static initialisation and registers both structs, so they can be
// carried in QVariant and queued signals; the int only holds that call.
const int kRegistered = [] {
    qRegisterMetaType<FieldManagerList_Model::ItemData>("FieldManagerList_Model::ItemData");
    qRegisterMetaType<FieldManagerList_Model::GroupData>("FieldManagerList_Model::GroupData");
    return 0;
}();

// A map or list gives "", and any other value is converted to a string and cut to 4000 characters;
// the number 12, for example, becomes "12".
QString text(const QVariant &v)
{
    // Server text is cut to a sane length before it reaches a label.
    if (v.type() == QVariant::Map || v.type() == QVariant::List)
        return QString();
    return v.toString().left(4000);
}

// A real bool is taken as it is; otherwise a non-zero number or the exact lower-case text "true"
// counts as set.
bool flag(const QVariant &v)
{
    if (v.type() == QVariant::Bool)
        return v.toBool();
    return checked::intOr(v, 0) != 0 || v.toString() == QLatin1String("true");
}
} // namespace

QVariantMap FieldManagerList_Model::toMap(const ItemData &item)
{
    // This only marks kRegistered as used; the registration itself has already run.
    Q_UNUSED(kRegistered)
    return {{QStringLiteral("fieldName"), item.fieldName},
            {QStringLiteral("fieldType"), item.fieldType},
            {QStringLiteral("groupId"), item.groupId},
            {QStringLiteral("typeName"), item.typeName},
            {QStringLiteral("optionText"), item.optionText},
            {QStringLiteral("fieldCode"), item.fieldCode},
            {QStringLiteral("key"), item.key},
            {QStringLiteral("required"), item.required},
            {QStringLiteral("systemFlag"), item.systemFlag},
            {QStringLiteral("modifyOptions"), item.modifyOptions}};
}

FieldManagerList_Model::ItemData FieldManagerList_Model::fromMap(const QVariantMap &map)
{
    ItemData d;
    d.fieldName = text(map.value(QStringLiteral("fieldName")));
    d.fieldType = text(map.value(QStringLiteral("fieldType")));
    d.groupId = text(map.value(QStringLiteral("groupId")));
    d.typeName = text(map.value(QStringLiteral("typeName")));
    d.optionText = text(map.value(QStringLiteral("optionText")));
    d.fieldCode = text(map.value(QStringLiteral("fieldCode")));
    d.key = text(map.value(QStringLiteral("key")));
    // The value is folded to 0 or 1, so 2 becomes 0 and only exactly 1 counts as required.
    d.required = checked::intOr(map.value(QStringLiteral("required")), 0) == 1 ? 1 : 0;
    d.systemFlag = flag(map.value(QStringLiteral("systemFlag")));
    d.modifyOptions = flag(map.value(QStringLiteral("modifyOptions")));
    return d;
}

QList<FieldManagerList_Model::GroupData> FieldManagerList_Model::parseGroups(const QJsonValue &value)
{
    QList<GroupData> groups;
    // A missing or non-array value gives an empty list rather than an error.
    if (!value.isArray())
        return groups;
    for (const QJsonValue &g : value.toArray()) {
        if (!g.isObject())
            continue;
        const QJsonObject o = g.toObject();
        GroupData group;
        group.groupName = text(o.value(QStringLiteral("groupName")).toVariant());
        group.groupId = text(o.value(QStringLiteral("groupId")).toVariant());
        group.fieldadd = flag(o.value(QStringLiteral("fieldadd")).toVariant());
        const QJsonValue list = o.value(QStringLiteral("fieldList"));
        // A missing or malformed fieldList still keeps the group, just with no fields.
        if (list.isArray()) {
            for (const QJsonValue &f : list.toArray()) {
                if (f.isObject())
                    group.fieldList.append(fromMap(f.toObject().toVariantMap()));
            }
        }
        groups.append(group);
    }
    return groups;
}

// The position in this list must match the position in typeTexts, so a new type goes into both
// lists at the same index.
QStringList FieldManagerList_Model::typeCodes()
{
    return {QStringLiteral("TextField"), QStringLiteral("DDSelectField"), QStringLiteral("DDDateField"),
            QStringLiteral("DDPhotoField"), QStringLiteral("MDPhotoField")};
}

QStringList FieldManagerList_Model::typeTexts()
{
    return {QStringLiteral("文本"), QStringLiteral("选项"), QStringLiteral("时间"), QStringLiteral("单张图片"),
            QStringLiteral("多张图片")};
}

int FieldManagerList_Model::indexOfType(const QString &code)
{
    // An unknown code gives -1.
    return typeCodes().indexOf(code);
}

QString FieldManagerList_Model::typeOfIndex(int index)
{
    const QStringList codes = typeCodes();
    // An index outside the list, such as -1 or 5, gives "".
    return index >= 0 && index < codes.size() ? codes.at(index) : QString();
}

QString FieldManagerList_Model::listUrl(int type)
{
    // Only type 1 selects the omp endpoints; any other value, not just 0, falls through to the
    // archives ones, here and in the three functions below.
    return type == 1 ? Base_URL::omp_customFieldSetting_getFieldListV2()
                     : Base_URL::archives_customFieldSetting_getFieldListV2();
}

QString FieldManagerList_Model::addUrl(int type)
{
    return type == 1 ? Base_URL::omp_customFieldSetting_addFieldWithContact()
                     : Base_URL::archives_customFieldSetting_addFieldWithContact();
}

QString FieldManagerList_Model::updateUrl(int type)
{
    return type == 1 ? Base_URL::omp_customFieldSetting_updateFieldWithContact()
                     : Base_URL::archives_customFieldSetting_updateFieldWithContact();
}

QString FieldManagerList_Model::deleteUrl(int type)
{
    return type == 1 ? Base_URL::omp_customFieldSetting_deleteFieldWithContact()
                     : Base_URL::archives_customFieldSetting_deleteFieldWithContact();
}
