/*
 * Declares the fixed column lists of the cache tables and the helpers that move reply values into
 * and out of them. Two X-macros each hold one table's columns in one place. CacheSchema.cpp
 * expands them into cached Column lists, and the name lists, the JSON column arrays and the
 * "create table" body are all derived from those lists in macro order. Smaller tables are
 * described by plain name lists. The helpers check identifiers and column types, turn JSON into
 * stored text and back, normalize sync times and read integers through one checked path.
 */
#pragma once

// Fixed schemas of the cache databases. Table and column names that reach
// SQL text come from these lists only.

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QVariant>

// The 97 columns of the "house" table, in order: X(C++ type, name, SQL type).
#define KV_HOUSE_COLUMNS(X)                                                                                            \
    X(int, id, "int")                                                                                                  \
    X(int, types, "int")                                                                                               \
    X(QString, userphone, "varchar")                                                                                   \
    X(int, mycommunityid, "int")                                                                                       \
    X(QString, name, "varchar")                                                                                        \
    X(QString, buildingNo, "varchar")                                                                                  \
    X(QString, roomNo, "varchar")                                                                                      \
    X(QString, district, "varchar")                                                                                    \
    X(QString, area, "varchar")                                                                                        \
    X(QString, address, "varchar")                                                                                     \
    X(QString, author, "varchar")                                                                                      \
    X(int, room, "int")                                                                                                \
    X(int, hall, "int")                                                                                                \
    X(int, floors, "int")                                                                                              \
    X(int, allfloors, "int")                                                                                           \
    X(double, price, "float")                                                                                          \
    X(int, unitprice, "int")                                                                                           \
    X(double, builtuparea, "float")                                                                                    \
    X(QString, primaryschool, "varchar")                                                                               \
    X(QString, middleschool, "varchar")                                                                                \
    X(QString, contacts, "varchar")                                                                                    \
    X(QString, renovation, "varchar")                                                                                  \
    X(QString, property, "varchar")                                                                                    \
    X(QString, housetype, "varchar")                                                                                   \
    X(QString, remark, "varchar")                                                                                      \
    X(int, remarkshow, "int")                                                                                          \
    X(QString, tags, "varchar")                                                                                        \
    X(QString, follows, "varchar")                                                                                     \
    X(QString, followtime, "varchar")                                                                                  \
    X(QString, toward, "varchar")                                                                                      \
    X(int, havekeys, "int")                                                                                            \
    X(QString, keys, "varchar")                                                                                        \
    X(QString, seetime, "varchar")                                                                                     \
    X(QString, ruzhutime, "varchar")                                                                                   \
    X(QString, source, "varchar")                                                                                      \
    X(QString, payway, "varchar")                                                                                      \
    X(QString, rentway, "varchar")                                                                                     \
    X(QString, peitao, "varchar")                                                                                      \
    X(QString, traffic, "varchar")                                                                                     \
    X(QString, createtime, "varchar")                                                                                  \
    X(QString, lasttime, "varchar")                                                                                    \
    X(QString, photo, "varchar")                                                                                       \
    X(QString, attribute, "varchar")                                                                                   \
    X(int, havegarage, "int")                                                                                          \
    X(QString, garage, "varchar")                                                                                      \
    X(QString, propertyquan, "varchar")                                                                                \
    X(QString, state, "varchar")                                                                                       \
    X(QString, hutype, "varchar")                                                                                      \
    X(int, companyid, "int")                                                                                           \
    X(int, sf, "int")                                                                                                  \
    X(int, stype, "int")                                                                                               \
    X(int, housestatus, "int")                                                                                         \
    X(QString, unitNo, "varchar")                                                                                      \
    X(int, storeid, "int")                                                                                             \
    X(QString, storename, "varchar")                                                                                   \
    X(QString, vrurl, "varchar")                                                                                       \
    X(QString, zuunit, "varchar")                                                                                      \
    X(QString, tongbu, "varchar")                                                                                      \
    X(QString, title, "varchar")                                                                                       \
    X(QString, describes, "varchar")                                                                                   \
    X(QString, describespicture, "varchar")                                                                            \
    X(QString, quanjing, "varchar")                                                                                    \
    X(int, huxingwei, "int")                                                                                           \
    X(int, istop, "int")                                                                                               \
    X(int, suopan, "int")                                                                                              \
    X(int, fengpan, "int")                                                                                             \
    X(int, hbdujia, "int")                                                                                             \
    X(int, jindu, "int")                                                                                               \
    X(QString, lururen, "varchar")                                                                                     \
    X(QString, weihuren, "varchar")                                                                                    \
    X(QString, weituoren, "varchar")                                                                                   \
    X(QString, shikanren, "varchar")                                                                                   \
    X(QString, yaoshiren, "varchar")                                                                                   \
    X(QString, dujiaren, "varchar")                                                                                    \
    X(QString, chengjiaoren, "varchar")                                                                                \
    X(int, havevideo, "int")                                                                                           \
    X(int, roomid, "int")                                                                                              \
    X(int, dongid, "int")                                                                                              \
    X(int, unitid, "int")                                                                                              \
    X(QString, newstate, "varchar")                                                                                    \
    X(int, balcony, "int")                                                                                             \
    X(int, kitchen, "int")                                                                                             \
    X(int, anxuan, "int")                                                                                              \
    X(QString, danyuanunit, "varchar")                                                                                 \
    X(QString, dongunit, "varchar")                                                                                    \
    X(int, cityid, "int")                                                                                              \
    X(int, deptid, "int")                                                                                              \
    X(QString, deptname, "varchar")                                                                                    \
    X(QString, companyname, "varchar")                                                                                 \
    X(int, shenhestatus, "int")                                                                                        \
    X(int, aboutid, "int")                                                                                             \
    X(int, fbcompanyid, "int")                                                                                         \
    X(int, yinsifangwen, "int")                                                                                        \
    X(QString, heyan, "varchar")                                                                                       \
    X(QString, phonerange, "varchar")                                                                                  \
    X(QString, realuserphone, "varchar")                                                                               \
    X(int, isdel, "int")

// The 31 columns of the "community" table, in order: X(name, SQL type).
#define KV_COMMUNITY_COLUMNS(X)                                                                                        \
    X(id, "int")                                                                                                       \
    X(companyid, "int")                                                                                                \
    X(name, "varchar")                                                                                                 \
    X(district, "int")                                                                                                 \
    X(districtname, "varchar")                                                                                         \
    X(areaid, "int")                                                                                                   \
    X(areaname, "varchar")                                                                                             \
    X(othrename, "varchar")                                                                                            \
    X(address, "varchar")                                                                                              \
    X(pinyin, "varchar")                                                                                               \
    X(lng, "varchar")                                                                                                  \
    X(lat, "varchar")                                                                                                  \
    X(years, "varchar")                                                                                                \
    X(green, "varchar")                                                                                                \
    X(primaryschool, "varchar")                                                                                        \
    X(middleschool, "varchar")                                                                                         \
    X(buildingtype, "varchar")                                                                                         \
    X(propertyfee, "varchar")                                                                                          \
    X(propertycompany, "varchar")                                                                                      \
    X(buildingcompany, "varchar")                                                                                      \
    X(buildingcount, "varchar")                                                                                        \
    X(housecount, "varchar")                                                                                           \
    X(picture, "varchar")                                                                                              \
    X(price, "varchar")                                                                                                \
    X(createtime, "varchar")                                                                                           \
    X(lasttime, "varchar")                                                                                             \
    X(building, "varchar")                                                                                             \
    X(complete, "varchar")                                                                                             \
    X(remark, "varchar")                                                                                               \
    X(panid, "varchar")                                                                                                \
    X(cityid, "int")

namespace cacheschema {

// One column of a schema. For the house and community lists, both fields come straight from the
// macros, so they hold a plain identifier and a type that isColumnType accepts.
struct Column
{
    // Column name, emitted as "key" by columnsJson. The name "id" gets a unique constraint in
    // columnDefinition.
    QString key;
    // SQL type text such as "int", "varchar" or "float", written verbatim after the name in the
    // table definition.
    QString type;
};

// Built on first call from KV_HOUSE_COLUMNS, with the C++ type dropped. The reference stays valid
// for the whole program, and the entries keep the macro's order, which therefore also decides the
// column order of the generated SQL and JSON.
const QList<Column> &houseColumns();
// Built the same way from KV_COMMUNITY_COLUMNS, whose entries carry no C++ type.
const QList<Column> &communityColumns();
// Only the keys of houseColumns(), in the same order. They are computed once and returned as a
// shared copy, so renaming a column in the macro changes this list too.
QStringList houseColumnNames();
// Keys of communityColumns() in macro order, computed once and returned as a shared copy.
QStringList communityColumnNames();
// {"key","type"} arrays, as the company configuration keeps them.
QJsonArray columnsJson(const QList<Column> &columns);
// "create table %1(%2)" body: "id int unique,types int,..."
QString columnDefinition(const QList<Column> &columns);

// Split from one comma-separated literal; the order is fixed and starts with id.
const QStringList &baseMessageColumns();   // 35
// Like baseMessageColumns, but here id is the last entry rather than the first.
const QStringList &houseBookSetColumns();  // 16
const QStringList &userColumns();          // phone, init, userauth, bumens
const QStringList &cityHouseSetColumns();  // id, showsort, searchsort
// Has id first, then the house and community update stamps, companyid, version, the two add keys
// and building, in that order.
const QStringList &companyConfigColumns(); // 8

// Plain SQL identifier (letters, digits, underscore; not starting with a
// digit). Names failing this never reach SQL text.
bool isIdentifier(const QString &name);
// SQL column types the schemas use.
bool isColumnType(const QString &type);

// A reply value as stored in a text column: objects and arrays as compact
// JSON, strings as they are, numbers and booleans as their JSON text.
QString jsonText(const QJsonValue &value);
// Stored text back to a JSON value (a string when it is not JSON).
QJsonValue parseJson(const QString &text);

// Times of sync records in "yyyy/MM/dd HH:mm:ss"; the forms
// "yyyy/M/d H:mm:ss", "yyyy/MM/dd HH:mm", "yyyy/M/d H:mm" (and "-" as date
// separator) are accepted. Text that is no time is returned unchanged.
QString normalizeTime(const QString &text);
// The same stored form written to out (19 characters, no terminator);
// false when the text is no time.
bool formatTime(const QString &text, char *out);

// Integer from a reply or filter value; false when it is not a whole number.
bool toInt(const QVariant &value, qint64 *out);

} // namespace cacheschema
