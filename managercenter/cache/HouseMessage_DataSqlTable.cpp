/*
 * Caches house records in the "house" table of the company database and queries them. storeHouses
 * and storeHouseRecords parse the JSON with simdjson and bind each member straight into one
 * prepared SQLite statement per connection (StoreStatement), converting values according to the
 * column kinds in StoreLayout. ensureTable creates or widens the table and its indexes once per
 * connection. Reads turn a Query into a Where in buildWhere, with conditions and values in
 * matching order; listSql adds sorting and paging. getHouseList and the counts return nothing when
 * the Where is marked invalid.
 */
#include "HouseMessage_DataSqlTable.h"
#include "HouseStore.h"

#include <QDate>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QVector>

#include "CheckedNumber.h"

#include <simdjson.h>

#include <cmath>
#include <unordered_map>

#include <string>
#include <vector>

#include <QJsonDocument>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <sqlite3.h>

namespace {

// Every statement in this file names this table.
const QString kTable = QStringLiteral("house");
// Appended after each like pattern so the backslash escapes added by likeText take effect.
const QString kEscape = QStringLiteral(" escape '\\'");

template <typename T> T fromVariant(const QVariant &v);
template <> int fromVariant<int>(const QVariant &v)
{
    return v.toInt();
}
template <> double fromVariant<double>(const QVariant &v)
{
    return v.toDouble();
}
// A null column value gives a null QString rather than the text of the variant.
template <> QString fromVariant<QString>(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

// When checked::toInt64 yields a whole number from a double, the integer is printed, so a stored
// 12.0 becomes "12". Any other value gives its trimmed text.
QString text(const QVariant &v)
{
    if (v.type() == QVariant::Double) {
        qint64 whole = 0;
        if (checked::toInt64(v, &whole))
            return QString::number(whole);
    }
    return v.toString().trimmed();
}

// Numbers and booleans count as content, and so does a false or zero value. Only empty lists,
// empty maps, blank strings and invalid or null values do not.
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

// A bool gives itself; any other value is false only when its text is empty, "0" or "false" in any
// case. For example, "False" gives false and "no" gives true.
bool truthy(const QVariant &v)
{
    if (v.type() == QVariant::Bool)
        return v.toBool();
    const QString t = text(v).toLower();
    return !(t.isEmpty() || t == QLatin1String("0") || t == QLatin1String("false"));
}

// Lists pass through and string lists become variant lists. Anything else is split on commas,
// empty parts dropped and each part trimmed, so "3, 5,,7" gives "3", "5" and "7".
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

// One "?" per value, joined by commas: marks(3) is "?,?,?" and marks(0) is empty.
QString marks(int n)
{
    QStringList m;
    for (int i = 0; i < n; ++i)
        m << QStringLiteral("?");
    return m.join(QLatin1Char(','));
}

// A contains pattern: likeAny("a_b") is "%a\_b%", which needs kEscape after the like.
QString likeAny(const QString &t)
{
    return QLatin1Char('%') + HouseMessage_DataSqlTable::likeText(t) + QLatin1Char('%');
}

// The staff role columns that ownHouses searches for the user's name and that filter 43 may name.
const QStringList &roleColumns()
{
    static const QStringList cols = {QStringLiteral("lururen"),     QStringLiteral("weihuren"),
                                     QStringLiteral("weituoren"),   QStringLiteral("shikanren"),
                                     QStringLiteral("yaoshiren"),   QStringLiteral("dujiaren"),
                                     QStringLiteral("chengjiaoren")};
    return cols;
}

} // namespace

// The static initializer runs the registration only once, even when objects are created on several
// threads at the same time.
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

// With no conditions the text is empty and a statement selects every row; otherwise it is "where a
// and b and ...".
QString HouseMessage_DataSqlTable::Where::text() const
{
    return conditions.isEmpty() ? QString() : QStringLiteral("where ") + conditions.join(QStringLiteral(" and "));
}

HouseMessage_DataSqlTable::HouseMessage_DataSqlTable(QObject *parent, bool jointSale) : BaseSqlObject(parent, jointSale)
{
    registerHouseMessageTypes();
}

namespace {
// Guards checkedTables, which all threads' connections share.
QMutex checkedMutex;
// Keys of the form connection name "|" database file for which ensureTable has finished its work.
QSet<QString> checkedTables;
} // namespace

const QStringList &HouseMessage_DataSqlTable::indexStatements()
{
    // Pinned houses first, then the sort column: a list page reads its 20
    // rows off one of these. Each also carries the base conditions, the list
    // kinds and the common filters, so rows are tested, and counts
    // answered, from the index alone; a filter matching nothing costs one
    // pass over small entries rather than a visit to every record. No
    // index starts with cityid: a company's houses share one city, and such
    // an index would only tempt the planner away from the sort order.
    static const QString tail = QStringLiteral("cityid, companyid, isdel, types, housestatus, district, area, room, "
                                               "realuserphone, phonerange");
    static const QStringList statements = {
        QStringLiteral("create index if not exists house_top_createtime on house(istop, createtime, price, %1)")
            .arg(tail),
        QStringLiteral("create index if not exists house_top_price on house(istop, price, createtime, %1)").arg(tail),
        QStringLiteral("create index if not exists house_top_lasttime on house(istop, lasttime, price, %1)").arg(tail),
        // The one selective filter: a community holds a few hundred houses.
        QStringLiteral("create index if not exists house_community on house(mycommunityid)"),
        // Counts: the narrowest entries that answer the base conditions and
        // the list kinds. It leads with a column no condition seeks on, so
        // lists never pick it over their sort order.
        QStringLiteral(
            "create index if not exists house_count on house(realuserphone, phonerange, cityid, companyid, isdel, "
            "types, housestatus)"),
    };
    return statements;
}

// After clearing, the next ensureTable on every connection repeats the create, column and index
// steps.
void HouseMessage_DataSqlTable::forgetEnsuredTables()
{
    QMutexLocker lock(&checkedMutex);
    checkedTables.clear();
}

bool HouseMessage_DataSqlTable::ensureTable()
{
    QSqlDatabase db = database(CompanyDB);
    if (!db.isOpen())
        return false;
    // Checked once per open connection; every sync page would ask again.
    QSet<QString> &checked = checkedTables;
    // The key includes the file name, so a connection name reused for another database is checked
    // again.
    const QString checkKey = db.connectionName() + QLatin1Char('|') + db.databaseName();
    {
        QMutexLocker lock(&checkedMutex);
        // The fast path still confirms that the table exists, so a table dropped since the last
        // check is created again.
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
        // Columns are compared by name; each houseColumns entry the table lacks is passed on with
        // its key and type.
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
    // Index results are ignored, and every statement uses "if not exists", so repeating them is
    // harmless.
    QSqlQuery q(db);
    for (const QString &sql : indexStatements())
        q.exec(sql);
    // The key is recorded only after the table and indexes have been handled; an earlier return
    // leaves it unmarked so the next call tries again.
    QMutexLocker lock(&checkedMutex);
    checked.insert(checkKey);
    return true;
}

namespace {
// How storeRecords converts a JSON member for a column.
enum ColumnKind { IntColumn, FloatColumn, TimeColumn, TextColumn };

// index maps a member name to its position in houseColumns, keys holds the names in that order,
// and kinds holds the conversion for each position. A position p is bound as statement parameter p
// + 1.
struct StoreLayout
{
    std::unordered_map<std::string, int> index;
    std::vector<std::string> keys;
    std::vector<ColumnKind> kinds;
    // Stays 0 if houseColumns had no "id" column.
    int idColumn = 0;
};

const StoreLayout &storeLayout()
{
    // Built once, from the first call, and shared by every thread afterwards.
    static const StoreLayout layout = [] {
        StoreLayout l;
        const QList<cacheschema::Column> &cols = cacheschema::houseColumns();
        for (int i = 0; i < cols.size(); ++i) {
            const cacheschema::Column &c = cols.at(i);
            const std::string key = c.key.toStdString();
            l.index.emplace(key, i);
            l.keys.push_back(key);
            if (c.key == QLatin1String("id"))
                l.idColumn = i;
            // The type decides int and float; of the remaining columns, createtime, lasttime and
            // followtime are times, and all others are text.
            if (c.type == QLatin1String("int"))
                l.kinds.push_back(IntColumn);
            else if (c.type == QLatin1String("float"))
                l.kinds.push_back(FloatColumn);
            else if (c.key == QLatin1String("createtime") || c.key == QLatin1String("lasttime") ||
                     c.key == QLatin1String("followtime"))
                l.kinds.push_back(TimeColumn);
            else
                l.kinds.push_back(TextColumn);
        }
        return l;
    }();
    return layout;
}

// The store statement of one connection, prepared once and reused by every
// page. It hangs off the connection's driver and is owned by a query of
// that driver, so closing the connection finalizes it (an unfinalized
// statement would keep the file open).
class StoreStatement : public QObject
{
public:
    // Parented to the connection's driver, so each connection has at most one and it is deleted
    // with the driver.
    explicit StoreStatement(const QSqlDatabase &db) : QObject(db.driver()), m_query(db) {}

    // Returns this connection's prepared store statement, or nullptr if it cannot be prepared. It
    // looks for a StoreStatement among the driver's children and creates one the first time.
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
        // The statement is reused only while it still belongs to the connection's current sqlite3
        // handle.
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
    // The columns are named explicitly, so parameter positions follow houseColumns even when an
    // older table got its added columns at the end.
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

    // Reads the sqlite3_stmt behind the query; any driver whose handle is not a "sqlite3_stmt*"
    // gives nullptr.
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

// The raw SQLite connection of an open QSQLITE database; a closed database or another driver gives
// nullptr.
sqlite3 *handleOf(const QSqlDatabase &db)
{
    if (!db.isOpen())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.data());
}

// Checks only the shape: 19 characters, digits everywhere except '/' at 4 and 7, a space at 10 and
// ':' at 13 and 16. Out-of-range values such as month 13 still pass.
bool isCanonicalTime(std::string_view t)
{
    if (t.size() != 19)
        return false;
    for (size_t i = 0; i < 19; ++i) {
        const char c = t[i];
        switch (i) {
        case 4:
        case 7:
            if (c != '/')
                return false;
            break;
        case 10:
            if (c != ' ')
                return false;
            break;
        case 13:
        case 16:
            if (c != ':')
                return false;
            break;
        default:
            if (c < '0' || c > '9')
                return false;
        }
    }
    return true;
}

// What a member holds for an integer column.
enum class Whole { Value, Empty, Refused };

// Converts a member for an integer column. Value sets *out, Empty leaves the column to bind as
// empty text, and Refused makes storeRecords skip the whole record.
Whole wholeOf(const simdjson::dom::element &v, qint64 *out)
{
    using T = simdjson::dom::element_type;
    switch (v.type()) {
    // INT64 is bound as it is; simdjson reports UINT64 only for values above the signed range.
    case T::INT64:
        *out = int64_t(v);
        return Whole::Value;
    case T::UINT64:
        // Beyond 2^63: no integer column can hold it.
        return Whole::Refused;
    case T::DOUBLE:
        // A fraction keeps its whole part; what no integer column can hold
        // (1e300, inf) is refused.
        return checked::toInt64(QJsonValue(std::trunc(double(v))), out) ? Whole::Value : Whole::Refused;
    case T::BOOL:
        *out = bool(v) ? 1 : 0;
        return Whole::Value;
    // Trimmed text: "" is Empty, "42" is 42, "12.7" is 12 through the double path, and "abc" is
    // Empty.
    case T::STRING: {
        const std::string_view sv = std::string_view(v);
        const QString t = QString::fromUtf8(sv.data(), int(sv.size())).trimmed();
        if (t.isEmpty())
            return Whole::Empty;
        if (checked::toInt64(QVariant(t), out))
            return Whole::Value;
        bool numeric = false;
        const double d = t.toDouble(&numeric);
        // Text that is no number stays empty, as it always did.
        if (!numeric)
            return Whole::Empty;
        return checked::toInt64(QJsonValue(std::trunc(d)), out) ? Whole::Value : Whole::Refused;
    }
    // Null, arrays and objects leave the column empty.
    default:
        return Whole::Empty;
    }
}

// Text for a non-string member bound to a text column; callers pass strings straight through
// instead, because minify would keep their quotes.
std::string textOf(const simdjson::dom::element &v)
{
    using T = simdjson::dom::element_type;
    switch (v.type()) {
    case T::INT64:
        return std::to_string(int64_t(v));
    case T::UINT64:
        return std::to_string(uint64_t(v));
    // A double that checked::toInt64 accepts prints as an integer; any other double uses 15
    // significant digits.
    case T::DOUBLE: {
        const double d = double(v);
        qint64 whole = 0;
        if (checked::toInt64(QJsonValue(d), &whole))
            return std::to_string(whole);
        return QByteArray::number(d, 'g', 15).toStdString();
    }
    case T::BOOL:
        return bool(v) ? "true" : "false";
    case T::NULL_VALUE:
        return std::string();
    // Arrays and objects are stored as minified JSON.
    default:
        return simdjson::minify(v);
    }
}

} // namespace

namespace housestore {

// A round trip through QString, so invalid UTF-8 comes out as QString::fromUtf8 decodes it.
QByteArray sanitizedUtf8(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes).toUtf8();
}

// Binds and steps one row per record through the connection's store statement. Outcome counts
// stored and skipped records, and ok turns false on the first bind or step failure, which stops
// the loop; rows stepped before that stay written. Skipped records are non-objects, records with a
// refused integer, and records without a usable id.
Outcome storeRecords(const QSqlDatabase &db, const simdjson::dom::array &records)
{
    Outcome out;
    // Without a SQLite connection or statement, nothing is stored and ok is false.
    sqlite3 *h = handleOf(db);
    sqlite3_stmt *st = h ? StoreStatement::of(db, h) : nullptr;
    if (!st) {
        out.ok = false;
        return out;
    }
    using T = simdjson::dom::element_type;
    const StoreLayout &layout = storeLayout();
    const int columns = int(layout.kinds.size());
    // Values that need a buffer of their own (converted text) live here
    // until the row is stepped.
    std::vector<std::string> buffers(static_cast<size_t>(columns));
    // Marks the columns bound for the current record.
    std::vector<char> filled(static_cast<size_t>(columns));
    // Records of one reply carry their members in the same order: try the
    // column of the previous record at the same position before hashing.
    std::vector<int> shape;
    std::vector<std::string_view> shapeKeys;
    for (simdjson::dom::element rv : records) {
        simdjson::dom::object house;
        // Members that are not objects count as skipped.
        if (rv.get(house) != simdjson::SUCCESS) {
            ++out.skipped;
            continue;
        }
        // filled is cleared for every record, so each record binds every column itself.
        std::fill(filled.begin(), filled.end(), 0);
        bool refused = false;
        bool haveId = false;
        size_t m = 0;
        for (const simdjson::dom::key_value_pair field : house) {
            int col = -1;
            // Where the name at position m matches the previous record's, its column is reused
            // without a hash lookup; any mismatch updates the cached shape for later records.
            if (m < shape.size() && shapeKeys[m] == field.key) {
                col = shape[m];
            } else {
                const auto it = layout.index.find(std::string(field.key));
                col = it == layout.index.end() ? -1 : it->second;
                if (m < shape.size()) {
                    shape[m] = col;
                    shapeKeys[m] = field.key;
                } else {
                    shape.push_back(col);
                    shapeKeys.push_back(field.key);
                }
            }
            ++m;
            // Unknown members are ignored, and for a repeated member the first occurrence wins.
            if (col < 0 || filled[size_t(col)])
                continue;
            const simdjson::dom::element v = field.value;
            // SQLite parameters count from 1.
            const int p = col + 1;
            int rc = SQLITE_OK;
            // A null member stays unfilled and is bound as empty text with the other missing
            // members.
            if (v.type() == T::NULL_VALUE)
                continue; // bound as empty below
            switch (layout.kinds[size_t(col)]) {
            case IntColumn: {
                qint64 n = 0;
                const Whole w = wholeOf(v, &n);
                // A refused integer ends the record: rc stays SQLITE_OK and the check below breaks
                // out of the member loop.
                if (w == Whole::Refused) {
                    refused = true;
                } else if (w == Whole::Value) {
                    rc = sqlite3_bind_int64(st, p, n);
                    filled[size_t(col)] = 1;
                    // haveId becomes true only when the id member gives an integer Value, so an id
                    // of "" or "abc" gets the record skipped.
                    if (col == layout.idColumn)
                        haveId = true;
                }
                break;
            }
            // Numbers bind as doubles, as does numeric text that gives a finite value; anything
            // else leaves the column empty.
            case FloatColumn: {
                double d = 0;
                bool ok = false;
                if (v.type() == T::INT64) {
                    d = double(int64_t(v));
                    ok = true;
                } else if (v.type() == T::UINT64) {
                    d = double(uint64_t(v));
                    ok = true;
                } else if (v.type() == T::DOUBLE) {
                    d = double(v);
                    ok = true;
                } else if (v.type() == T::STRING) {
                    const std::string_view sv = std::string_view(v);
                    d = QByteArray::fromRawData(sv.data(), int(sv.size())).trimmed().toDouble(&ok);
                    ok = ok && std::isfinite(d);
                }
                if (ok) {
                    rc = sqlite3_bind_double(st, p, d);
                    filled[size_t(col)] = 1;
                }
                break;
            }
            case TimeColumn:
            case TextColumn: {
                // With SQLITE_STATIC the bound pointers must stay valid until the step, which
                // holds for the parser's strings and for buffers.
                if (v.type() == T::STRING) {
                    const std::string_view sv = std::string_view(v);
                    // A time that is not yet in canonical shape is rewritten by formatTime into a
                    // column buffer; if formatTime fails, the text is stored as given.
                    if (layout.kinds[size_t(col)] == TimeColumn && !isCanonicalTime(sv)) {
                        char time[19];
                        if (cacheschema::formatTime(QString::fromUtf8(sv.data(), int(sv.size())), time)) {
                            buffers[size_t(col)].assign(time, sizeof time);
                            const std::string &b = buffers[size_t(col)];
                            rc = sqlite3_bind_text(st, p, b.data(), int(b.size()), SQLITE_STATIC);
                            filled[size_t(col)] = 1;
                            break;
                        }
                    }
                    // The parser's own UTF-8 stays valid until the next parse.
                    rc = sqlite3_bind_text(st, p, sv.data(), int(sv.size()), SQLITE_STATIC);
                } else {
                    // Each column has its own buffer, so converted values of one record do not
                    // overwrite each other before the step.
                    buffers[size_t(col)] = textOf(v);
                    const std::string &b = buffers[size_t(col)];
                    rc = sqlite3_bind_text(st, p, b.data(), int(b.size()), SQLITE_STATIC);
                }
                filled[size_t(col)] = 1;
                break;
            }
            }
            // A failed bind stops the whole store with ok false.
            if (rc != SQLITE_OK) {
                out.ok = false;
                break;
            }
            if (refused)
                break;
        }
        if (!out.ok)
            break;
        // A record without an id cannot be kept apart, and one with a number
        // out of range is refused rather than stored as garbage.
        if (refused || !haveId) {
            ++out.skipped;
            // Clearing drops the partial bindings of the skipped record; the next record rebinds
            // every column anyway.
            sqlite3_clear_bindings(st);
            continue;
        }
        // Members missing from the record bind as empty.
        for (int i = 0; i < columns && out.ok; ++i) {
            // Bindings survive sqlite3_reset, so every column must be bound here, or a member
            // missing from this record would keep the previous record's value. A missing member
            // binds as empty text, not NULL.
            if (!filled[size_t(i)])
                out.ok = sqlite3_bind_text(st, i + 1, "", 0, SQLITE_STATIC) == SQLITE_OK;
        }
        if (!out.ok || sqlite3_step(st) != SQLITE_DONE)
            out.ok = false;
        // The reset lets the statement run again, whether or not the step succeeded.
        sqlite3_reset(st);
        if (!out.ok)
            break;
        ++out.stored;
    }
    // The buffers the values point into end here.
    sqlite3_clear_bindings(st);
    return out;
}

} // namespace housestore

// Rewrites every string value of an array or object through UTF-8 the way QString::toUtf8 writes
// it; object keys are kept as they are.
QJsonValue housestore::sanitizedStrings(const QJsonValue &v)
{
    if (v.isString())
        return QString::fromUtf8(v.toString().toUtf8());
    if (v.isArray()) {
        QJsonArray out;
        for (const QJsonValue &e : v.toArray())
            out.append(sanitizedStrings(e));
        return out;
    }
    if (v.isObject()) {
        QJsonObject out;
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            out.insert(it.key(), sanitizedStrings(it.value()));
        return out;
    }
    return v;
}

// Stores a JSON array of house objects and leaves the counts in m_lastStored and m_lastSkipped. An
// empty list returns true without touching the database.
bool HouseMessage_DataSqlTable::storeHouses(const QJsonArray &list)
{
    // The counts are reset first, so any early return reports zero.
    m_lastStored = 0;
    m_lastSkipped = 0;
    if (list.isEmpty())
        return true;
    if (!alive() || !ensureTable())
        return false;
    // The Qt JSON is serialized compactly so simdjson can parse it.
    QByteArray bytes = QJsonDocument(list).toJson(QJsonDocument::Compact);
    // One parser per thread; records point into its memory and stay valid until the next parse on
    // this thread, which cannot happen while storeRecords runs.
    thread_local simdjson::dom::parser parser;
    simdjson::dom::array records;
    simdjson::error_code err = parser.parse(bytes.constData(), size_t(bytes.size()), true).get(records);
    // Text that simdjson rejects as bad UTF-8 is sanitized and parsed once more; any other error,
    // or a second failure, returns false.
    if (err == simdjson::UTF8_ERROR || err == simdjson::STRING_ERROR) {
        // Lone surrogates in the text: stored as QString::toUtf8() writes them.
        bytes = QJsonDocument(housestore::sanitizedStrings(list).toArray()).toJson(QJsonDocument::Compact);
        err = parser.parse(bytes.constData(), size_t(bytes.size()), true).get(records);
    }
    if (err != simdjson::SUCCESS)
        return false;
    const housestore::Outcome o = housestore::storeRecords(database(CompanyDB), records);
    m_lastStored = o.stored;
    m_lastSkipped = o.skipped;
    return o.ok;
}

// Stores records that the caller has already parsed. They must stay valid for the whole call, and
// an empty array stores nothing and succeeds.
bool HouseMessage_DataSqlTable::storeHouseRecords(const simdjson::dom::array &records)
{
    m_lastStored = 0;
    m_lastSkipped = 0;
    if (!alive() || !ensureTable())
        return false;
    const housestore::Outcome o = housestore::storeRecords(database(CompanyDB), records);
    m_lastStored = o.stored;
    m_lastSkipped = o.skipped;
    return o.ok;
}

bool HouseMessage_DataSqlTable::storeHouse(const QJsonObject &house)
{
    return storeHouses(QJsonArray{house});
}

bool HouseMessage_DataSqlTable::deleteHouse(qint64 id)
{
    return deleteHouses({id});
}

// An empty list succeeds at once; a single id uses the plain "id=?" form.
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

// Every key must be a known column other than id, or the whole update is refused before the
// database is touched. The names go into the SQL text only after this check.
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
    // True only when a row changed, so an id that is not in the table gives false.
    return q.exec() && q.numRowsAffected() > 0;
}

// KV_HOUSE_COLUMNS expands KV_HOUSE_FROM once per listed field, reading the row value of the same
// name and converting it with fromVariant; a missing key reads as 0 or an empty string.
HouseMessage_DataSqlTable::HouseMessageData HouseMessage_DataSqlTable::fromRecord(const QVariantMap &row)
{
    HouseMessageData d;
#define KV_HOUSE_FROM(ctype, name, sqltype) d.name = fromVariant<ctype>(row.value(QStringLiteral(#name)));
    KV_HOUSE_COLUMNS(KV_HOUSE_FROM)
#undef KV_HOUSE_FROM
    return d;
}

// The inverse of fromRecord over the same macro list, plus isread and islike, which are not table
// columns.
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

// Field name to value for the current row of a positioned query.
static QVariantMap rowOf(const QSqlQuery &q)
{
    QVariantMap m;
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i)
        m.insert(r.fieldName(i), q.value(i));
    return m;
}

// A default HouseMessageData comes back when the object is not alive, the table is missing or no
// row has that id.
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

// A day in the form yyyy-M-d or yyyy/M/d becomes zero-padded "yyyy/MM/dd 23:59:59", so a text
// comparison with <= still includes the whole day; anything else goes to normalizeTime.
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

// Returns only the padded date, which sorts as text before every "yyyy/MM/dd hh:mm:ss" time of
// that day, so >= includes the whole first day.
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

// Builds the where clause of lists and counts. Each add() appends a condition and its values in
// the order of its "?" marks, which bindAll relies on. Values that fail conversion, a filter that
// is not a JSON array, and an unknown role set valid to false instead of producing a wrong query.
HouseMessage_DataSqlTable::Where HouseMessage_DataSqlTable::buildWhere(const Query &q) const
{
    Where w;
    auto add = [&w](const QString &cond, const QVariantList &values = {}) {
        w.conditions << cond;
        w.values << values;
    };
    // A value that cacheschema::toInt rejects marks the Where invalid; the 0 returned only keeps
    // the value lists aligned.
    auto number = [&w](const QVariant &v) -> QVariant {
        qint64 n = 0;
        if (!cacheschema::toInt(v, &n)) {
            w.valid = false;
            return QVariant(0);
        }
        return QVariant(n);
    };
    // The same for decimals: text that is not a number invalidates the Where.
    auto real = [&w](const QVariant &v) -> QVariant {
        bool ok = false;
        const double d = text(v).toDouble(&ok);
        if (!ok)
            w.valid = false;
        return QVariant(d);
    };
    // With no values the condition is "column in()", which matches no row in SQLite.
    auto inList = [&](const QString &column, const QVariantList &values, bool numeric) {
        QVariantList bound;
        for (const QVariant &v : values)
            bound << (numeric ? number(v) : QVariant(text(v)));
        add(QStringLiteral("%1 in(%2)").arg(column, marks(bound.size())), bound);
    };

    // Base conditions of every list and search.
    add(QStringLiteral("(cityid = ?)"), {number(q.cityId)});
    // companyid 0 marks a house shared with every company.
    add(QStringLiteral("(companyid = ? or companyid = 0)"), {number(q.companyId)});
    add(QStringLiteral("(isdel = 0)"));
    // The cheap test first: most records carry no owner phone to guard, and
    // a count tests this on every row it passes.
    add(QStringLiteral("(length(realuserphone) = 0 or phonerange like ?%1)").arg(kEscape), {likeAny(q.userPhone)});

    // The user's own houses: the user's phone, or, when a name is set, that name contained in any
    // of the staff role columns.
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

    // Each list kind fixes the types and housestatus values; kinds 1 and 2 also limit the list to
    // the user's own houses. Other kinds add nothing here.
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

    // The ids apply only for selectors 1 to 3; an empty id list then matches nothing.
    if (q.idSelector >= 1 && q.idSelector <= 3) {
        QVariantList ids;
        for (qint64 id : q.ids)
            ids << id;
        inList(QStringLiteral("id"), ids, true);
    }

    // Permission conditions, any of which grants the record.
    QStringList permParts;
    QVariantList permValues;
    // Each permission contributes one alternative; its values are collected in the same order as
    // its marks, with the user's phone last where the condition ends in "userphone = ?".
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
            cond = QStringLiteral("((suopan = 1 and deptid in(%1)) or suopan = 0 or userphone = ?)")
                       .arg(marks(values.size()));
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
            cond =
                QStringLiteral("((shenhestatus = 1 and deptid in(%1)) or shenhestatus != 1 or shenhestatus is null or "
                               "userphone = ?)")
                    .arg(marks(values.size()));
            values << q.userPhone;
        } else if (kind == QLatin1String("shenheSelf")) {
            cond =
                QStringLiteral("(shenhestatus != 1 or shenhestatus is null or (shenhestatus = 1 and userphone = ?))");
            values << q.userPhone;
        } else if (kind == QLatin1String("district")) {
            // The city comes first because its "?" comes first; the permission's own cityid
            // overrides the query's.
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
    // Permissions are OR'd together, so a record granted by any one of them passes; with no
    // permissions nothing is added.
    if (!permParts.isEmpty())
        add(QStringLiteral("( %1 )").arg(permParts.join(QStringLiteral(" or "))), permValues);

    // Filter items of the house book.
    if (!q.filter.trimmed().isEmpty()) {
        // The filter is a JSON array of {id, content} items; anything else invalidates the Where,
        // and the loop then finds no items.
        const QJsonDocument doc = QJsonDocument::fromJson(q.filter.toUtf8());
        if (!doc.isArray())
            w.valid = false;
        for (const QJsonValue &e : doc.array()) {
            const QVariantMap item = e.toObject().toVariantMap();
            const QVariant c = item.value(QStringLiteral("content"));
            // Items with empty content add no condition.
            if (!hasContent(c))
                continue;
            auto equals = [&](const QString &column, bool numeric) {
                add(QStringLiteral("%1 = ?").arg(column), {numeric ? number(c) : QVariant(text(c))});
            };
            auto contains = [&](const QString &column) {
                add(QStringLiteral("%1 like ?%2").arg(column, kEscape), {likeAny(text(c))});
            };
            // The bounds come from min/max (or start/end) of a map, or from the first two entries
            // of a list or comma text. For example, price "100,200" adds price >= 100 and price <=
            // 200, and a blank bound is left out.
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
            // Truthy content asks for a non-empty column, anything else for an empty one.
            auto lengthTest = [&](const QString &column) {
                add(QStringLiteral("length(%1) %2 0")
                        .arg(column, truthy(c) ? QStringLiteral(">") : QStringLiteral("=")));
            };
            // An item whose id does not convert stays at 0 and matches no case.
            qint64 id = 0;
            cacheschema::toInt(item.value(QStringLiteral("id")), &id);
            switch (id) {
            // A map gives community ids or a name pattern, plain numeric content is one community
            // id, and any other text is matched against the name.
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
            case 2:
                inList(QStringLiteral("district"), listOf(c), false);
                break;
            case 3:
                inList(QStringLiteral("area"), listOf(c), false);
                break;
            case 4:
                equals(QStringLiteral("buildingNo"), false);
                break;
            case 5:
                equals(QStringLiteral("unitNo"), false);
                break;
            case 6:
                equals(QStringLiteral("roomNo"), false);
                break;
            // Several ids, or any list, use in(); a single value is compared as one number.
            case 7:
                if (listOf(c).size() > 1 || c.type() == QVariant::List)
                    inList(QStringLiteral("id"), listOf(c), true);
                else
                    equals(QStringLiteral("id"), true);
                break;
            case 8:
                contains(QStringLiteral("contacts"));
                break;
            case 9:
                equals(QStringLiteral("housetype"), false);
                break;
            case 10:
                equals(QStringLiteral("room"), true);
                break;
            case 11:
                equals(QStringLiteral("hall"), true);
                break;
            case 12:
                equals(QStringLiteral("huxingwei"), true);
                break;
            case 13:
                equals(QStringLiteral("renovation"), false);
                break;
            case 14:
                equals(QStringLiteral("toward"), false);
                break;
            case 15:
                equals(QStringLiteral("havekeys"), true);
                break;
            case 16:
                lengthTest(QStringLiteral("photo"));
                break;
            case 17:
                contains(QStringLiteral("peitao"));
                break;
            case 18:
                contains(QStringLiteral("traffic"));
                break;
            case 19:
                equals(QStringLiteral("seetime"), false);
                break;
            case 20:
                equals(QStringLiteral("ruzhutime"), false);
                break;
            case 21:
                equals(QStringLiteral("rentway"), false);
                break;
            case 22:
                equals(QStringLiteral("payway"), false);
                break;
            case 23:
                contains(QStringLiteral("tags"));
                break;
            case 24:
                equals(QStringLiteral("source"), false);
                break;
            case 25:
                range(QStringLiteral("price"), 0);
                break;
            case 26:
                range(QStringLiteral("builtuparea"), 0);
                break;
            case 27:
                range(QStringLiteral("floors"), 0);
                break;
            case 28:
                range(QStringLiteral("unitprice"), 0);
                break;
            case 29:
                range(QStringLiteral("createtime"), 1);
                break;
            case 30:
                range(QStringLiteral("lasttime"), 1);
                break;
            case 31:
                range(QStringLiteral("followtime"), 1);
                break;
            case 32:
                inList(QStringLiteral("newstate"), listOf(c), false);
                break;
            case 33:
                equals(QStringLiteral("propertyquan"), false);
                break;
            case 34:
                equals(QStringLiteral("property"), false);
                break;
            case 35:
                equals(QStringLiteral("havegarage"), true);
                break;
            case 36:
                equals(QStringLiteral("shenhestatus"), true);
                break;
            // Both stype and sf are taken from the content map, and each must be a whole number.
            case 37: { // sharing scope and flag
                const QVariantMap m = c.toMap();
                add(QStringLiteral("stype = ? and sf = ?"),
                    {number(m.value(QStringLiteral("stype"))), number(m.value(QStringLiteral("sf")))});
                break;
            }
            case 38:
                lengthTest(QStringLiteral("follows"));
                break;
            case 39: // school districts: 0 none, 1 any
                if (truthy(c))
                    add(QStringLiteral("(length(primaryschool) > 0 or length(middleschool) > 0)"));
                else
                    add(QStringLiteral("(length(primaryschool) = 0 and length(middleschool) = 0)"));
                break;
            case 40:
                inList(QStringLiteral("userphone"), listOf(c), false);
                break;
            case 41:
                inList(QStringLiteral("deptid"), listOf(c), true);
                break;
            case 42:
                inList(QStringLiteral("fbcompanyid"), listOf(c), true);
                break;
            // A map names the role and whether it is set; one of two fixed texts selects dujiaren
            // instead, with has true only for the first. Any role outside roleColumns invalidates
            // the Where, since the name goes into the SQL text.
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
            // Only truthy content adds the own-houses condition; false content adds nothing.
            case 44:
                if (truthy(c))
                    ownHouses();
                break;
            // The name is wrapped in double quotes inside the pattern, so x matches %"x"% and not
            // names that merely contain x.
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

// Only known columns may be selected, and an unknown sort column falls back to createtime. Pinned
// rows always come first, matching the indexes that lead with istop; trimmed drops the trailing
// space left when sorting ascending.
QString HouseMessage_DataSqlTable::listSql(const Query &q, const Where &w) const
{
    QStringList cols;
    for (const QString &c : q.columns) {
        if (cacheschema::houseColumnNames().contains(c))
            cols << c;
    }
    const QString sort =
        cacheschema::houseColumnNames().contains(q.sortColumn) ? q.sortColumn : QStringLiteral("createtime");
    const QString order = QStringLiteral("order by istop desc, %1 %2")
                              .arg(sort, q.descending ? QStringLiteral("desc") : QString())
                              .trimmed();
    // The page size is clamped to 1..1000 and a negative page becomes 0. For example, page 3 with
    // size 20 gives "limit 20 offset 60".
    const int size = qBound(1, q.pageSize, 1000);
    return QStringLiteral("select %1 from %2 %3 %4 limit %5 offset %6")
        .arg(cols.isEmpty() ? QStringLiteral("*") : cols.join(QLatin1Char(',')), kTable, w.text(), order)
        .arg(size)
        // In 64 bits: a huge page number must not wrap round to the first page.
        .arg(qint64(qMax(0, q.page)) * size);
}

// Binds by position, so values must be in the order of the "?" marks.
static bool bindAll(QSqlQuery &sql, const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        sql.bindValue(i, values.at(i));
    return sql.exec();
}

// An invalid Where or a failed query gives an empty list, the same as no match.
QList<HouseMessage_DataSqlTable::HouseMessageData> HouseMessage_DataSqlTable::getHouseList(const Query &q)
{
    QList<HouseMessageData> out;
    if (!alive() || !isHaveTable(kTable, CompanyDB))
        return out;
    const Where w = buildWhere(q);
    if (!w.valid)
        return out;
    QSqlQuery sql(database(CompanyDB));
    // Forward-only, so rows are read once without being cached by the query.
    sql.setForwardOnly(true);
    if (!sql.prepare(listSql(q, w)) || !bindAll(sql, w.values))
        return out;
    while (sql.next())
        out << fromRecord(rowOf(sql));
    return out;
}

// Counts with the same Where as the list; an invalid Where or a failed query gives 0.
int HouseMessage_DataSqlTable::getHouseListCount(const Query &q)
{
    if (!alive() || !isHaveTable(kTable, CompanyDB))
        return 0;
    const Where w = buildWhere(q);
    if (!w.valid)
        return 0;
    QSqlQuery sql(database(CompanyDB));
    if (!sql.prepare(QStringLiteral("select count(*) from %1 %2").arg(kTable, w.text())) || !bindAll(sql, w.values) ||
        !sql.next())
        return 0;
    return sql.value(0).toInt();
}

// Counts only by city and company, adding housestatus = 1 when activeOnly is set; the isdel,
// phone, list-kind and filter conditions of buildWhere do not apply. A city or company id that
// does not convert gives 0.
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
    if (!sql.prepare(QStringLiteral("select count(*) from %1 where %2").arg(kTable, cond)) ||
        !bindAll(sql, {city, company}) || !sql.next())
        return 0;
    return sql.value(0).toInt();
}
