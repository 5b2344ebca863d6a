/*
 * Turns reply values into integers by checking them rather than casting. The two toInt64 overloads
 * sort the input by type: integer types are taken as they are, and doubles go through fromDouble.
 * Strings go through fromText, which tries plain decimal first and then falls back to fromDouble.
 * The narrower functions (toInt64In, toInt, int64Or, intOr) all call toInt64 and then apply a
 * range check or a fallback. count instead floors non-negative doubles and clamps them to max.
 */
#include "CheckedNumber.h"


#include <cmath>
#include <limits>

namespace checked {

namespace {

// Rejects NaN, infinities, fractions and anything outside [-2^63, 2^63). For example, 12.0 gives
// 12, 12.5 gives false, and 9.3e18 gives false because it is at or above the limit.
bool fromDouble(double d, qint64 *out)
{
    // 2^63 is exactly representable; every double below it and >= -2^63
    // converts without overflow.
    constexpr double limit = 9223372036854775808.0;
    if (!std::isfinite(d) || d < -limit || d >= limit || d != std::floor(d))
        return false;
    if (out)
        *out = qint64(d);
    return true;
}

// Whitespace is trimmed first, so " 12 " gives 12. Text longer than 64 characters is refused
// before any parsing is tried.
bool fromText(const QString &text, qint64 *out)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 64)
        return false;
    bool ok = false;
    const qint64 v = t.toLongLong(&ok, 10);
    if (ok) {
        if (out)
            *out = v;
        return true;
    }
    // "12.0" or "1e3" from servers that print numbers as text.
    const double d = t.toDouble(&ok);
    return ok && fromDouble(d, out);
}

} // namespace

bool toInt64(const QVariant &value, qint64 *out)
{
    switch (int(value.userType())) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        if (out)
            *out = value.toLongLong();
        return true;
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
        if (out)
            *out = qint64(value.toUInt());
        return true;
    // An unsigned 64-bit value above INT64_MAX, such as 2^63, is refused instead of wrapping to a
    // negative number.
    case QMetaType::ULongLong: {
        const qulonglong u = value.toULongLong();
        if (u > qulonglong(std::numeric_limits<qint64>::max()))
            return false;
        if (out)
            *out = qint64(u);
        return true;
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(value.toDouble(), out);
    case QMetaType::Bool:
        if (out)
            *out = value.toBool() ? 1 : 0;
        return true;
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return fromText(value.toString(), out);
    default:
        // A QJsonValue wrapped in a QVariant is handed to the JSON overload, so it follows the
        // same rules.
        if (value.userType() == qMetaTypeId<QJsonValue>())
            return toInt64(value.value<QJsonValue>(), out);
        return false;
    }
}

bool toInt64(const QJsonValue &value, qint64 *out)
{
    switch (value.type()) {
    case QJsonValue::Double:
        return fromDouble(value.toDouble(), out);
    case QJsonValue::String:
        return fromText(value.toString(), out);
    case QJsonValue::Bool:
        if (out)
            *out = value.toBool() ? 1 : 0;
        return true;
    default:
        return false;
    }
}

bool toInt64In(const QVariant &value, qint64 lo, qint64 hi, qint64 *out)
{
    qint64 v = 0;
    // The range is checked on the 64-bit value before any narrowing. For example, with [0, 100],
    // 101 fails and the caller's out is left unchanged.
    if (!toInt64(value, &v) || v < lo || v > hi)
        return false;
    if (out)
        *out = v;
    return true;
}

bool toInt(const QVariant &value, int *out)
{
    qint64 v = 0;
    if (!toInt64In(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), &v))
        return false;
    if (out)
        *out = int(v);
    return true;
}

bool toInt(const QJsonValue &value, int *out)
{
    qint64 v = 0;
    if (!toInt64(value, &v) || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return false;
    if (out)
        *out = int(v);
    return true;
}

qint64 int64Or(const QVariant &value, qint64 fallback)
{
    qint64 v = 0;
    return toInt64(value, &v) ? v : fallback;
}

qint64 int64Or(const QJsonValue &value, qint64 fallback)
{
    qint64 v = 0;
    return toInt64(value, &v) ? v : fallback;
}

int intOr(const QVariant &value, int fallback)
{
    int v = 0;
    return toInt(value, &v) ? v : fallback;
}

int intOr(const QJsonValue &value, int fallback)
{
    int v = 0;
    return toInt(value, &v) ? v : fallback;
}

// Unlike toInt64, fractions are floored here rather than refused: 2.7 gives 2, -0.5 gives
// fallback, and 3e9 with the default max gives 2147483647.
qint64 count(const QJsonValue &value, qint64 max, qint64 fallback)
{
    if (value.type() == QJsonValue::Double) {
        const double d = value.toDouble();
        if (!std::isfinite(d) || d < 0)
            return fallback;
        if (d >= double(max))
            return max;
        return qint64(std::floor(d));
    }
    qint64 v = 0;
    if (!toInt64(value, &v) || v < 0)
        return fallback;
    return qMin(v, max);
}

qint64 count(const QVariant &value, qint64 max, qint64 fallback)
{
    // Float and Double are routed through the JSON overload so they get its floor and clamp; all
    // other types go through toInt64.
    if (value.userType() == QMetaType::Double || value.userType() == QMetaType::Float)
        return count(QJsonValue(value.toDouble()), max, fallback);
    qint64 v = 0;
    if (!toInt64(value, &v) || v < 0)
        return fallback;
    return qMin(v, max);
}

} // namespace checked
