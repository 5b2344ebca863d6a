#pragma once

#include <QJsonValue>
#include <QString>
#include <QVariant>

// Numbers from the server are input, not truth: a count, id or size may come
// as a string, a fraction, a negative, 1e308 or 2^63. Every conversion of a
// reply value to an integer goes through here, so nothing out of range is
// ever cast (undefined behaviour) or stored as garbage.
namespace checked {

// Whole number from a reply value: a JSON or variant number, a numeric
// string ("12", " 12 ", "12.0"), or a boolean. False when absent, not
// finite, fractional, or outside the 64-bit range.
bool toInt64(const QVariant &value, qint64 *out);
bool toInt64(const QJsonValue &value, qint64 *out);
// Same, within [lo, hi].
bool toInt64In(const QVariant &value, qint64 lo, qint64 hi, qint64 *out);
// Within the range of int.
bool toInt(const QVariant &value, int *out);
bool toInt(const QJsonValue &value, int *out);

// The value, or fallback when it is not a whole number in range.
qint64 int64Or(const QVariant &value, qint64 fallback = 0);
qint64 int64Or(const QJsonValue &value, qint64 fallback = 0);
int intOr(const QVariant &value, int fallback = 0);
int intOr(const QJsonValue &value, int fallback = 0);

// A count or size: a whole number >= 0, clamped to max; fallback when the
// value is not a number at all or negative.
qint64 count(const QJsonValue &value, qint64 max = 2147483647, qint64 fallback = 0);
qint64 count(const QVariant &value, qint64 max = 2147483647, qint64 fallback = 0);

} // namespace checked
