/*
 * Reads and writes the single-row "housebookset" table of the user database through the singlerow
 * helpers, and creates the table on the first write. getValue substitutes a built-in form
 * description when the "item" column is empty. readHouseIds and likeHouseIds parse the history
 * columns into sets of ids. defaultItemConfig builds that built-in form as compact JSON text.
 */
#include "HouseBookSet_SqlTable.h"

#include "CacheSchema.h"
#include "SingleRowTable.h"

#include <QJsonArray>
#include <QJsonObject>

HouseBookSet_SqlTable::HouseBookSet_SqlTable(QObject *parent, bool jointSale) : BaseSqlObject(parent, jointSale) {}

QVariantMap HouseBookSet_SqlTable::getData()
{
    if (!alive())
        return {};
    return singlerow::read(database(UserDB), tableName(QStringLiteral("housebookset"), UserDB));
}

QString HouseBookSet_SqlTable::getValue(const QString &column)
{
    const QString v = getData().value(column).toString();
    // A missing column and an empty one look the same here; both give the default form.
    if (v.isEmpty() && column == QLatin1String("item"))
        return defaultItemConfig();
    return v;
}

bool HouseBookSet_SqlTable::setValue(const QString &column, const QString &text)
{
    if (!alive())
        return false;
    QSqlDatabase db = database(UserDB);
    if (!db.isOpen())
        return false;
    const QString t = tableName(QStringLiteral("housebookset"), UserDB);
    if (!isHaveTable(QStringLiteral("housebookset"), UserDB)) {
        createTable(
            QStringLiteral("create table %1(item varchar,page int,enterfresh int,housepush int,houserepeat varchar,"
                           "myrentsearch varchar,myrentshow varchar,mysalesearch varchar,mysaleshow varchar,"
                           "readhistory varchar,likehistory varchar,noticehistory varchar,bookset varchar,"
                           "salexiezuoset varchar,rentxiezuoset varchar,id int unique)")
                .arg(t),
            UserDB);
    }
    return singlerow::write(db, t, cacheschema::houseBookSetColumns(), column, text);
}

QSet<int> HouseBookSet_SqlTable::idsOf(const QString &column)
{
    QSet<int> out;
    // The column may hold a JSON array, or a JSON string of comma-separated ids whose trimmed
    // parts join the array. For example, the string "3, 7" yields 3 and 7.
    const QJsonValue v = cacheschema::parseJson(getData().value(column).toString());
    QJsonArray arr = v.toArray();
    if (v.isString()) {
        for (const QString &p : v.toString().split(QLatin1Char(','), Qt::SkipEmptyParts))
            arr.append(p.trimmed());
    }
    for (const QJsonValue &e : arr) {
        QVariant var = e.toVariant();
        // For an object entry, houseid takes precedence over id.
        if (e.isObject()) {
            const QJsonObject o = e.toObject();
            var = o.contains(QStringLiteral("houseid")) ? o.value(QStringLiteral("houseid")).toVariant()
                                                        : o.value(QStringLiteral("id")).toVariant();
        }
        qint64 id = 0;
        // Entries that cacheschema::toInt rejects are skipped; duplicates collapse in the set.
        if (cacheschema::toInt(var, &id))
            out.insert(int(id));
    }
    return out;
}

QSet<int> HouseBookSet_SqlTable::readHouseIds()
{
    return idsOf(QStringLiteral("readhistory"));
}

QSet<int> HouseBookSet_SqlTable::likeHouseIds()
{
    return idsOf(QStringLiteral("likehistory"));
}

// The list is rebuilt on every call; nothing is stored until setValue writes "item".
QString HouseBookSet_SqlTable::defaultItemConfig()
{
    // The house book's search form: id, caption, shown or not, control kind.
    struct Item
    {
        int id;
        const char *title;
        bool choose;
        int type;
        bool single;
        const char *placeholder;
    };
    // Each entry becomes an object with the id and content keys that buildWhere reads from a
    // filter, where 1 filters the community, 25 the price, 26 the area and 29 createtime; content
    // starts out as an empty array.
    static const Item items[] = {
        {1, "小区", true, 1, true, "请输入小区名称"},
        {2, "区域", true, 2, true, ""},
        {3, "片区", true, 2, true, ""},
        {4, "栋号", false, 1, true, "栋号"},
        {5, "单元", false, 1, true, "单元"},
        {6, "房号", false, 1, true, "房号"},
        {7, "房源编号", false, 1, true, "房源编号"},
        {8, "业主", false, 1, true, "业主姓名"},
        {9, "房屋类型", true, 2, true, ""},
        {10, "室", true, 2, true, ""},
        {25, "价格", true, 3, true, ""},
        {26, "面积", true, 3, true, ""},
        {29, "录入时间", false, 4, true, ""},
    };
    QJsonArray arr;
    for (const Item &i : items) {
        arr.append(QJsonObject{{QStringLiteral("id"), i.id},
                               {QStringLiteral("title"), QString::fromUtf8(i.title)},
                               {QStringLiteral("choose"), i.choose},
                               {QStringLiteral("type"), i.type},
                               {QStringLiteral("SingleLine"), i.single},
                               {QStringLiteral("placeholder"), QString::fromUtf8(i.placeholder)},
                               {QStringLiteral("content"), QJsonArray()}});
    }
    // The form is returned as compact JSON text, the same form setValue stores.
    return cacheschema::jsonText(arr);
}
