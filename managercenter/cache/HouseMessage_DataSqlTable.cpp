#include "HouseMessage_DataSqlTable.h"

#include <QDate>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QVector>

#include <QCborMap>
#include <QCborValue>

#include <string>
#include <vector>

#include <sqlite3.h>
#include <QJsonDocument>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>

namespace {

const QString kTable = QStringLiteral("house");
const QString kEscape = QStringLiteral(" escape '\\'");

template<typename T>
T fromVariant(const QVariant &v);
template<>
int fromVariant<int>(const QVariant &v)
{
    return v.toInt();
}
template<>
double fromVariant<double>(const QVariant &v)
{
    return v.toDouble();
}
template<>
QString fromVariant<QString>(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

QString text(const QVariant &v)
{
    if (v.type() == QVariant::Double) {
        const double d = v.toDouble();
        if (d == double(qint64(d)))
            return QString::number(qint64(d));
    }
    return v.toString().trimmed();
}

bool hasContent(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return false;
    switch (int(v.type())) {
    case QVariant::List:
        return !v.toList().isEmpty();
    case QVariant::Map:
        return !v.toMap().isEmpty();
    case QVariant::String:
        return !v.toString().trimmed().isEmpty();
    default:
        return true;
    }
}

bool truthy(const QVariant &v)
{
    if (v.type() == QVariant::Bool)
        return v.toBool();
    const QString t = text(v).toLower();
    return !(t.isEmpty() || t == QLatin1String("0") || t == QLatin1String("false"));
}

QVariantList listOf(const QVariant &v)
{
    if (v.type() == QVariant::List)
        return v.toList();
    if (v.type() == QVariant::StringList) {
        QVariantList out;
        for (const QString &s : v.toStringList())
            out << s;
        return out;
    }
    QVariantList out;
    for (const QString &s : text(v).split(QLatin1Char(','), Qt::SkipEmptyParts))
        out << s.trimmed();
    return out;
}

QString marks(int n)
{
    QStringList m;
    for (int i = 0; i < n; ++i)
        m << QStringLiteral("?");
    return m.join(QLatin1Char(','));
}

QString likeAny(const QString &t)
{
    return QLatin1Char('%') + HouseMessage_DataSqlTable::likeText(t) + QLatin1Char('%');
}

const QStringList &roleColumns()
{
    static const QStringList cols = {QStringLiteral("lururen"),  QStringLiteral("weihuren"),
                                     QStringLiteral("weituoren"), QStringLiteral("shikanren"),
                                     QStringLiteral("yaoshiren"), QStringLiteral("dujiaren"),
                                     QStringLiteral("chengjiaoren")};
    return cols;
}

} // namespace

void registerHouseMessageTypes()
{
    static const bool done = [] {
        qRegisterMetaType<HouseMessage_DataSqlTable::HouseMessageData>("HouseMessage_DataSqlTable::HouseMessageData");
        qRegisterMetaType<QList<HouseMessage_DataSqlTable::HouseMessageData>>(
            "QList<HouseMessage_DataSqlTable::HouseMessageData>");
        return true;
    }();
    Q_UNUSED(done)
}

QString HouseMessage_DataSqlTable::Where::text() const
{
    return conditions.isEmpty() ? QString() : QStringLiteral("where ") + conditions.join(QStringLiteral(" and "));
}

HouseMessage_DataSqlTable::HouseMessage_DataSqlTable(QObject *parent, bool jointSale) : BaseSqlObject(parent, jointSale)
{
    registerHouseMessageTypes();
}

bool HouseMessage_DataSqlTable::ensureTable()
{
    QSqlDatabase db = database(CompanyDB);
    if (!db.isOpen())
        return false;
    // Checked once per open connection; every sync page would ask again.
    static QMutex checkedMutex;
    static QSet<QString> checked;
    const QString checkKey = db.connectionName() + QLatin1Char('|') + db.databaseName();
    {
        QMutexLocker lock(&checkedMutex);
        if (checked.contains(checkKey) && isHaveTable(kTable, CompanyDB))
            return true;
    }
    if (!isHaveTable(kTable, CompanyDB)) {
        if (!createTable(QStringLiteral("create table %1(%2)")
                             .arg(kTable, cacheschema::columnDefinition(cacheschema::houseColumns())),
                         CompanyDB))
            return false;
    } else {
        // An older table gets the columns it lacks.
        QStringList have;
        for (const QVariantMap &c : getTableColumns(CompanyDB, kTable))
            have << c.value(QStringLiteral("name")).toString();
        QList<QVariantMap> missing;
        for (const cacheschema::Column &c : cacheschema::houseColumns()) {
            if (!have.contains(c.key))
                missing << QVariantMap{{QStringLiteral("key"), c.key}, {QStringLiteral("type"), c.type}};
        }
        if (!missing.isEmpty())
            addNewTableColumn(CompanyDB, kTable, missing);
    }
    // The house book lists pinned houses first, newest first.
    QSqlQuery q(db);
    q.exec(QStringLiteral("create index if not exists house_top_createtime on house(istop, createtime)"));
    QMutexLocker lock(&checkedMutex);
    checked.insert(checkKey);
    return true;
}

bool HouseMessage_DataSqlTable::prepareStore(QSqlQuery &q)
{
    QStringList cols, names;
    for (const cacheschema::Column &c : cacheschema::houseColumns()) {
        cols << c.key;
        names << QLatin1Char(':') + c.key;
    }
    return q.prepare(QStringLiteral("replace into %1 %2")
                         .arg(kTable, QStringLiteral("(%1) values(%2)")
                                          .arg(cols.join(QLatin1Char(',')), names.join(QLatin1Char(',')))));
}

namespace {
enum ColumnKind { IntColumn, FloatColumn, TimeColumn, TextColumn };

struct StoreLayout
{
    QHash<QString, int> index;
    QVector<ColumnKind> kinds;
    QVector<bool> isId;
    QVector<QVariant> empty;
};

const StoreLayout &storeLayout()
{
    static const StoreLayout layout = [] {
        StoreLayout l;
        const QList<cacheschema::Column> &cols = cacheschema::houseColumns();
        for (int i = 0; i < cols.size(); ++i) {
            const cacheschema::Column &c = cols.at(i);
            l.index.insert(c.key, i);
            l.isId << (c.key == QLatin1String("id"));
            if (c.type == QLatin1String("int"))
                l.kinds << IntColumn;
            else if (c.type == QLatin1String("float"))
                l.kinds << FloatColumn;
            else if (c.key == QLatin1String("createtime") || c.key == QLatin1String("lasttime")
                     || c.key == QLatin1String("followtime"))
                l.kinds << TimeColumn;
            else
                l.kinds << TextColumn;
            l.empty << QVariant(QString(QLatin1String("")));
        }
        return l;
    }();
    return layout;
}
} // namespace

bool HouseMessage_DataSqlTable::bindHouse(QSqlQuery &q, const QJsonObject &house)
{
    const StoreLayout &layout = storeLayout();
    qint64 id = 0;
    if (!cacheschema::toInt(house.value(QStringLiteral("id")).toVariant(), &id))
        return false;
    // Members missing from the record bind as empty.
    QVector<QVariant> row = layout.empty;
    for (auto it = house.constBegin(); it != house.constEnd(); ++it) {
        const auto col = layout.index.constFind(it.key());
        if (col == layout.index.constEnd())
            continue;
        const int i = col.value();
        const QJsonValue v = it.value();
        if (v.isUndefined() || v.isNull())
            continue;
        switch (layout.kinds.at(i)) {
        case IntColumn:
            if (v.isDouble()) {
                row[i] = qint64(v.toDouble());
            } else {
                qint64 n = 0;
                if (cacheschema::toInt(v.toVariant(), &n))
                    row[i] = n;
            }
            break;
        case FloatColumn:
            if (v.isDouble()) {
                row[i] = v.toDouble();
            } else {
                bool ok = false;
                const double d = v.toString().toDouble(&ok);
                if (ok)
                    row[i] = d;
            }
            break;
        case TimeColumn:
            row[i] = v.isString() ? cacheschema::normalizeTime(v.toString()) : cacheschema::jsonText(v);
            break;
        case TextColumn:
            row[i] = v.isString() ? v.toString() : cacheschema::jsonText(v);
            break;
        }
    }
    for (int i = 0; i < row.size(); ++i)
        q.bindValue(i, row.at(i));
    return true;
}

namespace {

// UTF-16 to UTF-8 into a buffer kept between records; a lone surrogate
// becomes "?" as QString::toUtf8() writes it.
void appendUtf8(const QChar *p, int n, std::string &out)
{
    out.resize(size_t(n) * 3);
    char *d = &out[0];
    for (int i = 0; i < n; ++i) {
        const uint c = p[i].unicode();
        if (c < 0x80) {
            *d++ = char(c);
        } else if (c < 0x800) {
            *d++ = char(0xC0 | (c >> 6));
            *d++ = char(0x80 | (c & 0x3F));
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && p[i + 1].isLowSurrogate()) {
            // Four bytes for the two units of a pair: within n * 3.
            const uint u = QChar::surrogateToUcs4(ushort(c), p[i + 1].unicode());
            ++i;
            *d++ = char(0xF0 | (u >> 18));
            *d++ = char(0x80 | ((u >> 12) & 0x3F));
            *d++ = char(0x80 | ((u >> 6) & 0x3F));
            *d++ = char(0x80 | (u & 0x3F));
        } else if (QChar::isSurrogate(c)) {
            *d++ = '?';
        } else {
            *d++ = char(0xE0 | (c >> 12));
            *d++ = char(0x80 | ((c >> 6) & 0x3F));
            *d++ = char(0x80 | (c & 0x3F));
        }
    }
    out.resize(size_t(d - out.data()));
}

// The store statement of one connection, prepared once and reused by every
// page. It hangs off the connection's driver and is owned by a query of
// that driver, so closing the connection finalizes it (an unfinalized
// statement would keep the file open).
class StoreStatement : public QObject
{
public:
    explicit StoreStatement(const QSqlDatabase &db) : QObject(db.driver()), m_query(db) {}

    static sqlite3_stmt *of(const QSqlDatabase &db, sqlite3 *connection)
    {
        QSqlDriver *driver = db.driver();
        StoreStatement *s = nullptr;
        for (QObject *child : driver->children()) {
            if ((s = dynamic_cast<StoreStatement *>(child)))
                break;
        }
        if (!s)
            s = new StoreStatement(db);
        sqlite3_stmt *st = s->handle();
        if (st && sqlite3_db_handle(st) == connection)
            return st;
        // First use, or the connection was closed and opened again.
        s->m_query = QSqlQuery(db);
        if (!s->m_query.prepare(sql()))
            return nullptr;
        st = s->handle();
        return st && sqlite3_db_handle(st) == connection ? st : nullptr;
    }

private:
    static const QString &sql()
    {
        static const QString text = [] {
            QStringList names, marks;
            for (const cacheschema::Column &c : cacheschema::houseColumns()) {
                names << c.key;
                marks << QStringLiteral("?");
            }
            return QStringLiteral("replace into %1 (%2) values(%3)")
                .arg(kTable, names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        }();
        return text;
    }

    sqlite3_stmt *handle() const
    {
        const QSqlResult *r = m_query.result();
        if (!r || m_query.driver() == nullptr)
            return nullptr;
        const QVariant h = r->handle();
        if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3_stmt*") != 0)
            return nullptr;
        return *static_cast<sqlite3_stmt *const *>(h.data());
    }

    QSqlQuery m_query;
};

// Where each member of a record goes. Records of one reply carry the same
// members, and an object keeps its members sorted, so the mapping found for
// one record holds for the next as long as its keys compare equal.
struct RecordShape
{
    QVector<QCborValue> keys;
    QVector<int> columns; // per member: column index, -1 when not stored
    QVector<int> absent;  // columns no member fills
    int idMember = -1;

    bool matches(const QCborMap &record) const
    {
        if (record.size() != keys.size())
            return false;
        int i = 0;
        for (auto it = record.constBegin(); it != record.constEnd(); ++it, ++i) {
            if (!(it.key() == keys.at(i)))
                return false;
        }
        return true;
    }

    void learn(const QCborMap &record, const StoreLayout &layout)
    {
        keys.clear();
        columns.clear();
        idMember = -1;
        QVector<bool> filled(layout.kinds.size(), false);
        for (auto it = record.constBegin(); it != record.constEnd(); ++it) {
            const QCborValue key = it.key();
            const int column = key.isString() ? layout.index.value(key.toString(), -1) : -1;
            if (column >= 0) {
                filled[column] = true;
                if (layout.isId.at(column))
                    idMember = keys.size();
            }
            keys << key;
            columns << column;
        }
        absent.clear();
        for (int i = 0; i < filled.size(); ++i) {
            if (!filled.at(i))
                absent << i;
        }
    }
};

// A whole number from a member as cacheschema::toInt() reads it.
bool wholeNumber(const QCborValue &v, qint64 *out)
{
    switch (v.type()) {
    case QCborValue::Integer:
        *out = v.toInteger();
        return true;
    case QCborValue::Double: {
        const double d = v.toDouble();
        *out = qint64(d);
        return d == double(qint64(d));
    }
    default:
        return cacheschema::toInt(v.toJsonValue().toVariant(), out);
    }
}

} // namespace

// The sync stores tens of thousands of records: bind them straight through
// SQLite on the same connection (and so inside the caller's transaction),
// with one statement per connection, UTF-8 written into buffers kept across
// records, and no QVariant or key string per member.
static int storeDirect(QSqlDatabase db, const QJsonArray &list)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return -1;
    sqlite3 *h = *static_cast<sqlite3 *const *>(handle.data());
    if (!h)
        return -1;
    sqlite3_stmt *st = StoreStatement::of(db, h);
    if (!st)
        return 0;
    const StoreLayout &layout = storeLayout();
    std::vector<std::string> text(static_cast<size_t>(layout.kinds.size()));
    RecordShape shape;
    bool ok = true;
    for (const QJsonValue &rv : list) {
        const QCborMap house = QCborMap::fromJsonObject(rv.toObject());
        if (!shape.matches(house))
            shape.learn(house, layout);
        // A record without an id cannot be kept apart; it is skipped.
        qint64 id = 0;
        if (shape.idMember < 0 || !wholeNumber((house.constBegin() + shape.idMember).value(), &id))
            continue;
        int m = 0;
        for (auto it = house.constBegin(); it != house.constEnd() && ok; ++it, ++m) {
            const int i = shape.columns.at(m);
            if (i < 0)
                continue;
            const QCborValue v = it.value();
            int rc = SQLITE_OK;
            bool bound = false;
            if (!v.isNull() && !v.isUndefined()) {
                switch (layout.kinds.at(i)) {
                case IntColumn: {
                    qint64 num = 0;
                    if (v.isDouble()) {
                        num = qint64(v.toDouble());
                        bound = true;
                    } else {
                        bound = wholeNumber(v, &num);
                    }
                    if (bound)
                        rc = sqlite3_bind_int64(st, i + 1, num);
                    break;
                }
                case FloatColumn: {
                    double d = 0;
                    if (v.isInteger()) {
                        d = double(v.toInteger());
                        bound = true;
                    } else if (v.isDouble()) {
                        d = v.toDouble();
                        bound = true;
                    } else if (v.isString()) {
                        d = v.toString().toDouble(&bound);
                    }
                    if (bound)
                        rc = sqlite3_bind_double(st, i + 1, d);
                    break;
                }
                case TimeColumn:
                case TextColumn: {
                    std::string &out = text[size_t(i)];
                    if (v.isString()) {
                        const QString s = v.toString();
                        char time[19];
                        if (layout.kinds.at(i) == TimeColumn && cacheschema::formatTime(s, time))
                            out.assign(time, sizeof time);
                        else
                            appendUtf8(s.constData(), s.size(), out);
                    } else if (v.isInteger()) {
                        out = std::to_string(v.toInteger());
                    } else {
                        const QString s = cacheschema::jsonText(v.toJsonValue());
                        appendUtf8(s.constData(), s.size(), out);
                    }
                    rc = sqlite3_bind_text(st, i + 1, out.data(), int(out.size()), SQLITE_STATIC);
                    bound = true;
                    break;
                }
                }
            }
            // A member of no usable value binds as empty, like a missing one.
            if (!bound)
                rc = sqlite3_bind_text(st, i + 1, "", 0, SQLITE_STATIC);
            ok = rc == SQLITE_OK;
        }
        for (int i : qAsConst(shape.absent)) {
            if (ok)
                ok = sqlite3_bind_text(st, i + 1, "", 0, SQLITE_STATIC) == SQLITE_OK;
        }
        if (!ok || sqlite3_step(st) != SQLITE_DONE)
            ok = false;
        sqlite3_reset(st);
        if (!ok)
            break;
    }
    // The buffers the values point into end here.
    sqlite3_clear_bindings(st);
    return ok ? 1 : 0;
}

bool HouseMessage_DataSqlTable::storeHouses(const QJsonArray &list)
{
    if (list.isEmpty())
        return true;
    if (!alive() || !ensureTable())
        return false;
    QSqlDatabase db = database(CompanyDB);
    const int direct = storeDirect(db, list);
    if (direct >= 0)
        return direct == 1;
    QSqlQuery q(db);
    if (!prepareStore(q))
        return false;
    for (const QJsonValue &v : list) {
        if (!bindHouse(q, v.toObject()))
            continue;
        if (!q.exec())
            return false;
    }
    return true;
}

bool HouseMessage_DataSqlTable::storeHouse(const QJsonObject &house)
{
    return storeHouses(QJsonArray{house});
}

bool HouseMessage_DataSqlTable::deleteHouse(qint64 id)
{
    return deleteHouses({id});
}

bool HouseMessage_DataSqlTable::deleteHouses(const QList<qint64> &ids)
{
    if (ids.isEmpty())
        return true;
    if (!alive() || !ensureTable())
        return false;
    QSqlQuery q(database(CompanyDB));
    if (ids.size() == 1)
        q.prepare(QStringLiteral("delete from %1 where id=?").arg(kTable));
    else
        q.prepare(QStringLiteral("delete from %1 where id in(%2)").arg(kTable, marks(ids.size())));
    for (int i = 0; i < ids.size(); ++i)
        q.bindValue(i, ids.at(i));
    return q.exec();
}

bool HouseMessage_DataSqlTable::updateHouse(qint64 id, const QVariantMap &values)
{
    if (!alive() || values.isEmpty())
        return false;
    const QStringList known = cacheschema::houseColumnNames();
    QStringList parts;
    QVariantList bound;
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (!known.contains(it.key()) || it.key() == QLatin1String("id"))
            return false;
        parts << QStringLiteral("%1=?").arg(it.key());
        bound << it.value();
    }
    if (!ensureTable())
        return false;
    QSqlQuery q(database(CompanyDB));
    q.prepare(QStringLiteral("update %1 set %2 where id=?").arg(kTable, parts.join(QLatin1Char(','))));
    for (int i = 0; i < bound.size(); ++i)
        q.bindValue(i, bound.at(i));
    q.bindValue(bound.size(), id);
    return q.exec() && q.numRowsAffected() > 0;
}

HouseMessage_DataSqlTable::HouseMessageData HouseMessage_DataSqlTable::fromRecord(const QVariantMap &row)
{
    HouseMessageData d;
#define KV_HOUSE_FROM(ctype, name, sqltype) d.name = fromVariant<ctype>(row.value(QStringLiteral(#name)));
    KV_HOUSE_COLUMNS(KV_HOUSE_FROM)
#undef KV_HOUSE_FROM
    return d;
}

QVariantMap HouseMessage_DataSqlTable::toMap(const HouseMessageData &d)
{
    QVariantMap m;
#define KV_HOUSE_TO(ctype, name, sqltype) m.insert(QStringLiteral(#name), QVariant::fromValue(d.name));
    KV_HOUSE_COLUMNS(KV_HOUSE_TO)
#undef KV_HOUSE_TO
    m.insert(QStringLiteral("isread"), d.isread);
    m.insert(QStringLiteral("islike"), d.islike);
    return m;
}

static QVariantMap rowOf(const QSqlQuery &q)
{
    QVariantMap m;
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i)
        m.insert(r.fieldName(i), q.value(i));
    return m;
}

HouseMessage_DataSqlTable::HouseMessageData HouseMessage_DataSqlTable::getHouse(qint64 id)
{
    if (!alive() || !isHaveTable(kTable, CompanyDB))
        return HouseMessageData();
    QSqlQuery q(database(CompanyDB));
    q.prepare(QStringLiteral("select * from %1 where id=?").arg(kTable));
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return HouseMessageData();
    return fromRecord(rowOf(q));
}

QString HouseMessage_DataSqlTable::likeText(const QString &text)
{
    QString t = text;
    t.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    t.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    t.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return t;
}

QString HouseMessage_DataSqlTable::rangeEnd(const QString &date)
{
    QString t = date.trimmed();
    t.replace(QLatin1Char('-'), QLatin1Char('/'));
    if (t.size() <= 10 && t.count(QLatin1Char('/')) == 2) {
        const QDate d = QDate::fromString(t, QStringLiteral("yyyy/M/d"));
        if (d.isValid())
            return d.toString(QStringLiteral("yyyy/MM/dd")) + QStringLiteral(" 23:59:59");
    }
    return cacheschema::normalizeTime(t);
}

static QString rangeStart(const QString &date)
{
    QString t = date.trimmed();
    t.replace(QLatin1Char('-'), QLatin1Char('/'));
    if (t.size() <= 10 && t.count(QLatin1Char('/')) == 2) {
        const QDate d = QDate::fromString(t, QStringLiteral("yyyy/M/d"));
        if (d.isValid())
            return d.toString(QStringLiteral("yyyy/MM/dd"));
    }
    return cacheschema::normalizeTime(t);
}

HouseMessage_DataSqlTable::Where HouseMessage_DataSqlTable::buildWhere(const Query &q) const
{
    Where w;
    auto add = [&w](const QString &cond, const QVariantList &values = {}) {
        w.conditions << cond;
        w.values << values;
    };
    auto number = [&w](const QVariant &v) -> QVariant {
        qint64 n = 0;
        if (!cacheschema::toInt(v, &n)) {
            w.valid = false;
            return QVariant(0);
        }
        return QVariant(n);
    };
    auto real = [&w](const QVariant &v) -> QVariant {
        bool ok = false;
        const double d = text(v).toDouble(&ok);
        if (!ok)
            w.valid = false;
        return QVariant(d);
    };
    auto inList = [&](const QString &column, const QVariantList &values, bool numeric) {
        QVariantList bound;
        for (const QVariant &v : values)
            bound << (numeric ? number(v) : QVariant(text(v)));
        add(QStringLiteral("%1 in(%2)").arg(column, marks(bound.size())), bound);
    };

    // Base conditions of every list and search.
    add(QStringLiteral("(cityid = ?)"), {number(q.cityId)});
    add(QStringLiteral("(companyid = ? or companyid = 0)"), {number(q.companyId)});
    add(QStringLiteral("(isdel = 0)"));
    add(QStringLiteral("(phonerange like ?%1 or length(realuserphone) = 0)").arg(kEscape), {likeAny(q.userPhone)});

    auto ownHouses = [&]() {
        QStringList parts{QStringLiteral("userphone = ?")};
        QVariantList values{q.userPhone};
        if (!q.userName.trimmed().isEmpty()) {
            for (const QString &role : roleColumns()) {
                parts << QStringLiteral("%1 like ?%2").arg(role, kEscape);
                values << likeAny(q.userName.trimmed());
            }
        }
        add(QStringLiteral("(%1)").arg(parts.join(QStringLiteral(" or "))), values);
    };

    switch (q.listKind) {
    case 1:
        add(QStringLiteral("types = 1"));
        ownHouses();
        add(QStringLiteral("housestatus = 1"));
        break;
    case 2:
        add(QStringLiteral("types = 0"));
        ownHouses();
        add(QStringLiteral("housestatus = 1"));
        break;
    case 3:
    case 6:
        add(QStringLiteral("types = 1"));
        add(QStringLiteral("housestatus = 1"));
        break;
    case 4:
    case 5:
        add(QStringLiteral("types = 0"));
        add(QStringLiteral("housestatus = 1"));
        break;
    default:
        break;
    }

    if (q.idSelector >= 1 && q.idSelector <= 3) {
        QVariantList ids;
        for (qint64 id : q.ids)
            ids << id;
        inList(QStringLiteral("id"), ids, true);
    }

    // Permission conditions, any of which grants the record.
    QStringList permParts;
    QVariantList permValues;
    for (const QVariantMap &p : q.permissions) {
        const QString kind = p.value(QStringLiteral("kind")).toString();
        auto ids = [&](const char *key, bool numeric) {
            QVariantList out;
            for (const QVariant &v : listOf(p.value(QString::fromLatin1(key))))
                out << (numeric ? number(v) : QVariant(text(v)));
            return out;
        };
        QString cond;
        QVariantList values;
        if (kind == QLatin1String("newstate")) {
            values = ids("states", false);
            cond = QStringLiteral("(newstate in(%1) or userphone = ?)").arg(marks(values.size()));
            values << q.userPhone;
        } else if (kind == QLatin1String("suopanDept")) {
            values = ids("depts", true);
            cond = QStringLiteral("((suopan = 1 and deptid in(%1)) or suopan = 0 or userphone = ?)").arg(marks(values.size()));
            values << q.userPhone;
        } else if (kind == QLatin1String("suopanSelf")) {
            cond = QStringLiteral("(suopan = 0 or (suopan = 1 and userphone = ?))");
            values << q.userPhone;
        } else if (kind == QLatin1String("fengpan")) {
            cond = QStringLiteral("(fengpan = 0)");
        } else if (kind == QLatin1String("dept")) {
            values = ids("depts", true);
            cond = QStringLiteral("(deptid in(%1) or userphone = ?)").arg(marks(values.size()));
            values << q.userPhone;
        } else if (kind == QLatin1String("self")) {
            cond = QStringLiteral("(userphone = ?)");
            values << q.userPhone;
        } else if (kind == QLatin1String("stypeDept")) {
            values = ids("depts", true);
            cond = QStringLiteral("(stype = 0 or deptid in(%1) or userphone = ?)").arg(marks(values.size()));
            values << q.userPhone;
        } else if (kind == QLatin1String("community")) {
            values = ids("communities", true);
            cond = QStringLiteral("(mycommunityid in(%1) or userphone = ?)").arg(marks(values.size()));
            values << q.userPhone;
        } else if (kind == QLatin1String("shenheDept")) {
            values = ids("depts", true);
            cond = QStringLiteral("((shenhestatus = 1 and deptid in(%1)) or shenhestatus != 1 or shenhestatus is null or "
                                  "userphone = ?)")
                       .arg(marks(values.size()));
            values << q.userPhone;
        } else if (kind == QLatin1String("shenheSelf")) {
            cond = QStringLiteral("(shenhestatus != 1 or shenhestatus is null or (shenhestatus = 1 and userphone = ?))");
            values << q.userPhone;
        } else if (kind == QLatin1String("district")) {
            values << number(p.value(QStringLiteral("cityid"), q.cityId));
            const QVariantList d = ids("districts", false);
            cond = QStringLiteral("(cityid = ? and district in(%1))").arg(marks(d.size()));
            values << d;
        } else if (kind == QLatin1String("deptOnly")) {
            values = ids("depts", true);
            cond = QStringLiteral("(deptid in(%1))").arg(marks(values.size()));
        } else {
            // Unknown kinds grant nothing.
            cond = QStringLiteral("(0)");
        }
        permParts << cond;
        permValues << values;
    }
    if (!permParts.isEmpty())
        add(QStringLiteral("( %1 )").arg(permParts.join(QStringLiteral(" or "))), permValues);

    // Filter items of the house book.
    if (!q.filter.trimmed().isEmpty()) {
        const QJsonDocument doc = QJsonDocument::fromJson(q.filter.toUtf8());
        if (!doc.isArray())
            w.valid = false;
        for (const QJsonValue &e : doc.array()) {
            const QVariantMap item = e.toObject().toVariantMap();
            const QVariant c = item.value(QStringLiteral("content"));
            if (!hasContent(c))
                continue;
            auto equals = [&](const QString &column, bool numeric) {
                add(QStringLiteral("%1 = ?").arg(column), {numeric ? number(c) : QVariant(text(c))});
            };
            auto contains = [&](const QString &column) {
                add(QStringLiteral("%1 like ?%2").arg(column, kEscape), {likeAny(text(c))});
            };
            auto range = [&](const QString &column, int kind) { // 0 number, 1 time
                QVariant lo, hi;
                if (c.type() == QVariant::Map) {
                    const QVariantMap m = c.toMap();
                    lo = m.value(QStringLiteral("min"), m.value(QStringLiteral("start")));
                    hi = m.value(QStringLiteral("max"), m.value(QStringLiteral("end")));
                } else {
                    const QVariantList l = listOf(c);
                    lo = l.value(0);
                    hi = l.value(1);
                }
                if (hasContent(lo)) {
                    if (kind == 0)
                        add(QStringLiteral("%1 >= ?").arg(column), {real(lo)});
                    else
                        add(QStringLiteral("%1 >= ?").arg(column), {rangeStart(text(lo))});
                }
                if (hasContent(hi)) {
                    if (kind == 0)
                        add(QStringLiteral("%1 <= ?").arg(column), {real(hi)});
                    else
                        add(QStringLiteral("%1 <= ?").arg(column), {rangeEnd(text(hi))});
                }
            };
            auto lengthTest = [&](const QString &column) {
                add(QStringLiteral("length(%1) %2 0").arg(column, truthy(c) ? QStringLiteral(">") : QStringLiteral("=")));
            };
            qint64 id = 0;
            cacheschema::toInt(item.value(QStringLiteral("id")), &id);
            switch (id) {
            case 1: // community: its id, or ids and a name
                if (c.type() == QVariant::Map) {
                    const QVariantMap m = c.toMap();
                    QVariantList ids;
                    for (const QVariant &v : listOf(m.value(QStringLiteral("ids"))))
                        ids << number(v);
                    add(QStringLiteral("(mycommunityid in(%1) or name like ?%2)").arg(marks(ids.size()), kEscape),
                        QVariantList(ids) << likeAny(text(m.value(QStringLiteral("name")))));
                } else if (qint64 n = 0; cacheschema::toInt(c, &n)) {
                    add(QStringLiteral("mycommunityid = ?"), {n});
                } else {
                    add(QStringLiteral("(mycommunityid in() or name like ?%1)").arg(kEscape), {likeAny(text(c))});
                }
                break;
            case 2: inList(QStringLiteral("district"), listOf(c), false); break;
            case 3: inList(QStringLiteral("area"), listOf(c), false); break;
            case 4: equals(QStringLiteral("buildingNo"), false); break;
            case 5: equals(QStringLiteral("unitNo"), false); break;
            case 6: equals(QStringLiteral("roomNo"), false); break;
            case 7:
                if (listOf(c).size() > 1 || c.type() == QVariant::List)
                    inList(QStringLiteral("id"), listOf(c), true);
                else
                    equals(QStringLiteral("id"), true);
                break;
            case 8: contains(QStringLiteral("contacts")); break;
            case 9: equals(QStringLiteral("housetype"), false); break;
            case 10: equals(QStringLiteral("room"), true); break;
            case 11: equals(QStringLiteral("hall"), true); break;
            case 12: equals(QStringLiteral("huxingwei"), true); break;
            case 13: equals(QStringLiteral("renovation"), false); break;
            case 14: equals(QStringLiteral("toward"), false); break;
            case 15: equals(QStringLiteral("havekeys"), true); break;
            case 16: lengthTest(QStringLiteral("photo")); break;
            case 17: contains(QStringLiteral("peitao")); break;
            case 18: contains(QStringLiteral("traffic")); break;
            case 19: equals(QStringLiteral("seetime"), false); break;
            case 20: equals(QStringLiteral("ruzhutime"), false); break;
            case 21: equals(QStringLiteral("rentway"), false); break;
            case 22: equals(QStringLiteral("payway"), false); break;
            case 23: contains(QStringLiteral("tags")); break;
            case 24: equals(QStringLiteral("source"), false); break;
            case 25: range(QStringLiteral("price"), 0); break;
            case 26: range(QStringLiteral("builtuparea"), 0); break;
            case 27: range(QStringLiteral("floors"), 0); break;
            case 28: range(QStringLiteral("unitprice"), 0); break;
            case 29: range(QStringLiteral("createtime"), 1); break;
            case 30: range(QStringLiteral("lasttime"), 1); break;
            case 31: range(QStringLiteral("followtime"), 1); break;
            case 32: inList(QStringLiteral("newstate"), listOf(c), false); break;
            case 33: equals(QStringLiteral("propertyquan"), false); break;
            case 34: equals(QStringLiteral("property"), false); break;
            case 35: equals(QStringLiteral("havegarage"), true); break;
            case 36: equals(QStringLiteral("shenhestatus"), true); break;
            case 37: { // sharing scope and flag
                const QVariantMap m = c.toMap();
                add(QStringLiteral("stype = ? and sf = ?"),
                    {number(m.value(QStringLiteral("stype"))), number(m.value(QStringLiteral("sf")))});
                break;
            }
            case 38: lengthTest(QStringLiteral("follows")); break;
            case 39: // school districts: 0 none, 1 any
                if (truthy(c))
                    add(QStringLiteral("(length(primaryschool) > 0 or length(middleschool) > 0)"));
                else
                    add(QStringLiteral("(length(primaryschool) = 0 and length(middleschool) = 0)"));
                break;
            case 40: inList(QStringLiteral("userphone"), listOf(c), false); break;
            case 41: inList(QStringLiteral("deptid"), listOf(c), true); break;
            case 42: inList(QStringLiteral("fbcompanyid"), listOf(c), true); break;
            case 43: { // a staff role set or missing
                QString role;
                bool has = true;
                if (c.type() == QVariant::Map) {
                    role = c.toMap().value(QStringLiteral("role")).toString();
                    has = truthy(c.toMap().value(QStringLiteral("has"), true));
                } else if (text(c) == QStringLiteral("已独家代理") || text(c) == QStringLiteral("待独家代理")) {
                    role = QStringLiteral("dujiaren");
                    has = text(c) == QStringLiteral("已独家代理");
                }
                if (!roleColumns().contains(role)) {
                    w.valid = false;
                    break;
                }
                add(QStringLiteral("length(%1) %2 0").arg(role, has ? QStringLiteral(">") : QStringLiteral("=")));
                break;
            }
            case 44:
                if (truthy(c))
                    ownHouses();
                break;
            case 45: // maintained by a named person, not shared
                add(QStringLiteral("(weihuren like ?%1 and stype = 0 and sf = 0)").arg(kEscape),
                    {QStringLiteral("%\"") + likeText(text(c)) + QStringLiteral("\"%")});
                break;
            case 46:
                if (truthy(c))
                    add(QStringLiteral("(sf = 0 and stype = 0)"));
                break;
            default:
                break;
            }
        }
    }
    return w;
}

QString HouseMessage_DataSqlTable::listSql(const Query &q, const Where &w) const
{
    QStringList cols;
    for (const QString &c : q.columns) {
        if (cacheschema::houseColumnNames().contains(c))
            cols << c;
    }
    const QString sort = cacheschema::houseColumnNames().contains(q.sortColumn) ? q.sortColumn : QStringLiteral("createtime");
    const QString order = QStringLiteral("order by istop desc, %1 %2").arg(sort, q.descending ? QStringLiteral("desc") : QString()).trimmed();
    const int size = qBound(1, q.pageSize, 1000);
    return QStringLiteral("select %1 from %2 %3 %4 limit %5 offset %6")
        .arg(cols.isEmpty() ? QStringLiteral("*") : cols.join(QLatin1Char(',')), kTable, w.text(), order)
        .arg(size)
        .arg(qMax(0, q.page) * size);
}

static bool bindAll(QSqlQuery &sql, const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        sql.bindValue(i, values.at(i));
    return sql.exec();
}

QList<HouseMessage_DataSqlTable::HouseMessageData> HouseMessage_DataSqlTable::getHouseList(const Query &q)
{
    QList<HouseMessageData> out;
    if (!alive() || !isHaveTable(kTable, CompanyDB))
        return out;
    const Where w = buildWhere(q);
    if (!w.valid)
        return out;
    QSqlQuery sql(database(CompanyDB));
    sql.setForwardOnly(true);
    if (!sql.prepare(listSql(q, w)) || !bindAll(sql, w.values))
        return out;
    while (sql.next())
        out << fromRecord(rowOf(sql));
    return out;
}

int HouseMessage_DataSqlTable::getHouseListCount(const Query &q)
{
    if (!alive() || !isHaveTable(kTable, CompanyDB))
        return 0;
    const Where w = buildWhere(q);
    if (!w.valid)
        return 0;
    QSqlQuery sql(database(CompanyDB));
    if (!sql.prepare(QStringLiteral("select count(*) from %1 %2").arg(kTable, w.text())) || !bindAll(sql, w.values)
        || !sql.next())
        return 0;
    return sql.value(0).toInt();
}

int HouseMessage_DataSqlTable::getSearchListCount(const Query &q)
{
    if (!alive() || !isHaveTable(kTable, CompanyDB))
        return 0;
    qint64 city = 0, company = 0;
    if (!cacheschema::toInt(q.cityId, &city) || !cacheschema::toInt(q.companyId, &company))
        return 0;
    QString cond = QStringLiteral("(cityid = ?) and (companyid = ? or companyid = 0)");
    if (q.activeOnly)
        cond += QStringLiteral(" and housestatus = 1");
    QSqlQuery sql(database(CompanyDB));
    if (!sql.prepare(QStringLiteral("select count(*) from %1 where %2").arg(kTable, cond))
        || !bindAll(sql, {city, company}) || !sql.next())
        return 0;
    return sql.value(0).toInt();
}
