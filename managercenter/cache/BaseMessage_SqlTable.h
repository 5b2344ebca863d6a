#pragma once

#include "BaseSqlObject.h"

#include <QList>
#include <QStringList>
#include <QVariantMap>

// The single-row "basemessage" table: one column per setting kind, each the
// latest server reply as JSON text.
class BaseMessage_SqlTable : public BaseSqlObject
{
    Q_OBJECT
public:
    explicit BaseMessage_SqlTable(QObject *parent = nullptr, bool jointSale = false);

    // The 35 columns, in table order.
    static const QStringList &columns();

    // The stored row; empty when nothing is cached.
    QVariantMap getData();
    // One column as stored text ("job", "area", "applist", ...).
    QString getValue(const QString &column);
    // Writes one column, inserting the row first when the table is empty.
    bool setValue(const QString &column, const QString &jsonText);

    // The company's jobs (kind 4), in cache order: maps with "id", "name".
    QList<QVariantMap> jobList();
    QStringList jobNames();

private:
    void ensureTable();
};
