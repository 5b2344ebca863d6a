/*
 * Keeps the "community" table of the company database. ensureTable creates it from cacheschema's
 * community columns, storeCommunities replaces rows from JSON objects, and deleteCommunities
 * removes rows by id; count and search read the table back. search builds its where clause as a
 * list of conditions with a parallel list of values, so every "?" gets its value by position.
 * Reads answer zero or an empty list when the object is not alive or the table is missing. Writes
 * answer false in those cases, but an empty input returns true before the database is touched.
 */
#include "CommunityMessage_DataSqlTable.h"

#include "CacheSchema.h"
#include "HouseMessage_DataSqlTable.h"

#include <QJsonObject>
#include <QSqlQuery>
#include <QSqlRecord>

CommunityMessage_DataSqlTable::CommunityMessage_DataSqlTable(QObject *parent, bool jointSale)
    : BaseSqlObject(parent, jointSale)
{
}

// Creates the table only when it is missing; an existing table is left as it is and gains no
// columns.
bool CommunityMessage_DataSqlTable::ensureTable()
{
    QSqlDatabase db = database(CompanyDB);
    if (!db.isOpen())
        return false;
    if (isHaveTable(QStringLiteral("community"), CompanyDB))
        return true;
    return createTable(
        QStringLiteral("create table %1(%2)")
            .arg(QStringLiteral("community"), cacheschema::columnDefinition(cacheschema::communityColumns())),
        CompanyDB);
}

bool CommunityMessage_DataSqlTable::storeCommunities(const QJsonArray &list)
{
    if (list.isEmpty())
        return true;
    if (!alive() || !ensureTable())
        return false;
    // Values are bound by position in communityColumns order, which matches the table's column
    // order when ensureTable created it.
    const QList<cacheschema::Column> &cols = cacheschema::communityColumns();
    QStringList marks;
    for (int i = 0; i < cols.size(); ++i)
        marks << QStringLiteral("?");
    QSqlQuery q(database(CompanyDB));
    // One statement is prepared and then executed once per record, with its bindings overwritten
    // each time.
    if (!q.prepare(QStringLiteral("replace into %1 values(%2)")
                       .arg(QStringLiteral("community"), marks.join(QLatin1Char(',')))))
        return false;
    for (const QJsonValue &v : list) {
        const QJsonObject o = v.toObject();
        qint64 id = 0;
        if (!cacheschema::toInt(o.value(QStringLiteral("id")).toVariant(), &id))
            continue; // a record without an id cannot be kept apart
        for (int i = 0; i < cols.size(); ++i) {
            const cacheschema::Column &c = cols.at(i);
            const QJsonValue f = o.value(c.key);
            QVariant bound;
            // An int column whose value cacheschema::toInt rejects stores empty text rather than
            // 0. For example, "abc" stores "".
            if (c.type == QLatin1String("int")) {
                qint64 n = 0;
                bound = cacheschema::toInt(f.toVariant(), &n) ? QVariant(n) : QVariant(QString());
            } else {
                QString t = cacheschema::jsonText(f);
                // Both time members are normalized so they compare as text in one form.
                if (c.key == QLatin1String("createtime") || c.key == QLatin1String("lasttime"))
                    t = cacheschema::normalizeTime(t);
                bound = t;
            }
            q.bindValue(i, bound);
        }
        // The first failed record stops the loop and returns false; records already executed stay
        // written unless the caller's transaction is rolled back.
        if (!q.exec())
            return false;
    }
    return true;
}

bool CommunityMessage_DataSqlTable::deleteCommunities(const QList<qint64> &ids)
{
    if (ids.isEmpty())
        return true;
    if (!alive() || !ensureTable())
        return false;
    // One "?" per id; for three ids the statement reads "delete from community where id
    // in(?,?,?)".
    QStringList marks;
    for (int i = 0; i < ids.size(); ++i)
        marks << QStringLiteral("?");
    QSqlQuery q(database(CompanyDB));
    q.prepare(QStringLiteral("delete from %1 where id in(%2)")
                  .arg(QStringLiteral("community"), marks.join(QLatin1Char(','))));
    for (qint64 id : ids)
        q.addBindValue(id);
    return q.exec();
}

int CommunityMessage_DataSqlTable::count()
{
    if (!alive() || !isHaveTable(QStringLiteral("community"), CompanyDB))
        return 0;
    QSqlQuery q(database(CompanyDB));
    // A failed query also gives 0, the same as an empty table.
    return q.exec(QStringLiteral("select count(*) from community")) && q.next() ? q.value(0).toInt() : 0;
}

QList<QVariantMap> CommunityMessage_DataSqlTable::search(const Search &s)
{
    QList<QVariantMap> out;
    if (!alive() || !isHaveTable(QStringLiteral("community"), CompanyDB))
        return out;
    QStringList cols;
    // Requested names go into the SQL text, so only known community columns pass; when none pass,
    // every column is selected.
    for (const QString &c : s.columns) {
        if (cacheschema::communityColumnNames().contains(c))
            cols << c;
    }
    QStringList conds;
    QVariantList values;
    auto add = [&](const QString &cond, const QVariantList &v) {
        conds << cond;
        values << v;
    };
    if (!s.cityId.isEmpty())
        add(QStringLiteral("(cityid = ?)"), {s.cityId});
    // A companyid of 0 marks a shared community that every company sees.
    if (!s.companyId.isEmpty())
        add(QStringLiteral("(companyid = ? or companyid = 0)"), {s.companyId});
    if (s.ownOnly) {
        // Communities of the user's own houses.
        HouseMessage_DataSqlTable houses(nullptr, isJointSale());
        houses.ensureTable();
        add(QStringLiteral("id in(select mycommunityid from house where userphone = ?)"), {s.userPhone});
    }
    const QString esc = QStringLiteral(" escape '\\'");
    if (!s.text.isEmpty()) {
        // The typed text is escaped and wrapped, so "a%" becomes the pattern "%a\%%", which
        // matches names that contain "a%" literally.
        const QString like = QLatin1Char('%') + HouseMessage_DataSqlTable::likeText(s.text) + QLatin1Char('%');
        add(QStringLiteral("(name like ?%1 or othrename like ?%1 or pinyin like ?%1)").arg(esc), {like, like, like});
    }
    // Typed text is matched as text: "%" and "_" in it match only themselves.
    auto contains = [&](const QString &column, const QString &text) {
        add(QStringLiteral("%1 like ?%2").arg(column, esc),
            {QString(QLatin1Char('%') + HouseMessage_DataSqlTable::likeText(text) + QLatin1Char('%'))});
    };
    if (!s.name.isEmpty())
        contains(QStringLiteral("name"), s.name);
    if (!s.otherName.isEmpty())
        contains(QStringLiteral("othrename"), s.otherName);
    if (!s.address.isEmpty())
        contains(QStringLiteral("address"), s.address);
    if (!s.pinyin.isEmpty())
        contains(QStringLiteral("pinyin"), s.pinyin);
    if (!s.districtName.isEmpty())
        add(QStringLiteral("districtname = ?"), {s.districtName});
    if (!s.areaName.isEmpty())
        add(QStringLiteral("areaname = ?"), {s.areaName});
    bool okNum = true;
    // A bound that does not parse as a number ends the search with no rows instead of being
    // ignored.
    if (!s.priceMin.isEmpty()) {
        const double d = s.priceMin.toDouble(&okNum);
        if (!okNum)
            return out;
        // The column is text: compare as numbers, or 10000 sorts below 9000.
        add(QStringLiteral("cast(price as real) >= ?"), {d});
    }
    if (!s.priceMax.isEmpty()) {
        const double d = s.priceMax.toDouble(&okNum);
        if (!okNum)
            return out;
        add(QStringLiteral("cast(price as real) <= ?"), {d});
    }
    if (!s.primarySchool.isEmpty())
        add(QStringLiteral("primaryschool = ?"), {s.primarySchool});
    if (!s.middleSchool.isEmpty())
        add(QStringLiteral("middleschool = ?"), {s.middleSchool});
    // The default of -1 turns this filter off; an id of 0 is still a real filter.
    if (s.id >= 0)
        add(QStringLiteral("id = ?"), {s.id});
    if (!s.ids.isEmpty()) {
        QStringList marks;
        QVariantList v;
        for (qint64 id : s.ids) {
            marks << QStringLiteral("?");
            v << id;
        }
        add(QStringLiteral("id in(%1)").arg(marks.join(QLatin1Char(','))), v);
    }
    // All conditions must hold, because they are joined with "and".
    const QString where = conds.isEmpty() ? QString() : QStringLiteral(" where ") + conds.join(QStringLiteral(" and "));
    const QString colText = cols.isEmpty() ? QStringLiteral("*") : cols.join(QLatin1Char(','));
    QString sql;
    // The limit is clamped to 0..100000 and a negative offset becomes 0. For example, limit 20
    // with offset 40 returns rows 41 to 60 in descending id order.
    if (s.limit >= 0)
        sql = QStringLiteral("select %1 from %2%3 order by id desc limit %4 offset %5")
                  .arg(colText, QStringLiteral("community"), where)
                  .arg(qBound(0, s.limit, 100000))
                  .arg(qMax(0, s.offset));
    else
        sql = QStringLiteral("select %1 from %2%3 order by id desc").arg(colText, QStringLiteral("community"), where);
    QSqlQuery q(database(CompanyDB));
    if (!q.prepare(sql))
        return out;
    // Values are bound in the order add() collected them, which is the order of the "?" marks in
    // the where clause.
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (!q.exec())
        return out;
    // Each row becomes a map keyed by the returned field names.
    while (q.next()) {
        const QSqlRecord r = q.record();
        QVariantMap m;
        for (int i = 0; i < r.count(); ++i)
            m.insert(r.fieldName(i), q.value(i));
        out << m;
    }
    return out;
}
