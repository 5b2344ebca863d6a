/*
 * Reads and writes the one row with id 1 of a single-row table, inserting that row with empty
 * values on the first write.
 */
#include "SingleRowTable.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace singlerow {

QVariantMap read(QSqlDatabase db, const QString &table)
{
    QVariantMap out;
    if (!db.isOpen())
        return out;
    QSqlQuery q(db);
    // A closed connection, a failed query or no row yields an empty map.
    if (!q.exec(QStringLiteral("select * from %1 where id=1").arg(table)) || !q.next())
        return out;
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i)
        out.insert(r.fieldName(i), q.value(i));
    return out;
}

bool write(QSqlDatabase db, const QString &table, const QStringList &columns, const QString &column,
           const QVariant &value)
{
    // Only names from columns, never id, reach the SQL text; the table name is pasted as given.
    if (!db.isOpen() || column == QLatin1String("id") || !columns.contains(column))
        return false;
    QSqlQuery count(db);
    if (!count.exec(QStringLiteral("select count(*) from %1 where id=1").arg(table)) || !count.next())
        return false;
    if (count.value(0).toInt() == 0) {
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        QSqlQuery ins(db);
        // One placeholder per entry of columns, so the list must match the table's columns in
        // count and order; id binds 1, every other column an empty string.
        ins.prepare(QStringLiteral("insert into %1 values(%2)").arg(table, marks.join(QLatin1Char(','))));
        for (const QString &c : columns)
            ins.addBindValue(c == QLatin1String("id") ? QVariant(1) : QVariant(QString()));
        if (!ins.exec())
            return false;
    }
    QSqlQuery up(db);
    up.prepare(QStringLiteral("update %1 set %2=? where id=1").arg(table, column));
    up.addBindValue(value);
    return up.exec();
}

} // namespace singlerow
