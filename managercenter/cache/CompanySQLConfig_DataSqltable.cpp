/*
 * Reads and writes row 1 of the "company_config" table in the company database. ensureRow creates
 * the table if needed and, when row 1 is absent, inserts it with initial stamps, the company id
 * chosen by jointSale, an empty version, the house and community column lists as JSON text, and
 * building 0. setData and setValue call ensureRow first, so their writes always find the row.
 * getData fills a missing or empty stamp with initialStamp(), even when the database is closed.
 */
#include "CompanySQLConfig_DataSqltable.h"

#include "CacheSchema.h"
#include "DataCenter.h"

#include <QSqlQuery>
#include <QSqlRecord>

CompanySQLConfig_DataSqltable::CompanySQLConfig_DataSqltable(QObject *parent, bool jointSale)
    : BaseSqlObject(parent, jointSale)
{
}

QJsonArray CompanySQLConfig_DataSqltable::houseColumnList()
{
    return cacheschema::columnsJson(cacheschema::houseColumns());
}

QJsonArray CompanySQLConfig_DataSqltable::communityColumnList()
{
    return cacheschema::columnsJson(cacheschema::communityColumns());
}

bool CompanySQLConfig_DataSqltable::ensureRow()
{
    QSqlDatabase db = database(CompanyDB);
    if (!db.isOpen())
        return false;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("create table if not exists company_config(id int unique,lastupdatatime varchar,"
                               "community_lastupdatatime varchar,companyid int,version varchar,house_add_key varchar,"
                               "community_add_key varchar,building int)")))
        return false;
    // Only the row with id 1 is ever used.
    if (!q.exec(QStringLiteral("select count(*) from company_config where id=1")) || !q.next())
        return false;
    if (q.value(0).toInt() > 0)
        return true;
    QSqlQuery ins(db);
    // The bound values follow the column order of the create statement above.
    ins.prepare(QStringLiteral("replace into company_config values(?,?,?,?,?,?,?,?)"));
    ins.addBindValue(1);
    ins.addBindValue(initialStamp());
    ins.addBindValue(initialStamp());
    // A joint-sale object stores DataCenter::JointSaleCompanyId; any other object stores
    // DataCenter::CompanyID.
    ins.addBindValue(isJointSale() ? DataCenter::JointSaleCompanyId : DataCenter::CompanyID);
    ins.addBindValue(QString());
    ins.addBindValue(cacheschema::jsonText(houseColumnList()));
    ins.addBindValue(cacheschema::jsonText(communityColumnList()));
    ins.addBindValue(0);
    return ins.exec();
}

QVariantMap CompanySQLConfig_DataSqltable::getData()
{
    QVariantMap out;
    if (!alive())
        return out;
    QSqlDatabase db = database(CompanyDB);
    if (db.isOpen()) {
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("select * from company_config where id=1")) && q.next()) {
            const QSqlRecord r = q.record();
            for (int i = 0; i < r.count(); ++i)
                out.insert(r.fieldName(i), q.value(i));
        }
    }
    // The stamp defaults apply even when no row could be read, so callers always get both stamps.
    for (const char *key : {"lastupdatatime", "community_lastupdatatime"}) {
        const QString k = QString::fromLatin1(key);
        if (out.value(k).toString().isEmpty())
            out.insert(k, initialStamp());
    }
    return out;
}

bool CompanySQLConfig_DataSqltable::setData(const QVariantMap &row)
{
    if (!alive())
        return false;
    QSqlDatabase db = database(CompanyDB);
    if (!db.isOpen() || !ensureRow())
        return false;
    QSqlQuery q(db);
    // After id, values are bound in companyConfigColumns order, which must match the table's
    // column order. A key missing from row binds empty text, so {"version": "x"} clears both
    // stamps, and getData then reports them as initialStamp().
    q.prepare(QStringLiteral("replace into company_config values(?,?,?,?,?,?,?,?)"));
    q.addBindValue(1);
    for (const QString &c : cacheschema::companyConfigColumns()) {
        if (c != QLatin1String("id"))
            q.addBindValue(row.value(c, QString()));
    }
    return q.exec();
}

bool CompanySQLConfig_DataSqltable::setValue(const QString &column, const QVariant &value)
{
    // The column name goes into the SQL text, so only known columns are accepted; id is refused so
    // that the row stays id 1.
    if (!alive() || column == QLatin1String("id") || !cacheschema::companyConfigColumns().contains(column))
        return false;
    QSqlDatabase db = database(CompanyDB);
    if (!db.isOpen() || !ensureRow())
        return false;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("update company_config set %1=? where id=1").arg(column));
    q.addBindValue(value);
    return q.exec();
}

bool CompanySQLConfig_DataSqltable::setHouseStamp(const QString &stamp)
{
    return setValue(QStringLiteral("lastupdatatime"), stamp);
}

bool CompanySQLConfig_DataSqltable::setCommunityStamp(const QString &stamp)
{
    return setValue(QStringLiteral("community_lastupdatatime"), stamp);
}
