#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

// Shared code of the single-row tables (row id 1): read the row, write one
// column by name (names checked against the table's column list), insert
// the row with bound empty values first when the table is empty.
namespace singlerow {
QVariantMap read(QSqlDatabase db, const QString &table);
bool write(QSqlDatabase db, const QString &table, const QStringList &columns, const QString &column,
           const QVariant &value);
} // namespace singlerow
