/*
 * Reads and writes the single-row "cityHouseSet" table of the user database through the singlerow
 * helpers. getValue returns one column of getData() as text. setValue creates the table on its
 * first write and then stores one column.
 */
#include "CityHouseSet_DataSqlTable.h"

#include "CacheSchema.h"
#include "SingleRowTable.h"

CityHouseSet_DataSqlTable::CityHouseSet_DataSqlTable(QObject *parent, bool jointSale) : BaseSqlObject(parent, jointSale)
{
}

QVariantMap CityHouseSet_DataSqlTable::getData()
{
    if (!alive())
        return {};
    return singlerow::read(database(UserDB), tableName(QStringLiteral("cityHouseSet"), UserDB));
}

QString CityHouseSet_DataSqlTable::getValue(const QString &column)
{
    return getData().value(column).toString();
}

bool CityHouseSet_DataSqlTable::setValue(const QString &column, const QString &text)
{
    if (!alive())
        return false;
    QSqlDatabase db = database(UserDB);
    if (!db.isOpen())
        return false;
    const QString t = tableName(QStringLiteral("cityHouseSet"), UserDB);
    // Only a write creates the table; getData and getValue never do.
    if (!isHaveTable(QStringLiteral("cityHouseSet"), UserDB))
        createTable(QStringLiteral("create table %1(id int unique,showsort varchar,searchsort varchar)").arg(t),
                    UserDB);
    return singlerow::write(db, t, cacheschema::cityHouseSetColumns(), column, text);
}
