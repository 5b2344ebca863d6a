#pragma once

#include "BaseSqlObject.h"

#include <QList>
#include <QSet>
#include <QVariantMap>

// The single-row "housebookset" table: house-book settings and the user's
// read / like / notice histories.
class HouseBookSet_SqlTable : public BaseSqlObject
{
    Q_OBJECT
public:
    explicit HouseBookSet_SqlTable(QObject *parent = nullptr, bool jointSale = false);

    QVariantMap getData();
    // One column as stored text; "item" falls back to defaultItemConfig().
    QString getValue(const QString &column);
    bool setValue(const QString &column, const QString &text);

    // House ids listed in "readhistory" / "likehistory" (numbers, or objects
    // with an "id" / "houseid").
    QSet<int> readHouseIds();
    QSet<int> likeHouseIds();

    // The house-book form items used while none is stored.
    static QString defaultItemConfig();

private:
    QSet<int> idsOf(const QString &column);
};
