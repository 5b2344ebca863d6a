/*
 * Reads the current user's row of the user table, keyed by DataCenter::UserPhoneNumber, whose
 * init, userauth and bumens columns hold JSON text, and derives from it company facts, permission
 * items, permission ranges and the user's departments. Every reader parses the row afresh through
 * getUserRow(), so nothing is held between calls. permission() combines authItems() with the
 * department tree and companyJobs(), and the mayManage methods build on it; setColumn() is the one
 * writer.
 */
#include "UserMessage_DataSqlTable.h"

#include "BaseMessage_SqlTable.h"
#include "CacheSchema.h"

#include "DataCenter.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <functional>

UserMessage_DataSqlTable::UserMessage_DataSqlTable(QObject *parent, bool jointSale) : BaseSqlObject(parent, jointSale)
{
}

void UserMessage_DataSqlTable::ensureTable()
{
    // The four columns and their order are what setColumn's four-value insert relies on.
    const QString t = tableName(QStringLiteral("user"), UserDB);
    if (!isHaveTable(QStringLiteral("user"), UserDB))
        createTable(
            QStringLiteral("create table %1(phone varchar unique,init varchar,userauth varchar,bumens varchar)").arg(t),
            UserDB);
}

// An empty map means not alive, no open connection, or no row for the current phone.
QVariantMap UserMessage_DataSqlTable::getUserRow()
{
    QVariantMap out;
    if (!alive())
        return out;
    QSqlDatabase db = database(UserDB);
    if (!db.isOpen())
        return out;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select * from %1 where phone=?").arg(tableName(QStringLiteral("user"), UserDB)));
    q.addBindValue(DataCenter::UserPhoneNumber);
    if (!q.exec() || !q.next())
        return out;
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i)
        out.insert(r.fieldName(i), q.value(i));
    return out;
}

bool UserMessage_DataSqlTable::setColumn(const QString &column, const QString &jsonText)
{
    // phone is the key and is refused; only names from cacheschema::userColumns() reach the SQL
    // text.
    if (!alive() || column == QLatin1String("phone") || !cacheschema::userColumns().contains(column))
        return false;
    QSqlDatabase db = database(UserDB);
    if (!db.isOpen())
        return false;
    // Runs on every write, so a fresh user database gets the table before the count query.
    ensureTable();
    const QString t = tableName(QStringLiteral("user"), UserDB);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select count(*) from %1 where phone=?").arg(t));
    q.addBindValue(DataCenter::UserPhoneNumber);
    if (!q.exec() || !q.next())
        return false;
    // A user without a row first gets one with empty init, userauth and bumens.
    if (q.value(0).toInt() == 0) {
        QSqlQuery ins(db);
        ins.prepare(QStringLiteral("insert into %1 values(?,?,?,?)").arg(t));
        ins.addBindValue(DataCenter::UserPhoneNumber);
        ins.addBindValue(QString());
        ins.addBindValue(QString());
        ins.addBindValue(QString());
        if (!ins.exec())
            return false;
    }
    QSqlQuery up(db);
    up.prepare(QStringLiteral("update %1 set %2=? where phone=?").arg(t, column));
    up.addBindValue(jsonText);
    up.addBindValue(DataCenter::UserPhoneNumber);
    return up.exec();
}

QVariantMap UserMessage_DataSqlTable::initData()
{
    // Unparsable or non-object text gives an empty map.
    return cacheschema::parseJson(getUserRow().value(QStringLiteral("init")).toString()).toObject().toVariantMap();
}

// JSON numbers arrive as doubles, so a whole one such as 1234567890123.0 prints as
// "1234567890123", while 12.5 falls through to toString(); booleans give "1" or "0".
static QString variantText(const QVariant &v)
{
    if (v.type() == QVariant::Double) {
        const double d = v.toDouble();
        if (d == double(qint64(d)))
            return QString::number(qint64(d));
    }
    if (v.type() == QVariant::Bool)
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return v.toString();
}

// " True " and "1" are true, "2" and "yes" false; a real bool is taken as is.
static bool variantTrue(const QVariant &v)
{
    if (v.type() == QVariant::Bool)
        return v.toBool();
    const QString s = variantText(v).trimmed().toLower();
    return s == QLatin1String("1") || s == QLatin1String("true");
}

QString UserMessage_DataSqlTable::initValue(const QString &key)
{
    return variantText(initData().value(key));
}

bool UserMessage_DataSqlTable::isManager()
{
    return variantTrue(initData().value(QStringLiteral("ismanager")));
}

QString UserMessage_DataSqlTable::companyName()
{
    const QVariantMap init = initData();
    // A top-level companyname wins; otherwise company.name, and an empty string when neither
    // exists.
    QString name = variantText(init.value(QStringLiteral("companyname")));
    if (name.isEmpty())
        name = variantText(init.value(QStringLiteral("company")).toMap().value(QStringLiteral("name")));
    return name;
}

bool UserMessage_DataSqlTable::companyMapPoint(QString *lng, QString *lat)
{
    const QVariantMap init = initData();
    QString x = variantText(init.value(QStringLiteral("lng")));
    QString y = variantText(init.value(QStringLiteral("lat")));
    // The pair comes from one place: when either top-level value is empty, both come from the
    // company object. Null pointers are allowed, and the result is true only when both values are
    // non-empty.
    if (x.isEmpty() || y.isEmpty()) {
        const QVariantMap company = init.value(QStringLiteral("company")).toMap();
        x = variantText(company.value(QStringLiteral("lng")));
        y = variantText(company.value(QStringLiteral("lat")));
    }
    if (lng)
        *lng = x;
    if (lat)
        *lat = y;
    return !x.isEmpty() && !y.isEmpty();
}

// The permission items of the manager center's own application. The cache
// holds the permission set as the server sends it: application entries with
// their items in "content"; a plain item list or "1,3,170" is accepted too.
QVariantList UserMessage_DataSqlTable::authItems()
{
    const QString text = getUserRow().value(QStringLiteral("userauth")).toString();
    const QJsonValue v = cacheschema::parseJson(text);
    QVariantList items;
    // Entries carrying "content" are application entries, and only the one with id 1 supplies
    // items, so applications without id 1 give an empty list; with no application entry the array
    // itself is the item list.
    if (v.isArray()) {
        const QJsonArray arr = v.toArray();
        bool apps = false;
        for (const QJsonValue &e : arr) {
            const QJsonObject o = e.toObject();
            if (o.contains(QStringLiteral("content"))) {
                apps = true;
                if (o.value(QStringLiteral("id")).toVariant().toInt() == 1)
                    items = o.value(QStringLiteral("content")).toArray().toVariantList();
            }
        }
        if (!apps)
            items = arr.toVariantList();
    } else if (v.isObject()) {
        const QJsonObject o = v.toObject();
        if (o.value(QStringLiteral("content")).isArray())
            items = o.value(QStringLiteral("content")).toArray().toVariantList();
        else if (o.value(QStringLiteral("auth")).isArray())
            items = o.value(QStringLiteral("auth")).toArray().toVariantList();
    } else if (v.isString()) {
        // For example "1,3,x" gives items 1 and 3, each marked selected; parts toInt refuses are
        // dropped.
        for (const QString &part : v.toString().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            qint64 id = 0;
            if (cacheschema::toInt(part, &id))
                items << QVariantMap{{QStringLiteral("id"), id}, {QStringLiteral("selected"), true}};
        }
    }
    return items;
}

bool UserMessage_DataSqlTable::haveRight(int right)
{
    const QVariantList items = authItems();
    // The first item with a matching id decides: a map is held unless its selected is false, a
    // bare number is held. For right 3, [{"id":3,"selected":0},{"id":3}] gives false.
    for (const QVariant &v : items) {
        const QVariantMap m = v.toMap();
        qint64 id = 0;
        if (!m.isEmpty()) {
            if (cacheschema::toInt(m.value(QStringLiteral("id")), &id) && id == right)
                return !m.contains(QStringLiteral("selected")) || variantTrue(m.value(QStringLiteral("selected")));
        } else if (cacheschema::toInt(v, &id) && id == right) {
            return true;
        }
    }
    return false;
}

// Pre-order flattening through "sons"; a non-map node is skipped along with everything below it.
static void collectTree(const QVariantList &nodes, QList<QVariantMap> *flat)
{
    for (const QVariant &n : nodes) {
        const QVariantMap m = n.toMap();
        if (m.isEmpty())
            continue;
        flat->append(m);
        collectTree(m.value(QStringLiteral("sons")).toList(), flat);
    }
}

// The department and every department below it, as far as the user's
// department tree knows them.
static QList<int> subtreeIds(const QList<QVariantMap> &tree, int deptId)
{
    QList<int> out;
    std::function<bool(const QVariantList &, bool)> walk = [&](const QVariantList &nodes, bool inside) {
        for (const QVariant &n : nodes) {
            const QVariantMap m = n.toMap();
            const int id = m.value(QStringLiteral("dept_id")).toInt();
            // Once deptId is met, inside stays true for every node below it: for a tree 10 › 11 ›
            // 12 with sibling 20 and deptId 11, the result is [11, 12].
            const bool in = inside || id == deptId;
            if (in && !out.contains(id))
                out << id;
            walk(m.value(QStringLiteral("sons")).toList(), in);
        }
        return true;
    };
    QVariantList roots;
    for (const QVariantMap &m : tree)
        roots << m;
    walk(roots, false);
    // A department absent from the tree is still returned alone, so the list is never empty.
    if (!out.contains(deptId))
        out.prepend(deptId);
    return out;
}

UserPermissionRecord UserMessage_DataSqlTable::permission(int itemId)
{
    UserPermissionRecord r;
    r.itemId = itemId;
    if (!alive())
        return r;
    // A manager holds every item over the whole company and may assign all company jobs, without
    // consulting authItems.
    if (isManager()) {
        r.held = true;
        r.rangeKind = UserPermissionRecord::RangeWholeCompany;
        r.canAssignJobs = true;
        for (const QVariantMap &job : companyJobs())
            r.jobNames << job.value(QStringLiteral("name")).toString();
        return r;
    }
    QVariantMap item;
    for (const QVariant &v : authItems()) {
        const QVariantMap m = v.toMap();
        qint64 id = 0;
        if (cacheschema::toInt(m.value(QStringLiteral("id")), &id) && id == itemId) {
            item = m;
            break;
        }
    }
    // A missing item, or one whose selected is false, returns with held false.
    if (item.isEmpty() ||
        (item.contains(QStringLiteral("selected")) && !variantTrue(item.value(QStringLiteral("selected")))))
        return r;
    r.held = true;
    qint64 code = 0;
    cacheschema::toInt(item.value(QStringLiteral("range")), &code);
    r.rangeCode = int(code);
    // "sons" holds job names as a comma list; assigning jobs is allowed only when it names at
    // least one.
    const QString sons = item.value(QStringLiteral("sons")).toString();
    r.jobNames = sons.split(QLatin1Char(','), Qt::SkipEmptyParts);
    r.canAssignJobs = !r.jobNames.isEmpty();

    const QList<QVariantMap> tree = myDepartmentTree();
    const QList<int> own = myDepartmentIds();
    auto addIds = [&r](const QList<int> &ids) {
        for (int id : ids) {
            if (!r.deptIds.contains(id))
                r.deptIds << id;
        }
    };
    switch (r.rangeCode) {
    case 1:
    case 6: {
        // Own departments only: the departments the user belongs to.
        r.rangeKind = UserPermissionRecord::RangeDepartments;
        QList<QVariantMap> flat;
        QVariantList roots;
        for (const QVariantMap &m : tree)
            roots << m;
        collectTree(roots, &flat);
        bool anySelected = false;
        // Departments marked selected anywhere in the tree are used; when none is marked, only the
        // top-level departments count.
        for (const QVariantMap &m : flat) {
            if (variantTrue(m.value(QStringLiteral("selected")))) {
                anySelected = true;
                addIds({m.value(QStringLiteral("dept_id")).toInt()});
            }
        }
        if (!anySelected) {
            for (const QVariantMap &m : tree)
                addIds({m.value(QStringLiteral("dept_id")).toInt()});
        }
        break;
    }
    case 3:
    case 4:
        r.rangeKind = UserPermissionRecord::RangeDepartments;
        // Every department of the user's tree, nested ones included, without repeats.
        addIds(own);
        break;
    case 5: {
        r.rangeKind = UserPermissionRecord::RangeDepartments;
        // The item's own bumens lists the chosen departments; with_down adds each one's subtree as
        // the user's tree knows it.
        const QJsonValue chosen = cacheschema::parseJson(item.value(QStringLiteral("bumens")).toString());
        for (const QJsonValue &e : chosen.toArray()) {
            const QVariantMap m = e.toObject().toVariantMap();
            if (m.isEmpty())
                continue;
            r.chosenDepts << m;
            const int id = m.value(QStringLiteral("dept_id")).toInt();
            if (variantTrue(m.value(QStringLiteral("with_down"))))
                addIds(subtreeIds(tree, id));
            else
                addIds({id});
        }
        break;
    }
    case 2:
        r.rangeKind = UserPermissionRecord::RangeSelf;
        break;
    // Any other code, including 0 from a missing or unreadable range, means the whole company.
    default:
        r.rangeKind = UserPermissionRecord::RangeWholeCompany;
        break;
    }
    return r;
}

bool UserMessage_DataSqlTable::mayManageDepartment(int deptId)
{
    return mayManageAnyDepartment({deptId});
}

bool UserMessage_DataSqlTable::mayManageAnyDepartment(const QList<int> &deptIds)
{
    if (isManager())
        return true;
    // Item 1 decides department management; an empty deptIds list is refused unless the range is
    // the whole company.
    const UserPermissionRecord r = permission(1);
    if (!r.held)
        return false;
    if (r.isWholeCompany())
        return true;
    for (int id : deptIds) {
        if (r.deptIds.contains(id))
            return true;
    }
    return false;
}

QList<QVariantMap> UserMessage_DataSqlTable::myDepartmentTree()
{
    QList<QVariantMap> out;
    // bumens holds either the array itself or an object carrying it under "bumens"; non-object
    // entries are dropped.
    const QJsonValue v = cacheschema::parseJson(getUserRow().value(QStringLiteral("bumens")).toString());
    QJsonArray arr;
    if (v.isArray())
        arr = v.toArray();
    else if (v.isObject())
        arr = v.toObject().value(QStringLiteral("bumens")).toArray();
    for (const QJsonValue &e : arr) {
        if (e.isObject())
            out << e.toObject().toVariantMap();
    }
    return out;
}

QList<QVariantMap> UserMessage_DataSqlTable::myDepartmentList()
{
    QList<QVariantMap> flat;
    QVariantList roots;
    for (const QVariantMap &m : myDepartmentTree())
        roots << m;
    collectTree(roots, &flat);
    // Each flattened department, in pre-order, gets its caption added.
    for (QVariantMap &m : flat)
        m.insert(QStringLiteral("caption"), departmentCaption(m));
    return flat;
}

QList<int> UserMessage_DataSqlTable::myDepartmentIds()
{
    QList<int> out;
    // Ids keep the first-seen order of the flattened list, repeats dropped.
    for (const QVariantMap &m : myDepartmentList()) {
        const int id = m.value(QStringLiteral("dept_id")).toInt();
        if (!out.contains(id))
            out << id;
    }
    return out;
}

QList<QVariantMap> UserMessage_DataSqlTable::companyJobs()
{
    // The job list comes from the base-message table built with the same jointSale flag.
    BaseMessage_SqlTable base(nullptr, isJointSale());
    return base.jobList();
}

QString UserMessage_DataSqlTable::departmentCaption(const QVariantMap &dept)
{
    QString name = dept.value(QStringLiteral("dept_name")).toString();
    // A department that includes those below it gets a fixed suffix after dept_name.
    if (variantTrue(dept.value(QStringLiteral("with_down"))))
        name += QStringLiteral("(含以下)");
    return name;
}
