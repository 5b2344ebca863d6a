#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QSqlDatabase>

#include <simdjson.h>

// Binding of house records straight from the parsed reply into the house
// table of a connection: no QJsonObject, no QVariant per member.
namespace housestore {

struct Outcome
{
    bool ok = true; // false when SQLite refused a statement
    int stored = 0;
    int skipped = 0; // refused records: no id, or a number out of range
};

// Invalid UTF-8 (lone surrogates) replaced as QString does.
QByteArray sanitizedUtf8(const QByteArray &bytes);
// Every string inside passed through QString::toUtf8() and back.
QJsonValue sanitizedStrings(const QJsonValue &v);

// Runs inside the caller's transaction when one is open on db.
Outcome storeRecords(const QSqlDatabase &db, const simdjson::dom::array &records);

} // namespace housestore
