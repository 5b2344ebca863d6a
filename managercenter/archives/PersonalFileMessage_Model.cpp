/*
 * Converts archive JSON into the ItemData and GroupData structs and back. It also holds the rules
 * the archive pages share: which endpoint saves a group, which key names the owner, how picture
 * lists are split, and how captions, select values and alert texts are shown. Every helper is
 * static and keeps no state. Incoming strings pass through text(), which drops map and list values
 * and caps lengths, so a malformed reply yields empty or shortened fields rather than nested data.
 */
#include "PersonalFileMessage_Model.h"

#include "Base_URL.h"
#include "CheckedNumber.h"
#include "NetRequestObjecet.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTextDocument>

namespace {
// Runs once at static initialisation and registers the structs and the item list with the
// meta-type system, so they can travel in QVariant and queued signals; itemFromMap names the
// variable so it counts as used.
const int kRegistered = [] {
    qRegisterMetaType<PersonalFileMessage_Model::ItemData>("PersonalFileMessage_Model::ItemData");
    qRegisterMetaType<PersonalFileMessage_Model::GroupData>("PersonalFileMessage_Model::GroupData");
    qRegisterMetaType<QList<PersonalFileMessage_Model::ItemData>>("QList<PersonalFileMessage_Model::ItemData>");
    return 0;
}();

// A map or list value becomes empty rather than its string form; anything else is converted and
// cut to max characters, e.g. a 5000-character value keeps its first 4000.
QString text(const QVariant &v, int max = 4000)
{
    if (v.type() == QVariant::Map || v.type() == QVariant::List)
        return QString();
    return v.toString().left(max);
}

// A real bool is taken as is; otherwise the value counts as true when checked::intOr reads it as
// nonzero or when it is the string "true".
bool flag(const QVariant &v)
{
    if (v.type() == QVariant::Bool)
        return v.toBool();
    return checked::intOr(v, 0) != 0 || v.toString() == QLatin1String("true");
}

// Non-object entries of a record array are skipped, so a record can come out shorter than its
// array.
QList<PersonalFileMessage_Model::ItemData> fieldsOf(const QJsonArray &array)
{
    QList<PersonalFileMessage_Model::ItemData> out;
    for (const QJsonValue &f : array) {
        if (f.isObject())
            out.append(PersonalFileMessage_Model::itemFromMap(f.toObject().toVariantMap()));
    }
    return out;
}
} // namespace

PersonalFileMessage_Model::ItemData PersonalFileMessage_Model::itemFromMap(const QVariantMap &map)
{
    Q_UNUSED(kRegistered)
    ItemData d;
    d.groupId = text(map.value(QStringLiteral("groupId")));
    d.fieldCode = text(map.value(QStringLiteral("fieldCode")));
    d.fieldName = text(map.value(QStringLiteral("fieldName")));
    // Only an exact 1 is kept; any other number, or a value intOr cannot read, gives 0.
    d.required = checked::intOr(map.value(QStringLiteral("required")), 0) == 1 ? 1 : 0;
    d.fieldType = text(map.value(QStringLiteral("fieldType")));
    d.optionText = text(map.value(QStringLiteral("optionText")));
    d.systemFlag = flag(map.value(QStringLiteral("systemFlag")));
    // The value alone gets a 20000-character cap; the other strings keep the 4000 default.
    d.value = text(map.value(QStringLiteral("value")), 20000);
    d.key = text(map.value(QStringLiteral("key")));
    d.modifyOptions = flag(map.value(QStringLiteral("modifyOptions")));
    d.index = checked::intOr(map.value(QStringLiteral("index")), 0);
    return d;
}

QVariantMap PersonalFileMessage_Model::itemToMap(const ItemData &item)
{
    // Writes back every key itemFromMap reads, under the same names, so an item read from a map
    // and written out again keeps its fields, apart from any text itemFromMap cut.
    return {{QStringLiteral("groupId"), item.groupId},
            {QStringLiteral("fieldCode"), item.fieldCode},
            {QStringLiteral("fieldName"), item.fieldName},
            {QStringLiteral("required"), item.required},
            {QStringLiteral("fieldType"), item.fieldType},
            {QStringLiteral("optionText"), item.optionText},
            {QStringLiteral("systemFlag"), item.systemFlag},
            {QStringLiteral("value"), item.value},
            {QStringLiteral("key"), item.key},
            {QStringLiteral("modifyOptions"), item.modifyOptions},
            {QStringLiteral("index"), item.index}};
}

QList<PersonalFileMessage_Model::GroupData> PersonalFileMessage_Model::parseGroups(const QJsonValue &value)
{
    QList<GroupData> groups;
    // A reply that is not an array yields an empty list; non-object group entries are skipped.
    if (!value.isArray())
        return groups;
    for (const QJsonValue &g : value.toArray()) {
        if (!g.isObject())
            continue;
        const QJsonObject o = g.toObject();
        GroupData group;
        // Name and id are capped at 200 characters; a missing sectionList reads as an empty array,
        // which gives a group with no items.
        group.name = text(o.value(QStringLiteral("name")).toVariant(), 200);
        group.groupId = text(o.value(QStringLiteral("groupId")).toVariant(), 200);
        const QJsonArray sections = o.value(QStringLiteral("sectionList")).toArray();
        for (const QJsonValue &s : sections) {
            // One array section is enough to mark the group as a combination; object sections
            // still go to items, so a group can hold both items and records.
            if (s.isArray()) {
                group.combination = true;
                group.records.append(fieldsOf(s.toArray()));
            } else if (s.isObject()) {
                group.items.append(itemFromMap(s.toObject().toVariantMap()));
            }
        }
        groups.append(group);
    }
    return groups;
}

QString PersonalFileMessage_Model::ownerKey(ArchiveKind kind)
{
    // Any kind other than DeptArchive gives "userid".
    return kind == DeptArchive ? QStringLiteral("deptid") : QStringLiteral("userid");
}

QString PersonalFileMessage_Model::saveUrl(ArchiveKind kind, const QString &groupId)
{
    // Staff groups sys01 to sys08 each map to an endpoint, with sys03, sys06 and sys07 sharing the
    // roster one; any other id returns empty, meaning the group has no save endpoint.
    if (kind == StaffArchive) {
        if (groupId == QLatin1String("sys01"))
            return Base_URL::p_archives_updateJobInfoV2();
        if (groupId == QLatin1String("sys02"))
            return Base_URL::p_archives_updatePersonalInfo();
        if (groupId == QLatin1String("sys03") || groupId == QLatin1String("sys06") || groupId == QLatin1String("sys07"))
            return Base_URL::p_empProfile_updateRosterInfo();
        if (groupId == QLatin1String("sys04"))
            return Base_URL::p_archives_updateBankInfo();
        if (groupId == QLatin1String("sys05"))
            return Base_URL::p_archives_updateContractInfo();
        if (groupId == QLatin1String("sys08"))
            return Base_URL::p_archives_updateMaterialInfo();
        return QString();
    }
    // Department groups sys01 to sys06 each map to an endpoint, with sys03 and sys06 sharing the
    // roster one; sys07 and unknown ids return empty.
    if (groupId == QLatin1String("sys01"))
        return Base_URL::omp_archives_updateStoreInfo();
    if (groupId == QLatin1String("sys02"))
        return Base_URL::omp_archives_updateFinanceInfo();
    if (groupId == QLatin1String("sys03") || groupId == QLatin1String("sys06"))
        return Base_URL::omp_archives_updateRosterInfo();
    if (groupId == QLatin1String("sys04"))
        return Base_URL::omp_archives_updateMaterialInfo();
    if (groupId == QLatin1String("sys05"))
        return Base_URL::omp_archives_updateJiamengInfo();
    return QString();
}

QStringList PersonalFileMessage_Model::splitPictures(const QString &value)
{
    static const QRegularExpression separators(QStringLiteral("<qzt>|,"));
    QStringList out;
    // Either separator splits the text; parts are trimmed and blank ones dropped, e.g. "a.png<qzt>
    // b.png,,c.png" gives a.png, b.png and c.png.
    for (const QString &part : value.split(separators, Qt::SkipEmptyParts)) {
        const QString p = part.trimmed();
        if (!p.isEmpty())
            out << p;
    }
    return out;
}

QString PersonalFileMessage_Model::caption(const QString &fieldName, int required, const QString &suffix)
{
    // Only the rich-text branch uses the escaped name; e.g. a required "A<B" becomes A&lt;B
    // followed by a red star.
    const QString name = (fieldName + suffix).toHtmlEscaped();
    if (required == 1)
        return QStringLiteral("<html><head/><body><p>%1<span style=\" color:#ff0000;\">*</span></p></body></html>")
            .arg(name);
    // Plain text: a name with "<" must not turn the label into rich text.
    return fieldName + suffix + QLatin1Char(' ');
}

QString PersonalFileMessage_Model::displayText(const ItemData &item)
{
    // Non-select fields show their stored value unchanged.
    if (item.fieldType != QLatin1String("DDSelectField"))
        return item.value;
    // The first option whose value equals the stored one supplies the caption.
    for (const QVariantMap &o : options(item.optionText)) {
        if (o.value(QStringLiteral("value")).toString() == item.value)
            return o.value(QStringLiteral("label")).toString();
    }
    return QString();
}

QString PersonalFileMessage_Model::alertText(const QString &plain)
{
    // Text that Qt would not guess as rich is returned as is; otherwise it is escaped and wrapped
    // in <html>, so the label renders it as rich text whose visible characters match the input,
    // e.g. "<b>x" becomes <html>&lt;b&gt;x</html>.
    if (!Qt::mightBeRichText(plain))
        return plain;
    return QStringLiteral("<html>%1</html>").arg(plain.toHtmlEscaped());
}

QList<QVariantMap> PersonalFileMessage_Model::options(const QString &optionText)
{
    QList<QVariantMap> out;
    // Each entry keeps only label and value, each passed through text() with a 200-character cap;
    // other keys are dropped.
    for (const QVariantMap &m : NetRequestObjecet::jsonToMapList(optionText)) {
        out.append({{QStringLiteral("label"), text(m.value(QStringLiteral("label")), 200)},
                    {QStringLiteral("value"), text(m.value(QStringLiteral("value")), 200)}});
    }
    return out;
}
