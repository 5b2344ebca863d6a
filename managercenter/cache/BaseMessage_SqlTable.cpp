/*
 * Keeps cached settings in a one-row table of the user database, one column per setting kind.
 * Reads go straight through singlerow::read. A write first makes sure the table exists and then
 * hands the column to singlerow::write. jobList and jobNames parse the JSON kept in the job
 * column.
 */
#include "BaseMessage_SqlTable.h"

#include "CacheSchema.h"
#include "SingleRowTable.h"

#include <QJsonArray>
#include <QJsonObject>

BaseMessage_SqlTable::BaseMessage_SqlTable(QObject *parent, bool jointSale) : BaseSqlObject(parent, jointSale) {}

const QStringList &BaseMessage_SqlTable::columns()
{
    return cacheschema::baseMessageColumns();
}

void BaseMessage_SqlTable::ensureTable()
{
    if (isHaveTable(QStringLiteral("basemessage"), UserDB))
        return;
    QStringList defs;
    // id becomes an integer unique column and cloudrefreshtime an integer; every other column is
    // varchar text.
    for (const QString &c : columns()) {
        if (c == QLatin1String("id"))
            defs << QStringLiteral("id int unique");
        else if (c == QLatin1String("cloudrefreshtime"))
            defs << QStringLiteral("cloudrefreshtime int");
        else
            defs << c + QStringLiteral(" varchar");
    }
    createTable(QStringLiteral("create table %1(%2)")
                    .arg(tableName(QStringLiteral("basemessage"), UserDB), defs.join(QLatin1Char(','))),
                UserDB);
}

QVariantMap BaseMessage_SqlTable::getData()
{
    if (!alive())
        return {};
    return singlerow::read(database(UserDB), tableName(QStringLiteral("basemessage"), UserDB));
}

QString BaseMessage_SqlTable::getValue(const QString &column)
{
    // An unknown column gives an empty string without touching the database.
    if (!columns().contains(column))
        return QString();
    return getData().value(column).toString();
}

bool BaseMessage_SqlTable::setValue(const QString &column, const QString &jsonText)
{
    if (!alive())
        return false;
    QSqlDatabase db = database(UserDB);
    // The open check comes before ensureTable, so a closed database gets no table created.
    if (!db.isOpen())
        return false;
    ensureTable();
    return singlerow::write(db, tableName(QStringLiteral("basemessage"), UserDB), columns(), column, jsonText);
}

QList<QVariantMap> BaseMessage_SqlTable::jobList()
{
    QList<QVariantMap> out;
    const QJsonValue v = cacheschema::parseJson(getValue(QStringLiteral("job")));
    QJsonArray arr = v.toArray();
    // Some replies wrap the list: {"list": [...]}.
    if (v.isObject())
        arr = v.toObject().value(QStringLiteral("list")).toArray();
    // Entries that are not objects are skipped: an array holding one object and one number gives a
    // single map.
    for (const QJsonValue &e : arr) {
        if (e.isObject())
            out << e.toObject().toVariantMap();
    }
    return out;
}

QStringList BaseMessage_SqlTable::jobNames()
{
    QStringList out;
    for (const QVariantMap &m : jobList())
        out << m.value(QStringLiteral("name")).toString();
    return out;
}
