/*
 * Implements the schema lists and value helpers declared in CacheSchema.h. Every column list is a
 * function-local static, so it is built on its first call and then handed out by reference or as
 * an implicitly shared copy. The house and community lists are expanded from the X-macros, and
 * columnDefinition and columnsJson turn them into SQL text and JSON in macro order. The other
 * helpers turn reply values into stored text and back, bring sync times into one 19-character form
 * with a hand-written parser, and send integers through the checked reader.
 */
#include "CacheSchema.h"

#include "CheckedNumber.h"

#include <QDate>
#include <QJsonDocument>
#include <QRegularExpression>

namespace cacheschema {

const QList<Column> &houseColumns()
{
    // Each macro entry becomes {name, SQL type}, with the name stringized; the C++ type argument
    // is dropped here.
    static const QList<Column> cols = {
#define KV_HOUSE_COLUMN_ENTRY(ctype, name, sqltype) {QStringLiteral(#name), QStringLiteral(sqltype)},
        KV_HOUSE_COLUMNS(KV_HOUSE_COLUMN_ENTRY)
#undef KV_HOUSE_COLUMN_ENTRY
    };
    return cols;
}

const QList<Column> &communityColumns()
{
    // The community macro has no C++ type, so each entry maps straight to {name, SQL type}.
    static const QList<Column> cols = {
#define KV_COMMUNITY_COLUMN_ENTRY(name, sqltype) {QStringLiteral(#name), QStringLiteral(sqltype)},
        KV_COMMUNITY_COLUMNS(KV_COMMUNITY_COLUMN_ENTRY)
#undef KV_COMMUNITY_COLUMN_ENTRY
    };
    return cols;
}

// Keeps the keys in list order; the types are dropped.
static QStringList names(const QList<Column> &cols)
{
    QStringList out;
    out.reserve(cols.size());
    for (const Column &c : cols)
        out << c.key;
    return out;
}

QStringList houseColumnNames()
{
    // Built once on first call, so callers get a cheap implicitly shared copy instead of a rebuilt
    // list.
    static const QStringList n = names(houseColumns());
    return n;
}

QStringList communityColumnNames()
{
    static const QStringList n = names(communityColumns());
    return n;
}

// Keeps the column order; each element is an object with exactly the members "key" and "type".
QJsonArray columnsJson(const QList<Column> &columns)
{
    QJsonArray arr;
    for (const Column &c : columns)
        arr.append(QJsonObject{{QStringLiteral("key"), c.key}, {QStringLiteral("type"), c.type}});
    return arr;
}

// Names and types are not checked here, so only schema lists should be passed. For the house list
// the result starts "id int unique,types int,userphone varchar", with no spaces after the commas.
QString columnDefinition(const QList<Column> &columns)
{
    QStringList parts;
    for (const Column &c : columns) {
        // Only a column named exactly "id" (case-sensitive) gets the unique constraint; every
        // other column is written plain.
        if (c.key == QLatin1String("id"))
            parts << QStringLiteral("%1 %2 unique").arg(c.key, c.type);
        else
            parts << QStringLiteral("%1 %2").arg(c.key, c.type);
    }
    return parts.join(QLatin1Char(','));
}

const QStringList &baseMessageColumns()
{
    // Split on commas into names in a fixed order, with id first. The literal must hold no spaces,
    // because split does not trim them.
    static const QStringList cols =
        QStringLiteral(
            "id,zhuangxiu,fangchan,housetype,tag,area,job,property1,property2,traffic,renttag,saletag,payway,storelist,"
            "stafflist,applist,cloudrefreshtime,cloudarea,leftapp,clouditem,hutype,salecontractshowsort,"
            "rentcontractshowsort,customersaleset,customerrentset,customerbaseset,elecontractset,salecontractset,"
            "rentcontractset,customernewhouseset,callbabybaseset,contrct_step,watchcommunitys,oaauth,housesource")
            .split(QLatin1Char(','));
    return cols;
}

const QStringList &houseBookSetColumns()
{
    static const QStringList cols =
        QStringLiteral(
            "item,page,enterfresh,housepush,houserepeat,myrentsearch,myrentshow,mysalesearch,mysaleshow,readhistory,"
            "likehistory,noticehistory,bookset,salexiezuoset,rentxiezuoset,id")
            .split(QLatin1Char(','));
    return cols;
}

const QStringList &userColumns()
{
    static const QStringList cols = {QStringLiteral("phone"), QStringLiteral("init"), QStringLiteral("userauth"),
                                     QStringLiteral("bumens")};
    return cols;
}

const QStringList &cityHouseSetColumns()
{
    static const QStringList cols = {QStringLiteral("id"), QStringLiteral("showsort"), QStringLiteral("searchsort")};
    return cols;
}

const QStringList &companyConfigColumns()
{
    static const QStringList cols =
        QStringLiteral(
            "id,lastupdatatime,community_lastupdatatime,companyid,version,house_add_key,community_add_key,building")
            .split(QLatin1Char(','));
    return cols;
}

bool isIdentifier(const QString &name)
{
    // Compiled once. The anchors force the whole name to match, so a name is 1 to 64 ASCII
    // characters: "house_2" passes, while "2house", "a b" and "" fail.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,63}$"));
    return re.match(name).hasMatch();
}

bool isColumnType(const QString &type)
{
    // The type is lower-cased before the lookup, so "VARCHAR" passes, while a sized type such as
    // "varchar(20)" does not.
    static const QStringList types = {QStringLiteral("int"),   QStringLiteral("integer"), QStringLiteral("varchar"),
                                      QStringLiteral("float"), QStringLiteral("real"),    QStringLiteral("text")};
    return types.contains(type.toLower());
}

QString jsonText(const QJsonValue &value)
{
    // Null and undefined values fall to the default and become an empty string. Strings are stored
    // without JSON quotes, and parseJson gives back numbers and booleans as strings as well, so
    // only objects and arrays keep their kind on the way back.
    switch (value.type()) {
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double d = value.toDouble();
        qint64 whole = 0;
        // A double that checked::toInt64 accepts is written as an integer, so 3.0 becomes "3".
        // Otherwise 15 significant digits in 'g' form keep 2.5 as "2.5".
        if (checked::toInt64(value, &whole))
            return QString::number(whole);
        return QString::number(d, 'g', 15);
    }
    default:
        return QString();
    }
}

QJsonValue parseJson(const QString &text)
{
    // Trimming only decides which kind of value this is; a fallback string keeps the original
    // untrimmed text.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QJsonValue();
    // Only text that opens with a brace or bracket is parsed, so "42" or "true" stay strings.
    // Malformed text such as "{bad" also falls through and is returned as a string.
    if (t.startsWith(QLatin1Char('{')) || t.startsWith(QLatin1Char('['))) {
        QJsonParseError err;
        const QJsonDocument doc = QJsonDocument::fromJson(t.toUtf8(), &err);
        if (err.error == QJsonParseError::NoError)
            return doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
    }
    return QJsonValue(text);
}

// Checks the layout only: slashes at 4 and 7, a space at 10, colons at 13 and 16, and ASCII digits
// everywhere else. It does not check whether month, day or hour are in range, and it allows no
// surrounding whitespace.
static bool isCanonicalTime(const QString &t)
{
    if (t.size() != 19)
        return false;
    for (int i = 0; i < 19; ++i) {
        const QChar c = t.at(i);
        switch (i) {
        case 4:
        case 7:
            if (c != QLatin1Char('/'))
                return false;
            break;
        case 10:
            if (c != QLatin1Char(' '))
                return false;
            break;
        case 13:
        case 16:
            if (c != QLatin1Char(':'))
                return false;
            break;
        default:
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        }
    }
    return true;
}

// Reads "d+" from t at pos; false when there is no digit or more than max.
static bool readNumber(const QString &t, int &pos, int maxDigits, int *out)
{
    int n = 0, digits = 0;
    // The unicode() < 128 test keeps non-ASCII digits, which isDigit also accepts, out of the
    // arithmetic. With at most four digits, n cannot overflow.
    while (pos < t.size() && t.at(pos).isDigit() && t.at(pos).unicode() < 128) {
        n = n * 10 + (t.at(pos).unicode() - '0');
        ++pos;
        // pos has already moved on when this fails. Callers then abandon the parse, so the moved
        // position is never used.
        if (++digits > maxDigits)
            return false;
    }
    *out = n;
    // Zero digits (a separator or the end at pos) counts as failure; leading zeros count as
    // digits.
    return digits > 0;
}

// Writes exactly width digits from right to left, padded with zeros: value 3 with width 2 gives
// "03". Digits beyond width are dropped, and the digit limits in the parse keep values short
// enough that this never happens.
static void putDigits(char *out, int value, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        out[i] = char('0' + value % 10);
        value /= 10;
    }
}

bool formatTime(const QString &text, char *out)
{
    // Most replies already use the stored form; the rest is parsed by hand
    // (QDateTime parsing consults the time zone for every record).
    if (isCanonicalTime(text)) {
        // Canonical text is ASCII, so narrowing each QChar to char loses nothing.
        for (int i = 0; i < 19; ++i)
            out[i] = char(text.at(i).unicode());
        return true;
    }
    // The slow path trims, so canonical text with surrounding spaces is also accepted here and
    // rewritten without them.
    const QString t = text.trimmed();
    int pos = 0, y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
    // Consumes one character if it is either separator; passing the same character twice demands
    // exactly that character.
    auto sep = [&t, &pos](QChar a, QChar b) {
        if (pos < t.size() && (t.at(pos) == a || t.at(pos) == b)) {
            ++pos;
            return true;
        }
        return false;
    };
    const QChar slash(QLatin1Char('/')), dash(QLatin1Char('-')), colon(QLatin1Char(':')), space(QLatin1Char(' '));
    // The year needs exactly four digits: readNumber takes one to four, and the pos check refuses
    // fewer. Either date separator may be "/" or "-", independently of the other. Then exactly one
    // space follows, then hour and minute of one or two digits each.
    if (!readNumber(t, pos, 4, &y) || pos != 4 || !sep(slash, dash) || !readNumber(t, pos, 2, &mo) ||
        !sep(slash, dash) || !readNumber(t, pos, 2, &d) || !sep(space, space) || !readNumber(t, pos, 2, &h) ||
        !sep(colon, colon) || !readNumber(t, pos, 2, &mi))
        return false;
    // Seconds are optional. If anything follows the minutes, it must be a colon and one or two
    // digits; otherwise sec stays 0, so "H:mm" is written as "HH:mm:00".
    if (pos < t.size() && (!sep(colon, colon) || !readNumber(t, pos, 2, &sec)))
        return false;
    // QDate::isValid rejects days that do not exist, including the 29th of February outside leap
    // years; hours above 23 and a second of 60 are refused. Nothing is written to out unless every
    // check passes.
    if (pos != t.size() || !QDate::isValid(y, mo, d) || h > 23 || mi > 59 || sec > 59)
        return false;
    putDigits(out, y, 4);
    out[4] = '/';
    putDigits(out + 5, mo, 2);
    out[7] = '/';
    putDigits(out + 8, d, 2);
    out[10] = ' ';
    putDigits(out + 11, h, 2);
    out[13] = ':';
    putDigits(out + 14, mi, 2);
    out[16] = ':';
    putDigits(out + 17, sec, 2);
    return true;
}

QString normalizeTime(const QString &text)
{
    // Returning the same QString avoids building a new string in the common case; formatTime
    // repeats this check for its own callers.
    if (isCanonicalTime(text))
        return text;
    char out[19];
    // The 19-character stack buffer has no terminator, matching what formatTime writes. On failure
    // the original untrimmed text is returned.
    return formatTime(text, out) ? QString::fromLatin1(out, 19) : text;
}

bool toInt(const QVariant &value, qint64 *out)
{
    // One checked reader for every number from the server: 1e300 or 2^63
    // is refused, never cast.
    return checked::toInt64(value, out);
}

} // namespace cacheschema
