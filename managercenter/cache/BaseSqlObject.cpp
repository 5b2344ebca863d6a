/*
 * Gives each cache table class its SQLite connections and runs the client's background downloads
 * into those tables. database() opens one connection per thread and database kind, sets damaged
 * files aside, and puts the company file into WAL mode; the schema helpers run over those
 * connections with checked identifiers. updataSqlData starts a batch of numbered kinds: most go
 * through requestKind and storeKind by the kindInfo table, and countFinish counts each finish
 * until allLoadFinish. Kind 1, the house sync, either downloads a whole database file or pulls
 * pages that a worker thread stores, and a flag shared per mode lets only one run at a time.
 */
#include "BaseSqlObject.h"

#include "BaseMessage_SqlTable.h"
#include "CacheSchema.h"
#include "CityHouseSet_DataSqlTable.h"
#include "CommunityMessage_DataSqlTable.h"
#include "CompanySQLConfig_DataSqltable.h"
#include "HouseBookSet_SqlTable.h"
#include "HouseMessage_DataSqlTable.h"
#include "UserMessage_DataSqlTable.h"

#include "Base_URL.h"
#include "CheckedNumber.h"
#include "NetRequestObjecet.h"
#include "SiblingLibrary.h"

#include "AlertWidget.h"
#include "CommonSignalTool.h"
#include "DataCenter.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

namespace {

// DataCenter::sqlConnectList is written from worker threads too.
QMutex &connectListMutex()
{
    // A function-local static, so the mutex exists before its first use from any thread.
    static QMutex m;
    return m;
}

bool onLoginWindow()
{
    // Reports and alerts are held back while the login window is the current window.
    return DataCenter::CurrentWindow == QLatin1String("Login");
}

// Where a kind's reply goes.
enum class Store { None, BaseColumn, BaseKeys, UserColumn, HouseBookColumn, HouseBookKeys, CityKeys, JointSale };

} // namespace

// One row of the kind table: the kind number, the URL base and path, the HTTP method, where
// storeKind puts the reply, and the column or reply keys it uses.
struct BaseSqlObject::KindInfo
{
    int n;
    Base_URL::Base base;
    const char *path;
    int method;
    Store store;
    const char *column; // column, or comma-separated reply keys
};

const BaseSqlObject::KindInfo *BaseSqlObject::kindInfo(int n)
{
    using B = Base_URL;
    // Kinds 1, 8, 9, 18 and 21 have no row: startKind handles them without a table request, or not
    // at all.
    static const KindInfo kinds[] = {
        {2, B::A, "app/getdistric", NetRequestObjecet::Get, Store::BaseColumn, "area"},
        {3, B::A, "publics/housecategory", NetRequestObjecet::Get, Store::BaseKeys,
         "zhuangxiu,fangchan,housetype,hutype,tag"},
        {4, B::A, "workcenter/jobposts", NetRequestObjecet::Post, Store::BaseColumn, "job"},
        {5, B::A, "account/initialize", NetRequestObjecet::Post, Store::UserColumn, "init"},
        {6, B::A, "app/gethousebookconfig", NetRequestObjecet::Get, Store::HouseBookKeys, "bookset"},
        {7, B::A, "app/gethousebookcategory", NetRequestObjecet::Get, Store::BaseKeys,
         "property1,property2,traffic,renttag,saletag,payway,laiyuan,housesource"},
        {10, B::S, "softpack/corvanPcAppPosts", NetRequestObjecet::Get, Store::BaseColumn, "applist"},
        {11, B::A, "workcenter/currentauth", NetRequestObjecet::Post, Store::UserColumn, "userauth"},
        {12, B::A, "app/getpublicofferconfig", NetRequestObjecet::Get, Store::CityKeys, "showsort,search,searchsort"},
        {13, B::D, "black/cityList", NetRequestObjecet::Get, Store::BaseColumn, "clouditem"},
        {14, B::A, "app/getclientbookconfig", NetRequestObjecet::Get, Store::BaseKeys,
         "customersaleset,customerrentset,customernewhouseset"},
        {15, B::A, "app/getclientbookbconfig", NetRequestObjecet::Get, Store::BaseColumn, "customerbaseset"},
        {16, B::A, "app/scontractSetting", NetRequestObjecet::Get, Store::BaseColumn, "salecontractset"},
        {17, B::A, "app/scontractrentsetting", NetRequestObjecet::Get, Store::BaseColumn, "rentcontractset"},
        {19, B::A, "call/getsetting", NetRequestObjecet::Get, Store::BaseColumn, "callbabybaseset"},
        {20, B::S, "community/search/range", NetRequestObjecet::Get, Store::BaseColumn, "watchcommunitys"},
        {22, B::S, "omp/emp/dept_staff_info", NetRequestObjecet::Get, Store::UserColumn, "bumens"},
        {23, B::S, "lmai/user/info", NetRequestObjecet::Get, Store::JointSale, ""},
        {24, B::H, "apiv3_0_1/ArCheckApplyRecordCtr/isSetPrime", NetRequestObjecet::Get, Store::BaseColumn, "oaauth"},
        {25, B::A, "fd/getfendanguize", NetRequestObjecet::Get, Store::HouseBookColumn, "salexiezuoset"},
        {26, B::A, "fd/GetRentFendanguize", NetRequestObjecet::Get, Store::HouseBookColumn, "rentxiezuoset"},
    };
    // A linear search. The pointer points into the static table and stays valid for the whole
    // process; an unlisted number gives nullptr.
    for (const KindInfo &s : kinds) {
        if (s.n == n)
            return &s;
    }
    return nullptr;
}

BaseSqlObject::BaseSqlObject(QObject *parent, bool jointSale)
    : QObject(parent), m_self(this), m_jointSale(jointSale), m_houseStamp(initialStamp()),
      m_communityStamp(initialStamp())
{
    // Every reported finish is counted toward the running batch.
    connect(this, &BaseSqlObject::loadDataFinish, this, &BaseSqlObject::countFinish);
}

BaseSqlObject::~BaseSqlObject()
{
    m_self = nullptr;
    // Waits until the sync thread has ended.
    stopSyncWorker();
    // A sync that dies with its object would otherwise block every later
    // house download of this mode until the client restarts.
    if (m_houseSyncOwner)
        refreshFlag() = false;
}

QString BaseSqlObject::initialStamp()
{
    // The stamp a sync starts from when nothing has been stored; deleteTable also puts the stamps
    // back to it.
    return QStringLiteral("2018/01/01 00:00:00");
}

QString BaseSqlObject::moduleVersion()
{
    // Part of the database folder name, so files of another module version sit in another folder.
    return QStringLiteral("4.2.0.1");
}

QString BaseSqlObject::fileKey(const QString &key)
{
    // Hashes the key's Latin-1 bytes with MD5 and keeps 16 of the 32 hex digits, those at indexes
    // 8 to 23, as a short file name.
    return QString::fromLatin1(QCryptographicHash::hash(key.toLatin1(), QCryptographicHash::Md5).toHex().mid(8, 16));
}

QString BaseSqlObject::dbFolder(DBTYPE type)
{
    // User files sit under the application folder, company files under the writable configuration
    // folder.
    const QString root = type == UserDB ? QCoreApplication::applicationDirPath()
                                        : QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QString version = moduleVersion();
    version.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("%1/sql/%2").arg(root, version);
}

QString BaseSqlObject::getDBAddress(DBTYPE type)
{
    if (!alive())
        return QString();
    QString key;
    if (type == UserDB) {
        // The user file is keyed by the phone number. The company file is keyed by the joint-sale
        // or the normal company id plus the suffix v2.0, so the two modes use separate files.
        key = DataCenter::UserPhoneNumber;
    } else {
        key = m_jointSale ? DataCenter::JointSaleCompanyId : DataCenter::CompanyID;
        if (!key.isEmpty())
            key += QStringLiteral("v2.0");
    }
    // No key means no file: either no user is known or there is no company id for this mode.
    if (key.isEmpty())
        return QString();
    // Every table operation asks for the path: remember it per key.
    static QMutex cacheMutex;
    static QHash<QString, QString> cache;
    // Keyed by both the type and the key, since a phone number and a company id could be the same
    // text.
    const QString cacheKey = QString::number(int(type)) + QLatin1Char('|') + key;
    QMutexLocker lock(&cacheMutex);
    const auto it = cache.constFind(cacheKey);
    // A cached path is reused only while its folder still exists; otherwise the folder is made
    // again below.
    if (it != cache.constEnd() && QFileInfo::exists(QFileInfo(it.value()).absolutePath()))
        return it.value();
    const QString folder = dbFolder(type);
    QDir().mkpath(folder);
    const QString path =
        QStringLiteral("%1/%2.db")
            .arg(folder, (type == UserDB ? QStringLiteral("cp-") : QStringLiteral("c-")) + fileKey(key));
    cache.insert(cacheKey, path);
    return path;
}

QString BaseSqlObject::connectionName(DBTYPE type) const
{
    QString base = type == UserDB ? QStringLiteral("rmosqliteqzt") : QStringLiteral("company_rmosqliteqzt");
    if (type == CompanyDB && m_jointSale)
        base += QStringLiteral("_jointsale");
    // The thread id is part of the name because Qt lets a connection be used only on the thread
    // that made it. For example, the sync thread and the GUI thread open the same company file
    // under two names.
    return QStringLiteral("%1-%2").arg(base).arg(quintptr(QThread::currentThreadId()));
}

QString BaseSqlObject::tableName(const QString &name, DBTYPE type) const
{
    // Only user-database tables take the _jointsale suffix; company tables of the two modes are
    // told apart by file instead. A name that already ends in the suffix is left as it is.
    if (type == UserDB && m_jointSale && !name.endsWith(QLatin1String("_jointsale")))
        return name + QStringLiteral("_jointsale");
    return name;
}

bool BaseSqlObject::firstOpenInProcess(const QString &path)
{
    static QMutex mutex;
    static QSet<QString> seen;
    QMutexLocker lock(&mutex);
    // True only the first time a path is seen in this process, across all objects and threads.
    if (seen.contains(path))
        return false;
    seen.insert(path);
    return true;
}

void BaseSqlObject::setAside(const QString &path)
{
    // The damaged file is renamed with a millisecond timestamp so earlier copies are not
    // overwritten; if the rename fails, the file is deleted.
    const QString aside = QStringLiteral("%1.damaged-%2")
                              .arg(path, QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmsszzz")));
    if (!QFile::rename(path, aside))
        QFile::remove(path);
    // The journal files go the same way, so SQLite does not replay them into the fresh file.
    for (const char *suffix : {"-wal", "-shm", "-journal"}) {
        const QString side = path + QString::fromLatin1(suffix);
        if (QFile::exists(side) && !QFile::rename(side, aside + QString::fromLatin1(suffix)))
            QFile::remove(side);
    }
}

bool BaseSqlObject::isSafeIdentifier(const QString &name)
{
    return cacheschema::isIdentifier(name);
}

QSqlDatabase BaseSqlObject::database(DBTYPE type)
{
    // No connection is made before a user is known.
    if (!alive() || DataCenter::UserPhoneNumber.isEmpty())
        return QSqlDatabase();
    const QString path = getDBAddress(type);
    if (path.isEmpty())
        return QSqlDatabase();
    const QString name = connectionName(type);
    {
        // Serializes the opening and closing of this object's connections.
        QMutexLocker lock(&m_openMutex);
        if (QSqlDatabase::contains(name)) {
            {
                // Scoped so this handle is gone before removeDatabase, which Qt wants called only
                // when no handle to the connection is left.
                QSqlDatabase db = QSqlDatabase::database(name, false);
                if (db.isValid() && db.databaseName() == path) {
                    if (db.isOpen() || db.open())
                        return db;
                }
            }
            // Left by an ended thread with the same id, or another user's file.
            QSqlDatabase::removeDatabase(name);
        }
        bool opened = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(path);
            // Waits up to 3000 ms on a locked file instead of failing at once.
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=3000"));
            opened = db.open();
            if (opened) {
                QSqlQuery probe(db);
                bool damaged = false;
                // schema_version needs only the header, so it fails on a file that is not a
                // database at all.
                if (!probe.exec(QStringLiteral("PRAGMA schema_version"))) {
                    const QString code = probe.lastError().nativeErrorCode();
                    // Not a database (26) or corrupt (11). A busy file is
                    // left alone.
                    damaged = code == QLatin1String("26") || code == QLatin1String("11");
                } else if (firstOpenInProcess(path)) {
                    // A readable header says nothing of the pages behind it:
                    // check them once per process.
                    probe.finish();
                    damaged = !probe.exec(QStringLiteral("PRAGMA quick_check(1)")) || !probe.next() ||
                              probe.value(0).toString() != QLatin1String("ok");
                }
                if (damaged) {
                    // Set aside, not deleted, and started afresh so that the
                    // next download rebuilds it.
                    probe.finish();
                    db.close();
                    setAside(path);
                    // The set-aside file took its tables with it, so any remembered table checks
                    // no longer hold.
                    HouseMessage_DataSqlTable::forgetEnsuredTables();
                    // Opening the same path again starts an empty database there.
                    opened = db.open();
                }
                // A probe left on its row holds a read transaction open, and
                // the journal mode cannot change inside one.
                probe.finish();
                // Only the company file gets these settings; the user file keeps SQLite's
                // defaults.
                if (opened && type == CompanyDB) {
                    // Readers on the query threads run beside the sync's writes.
                    // A sync writes tens of megabytes page by page: checkpoint
                    // (and flush) every 64 MB of log instead of every 4 MB,
                    // keep the log file at that size rather than cutting and
                    // growing it again, and give the house index room in
                    // memory.
                    static const char *const pragmas[] = {
                        "PRAGMA journal_mode=WAL",         "PRAGMA synchronous=NORMAL",
                        "PRAGMA wal_autocheckpoint=16384", "PRAGMA journal_size_limit=75497472",
                        "PRAGMA cache_size=-8192",
                    };
                    QSqlQuery pragma(db);
                    for (const char *sql : pragmas) {
                        pragma.exec(QString::fromLatin1(sql));
                        pragma.finish();
                    }
                }
            }
        }
        // A connection that did not open is removed, so the next call starts afresh.
        if (!opened) {
            QSqlDatabase::removeDatabase(name);
            return QSqlDatabase();
        }
    }
    // Recorded in the shared list so that removeAllConnect can drop it later.
    addConnectName(name);
    return QSqlDatabase::database(name, false);
}

void BaseSqlObject::addConnectName(QString name)
{
    if (!alive())
        return;
    QMutexLocker lock(&connectListMutex());
    // A name already listed is not added twice, and the time kept is that of the first entry.
    for (const QVariantMap &m : qAsConst(DataCenter::sqlConnectList)) {
        if (m.value(QStringLiteral("name")).toString() == name)
            return;
    }
    DataCenter::sqlConnectList.append(
        QVariantMap{{QStringLiteral("name"), name}, {QStringLiteral("time"), QDateTime::currentDateTime()}});
}

void BaseSqlObject::removeAllConnect()
{
    if (!alive())
        return;
    QMutexLocker lock(&connectListMutex());
    // Removes every listed connection, whichever thread made it.
    for (const QVariantMap &m : qAsConst(DataCenter::sqlConnectList)) {
        const QString name = m.value(QStringLiteral("name")).toString();
        if (QSqlDatabase::contains(name))
            QSqlDatabase::removeDatabase(name);
    }
    DataCenter::sqlConnectList.clear();
}

bool BaseSqlObject::isHaveDB(DBTYPE type)
{
    const QString path = getDBAddress(type);
    return !path.isEmpty() && QFile::exists(path);
}

void BaseSqlObject::closeDB(DBTYPE type)
{
    if (!alive())
        return;
    // Only the calling thread's connection is closed, since the name carries the thread id.
    const QString name = connectionName(type);
    QMutexLocker lock(&m_openMutex);
    if (QSqlDatabase::contains(name)) {
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            if (db.isValid())
                db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    QMutexLocker listLock(&connectListMutex());
    // Walked from the end so that removeAt does not shift entries still to be checked.
    for (int i = DataCenter::sqlConnectList.size() - 1; i >= 0; --i) {
        if (DataCenter::sqlConnectList.at(i).value(QStringLiteral("name")).toString() == name)
            DataCenter::sqlConnectList.removeAt(i);
    }
}

// --- schema operations ---

bool BaseSqlObject::createTable(QString createSqlString, DBTYPE type)
{
    // The statement is run as given, with no identifier check.
    QSqlDatabase db = database(type);
    if (!db.isOpen())
        return false;
    QSqlQuery q(db);
    return q.exec(createSqlString);
}

bool BaseSqlObject::isHaveTable(QString tableName, DBTYPE type)
{
    const QString t = this->tableName(tableName, type);
    // Table names are pasted into SQL text, so each one passes isSafeIdentifier first; an unsafe
    // name gives false without any query.
    if (!isSafeIdentifier(t))
        return false;
    QSqlDatabase db = database(type);
    if (!db.isOpen())
        return false;
    QSqlQuery q(db);
    // The name is bound here rather than pasted, since sqlite_master compares it as a value.
    q.prepare(QStringLiteral("select count(*) from sqlite_master where type='table' and name=?"));
    q.addBindValue(t);
    return q.exec() && q.next() && q.value(0).toInt() > 0;
}

bool BaseSqlObject::haveDataInTable(QString tableName, DBTYPE type)
{
    const QString t = this->tableName(tableName, type);
    if (!isSafeIdentifier(t))
        return false;
    QSqlDatabase db = database(type);
    if (!db.isOpen())
        return false;
    QSqlQuery q(db);
    // True only when the table has at least one row; a missing table fails the exec and gives
    // false.
    return q.exec(QStringLiteral("select count(*) from %1").arg(t)) && q.next() && q.value(0).toInt() > 0;
}

void BaseSqlObject::clearTableData(QString tableName, DBTYPE type)
{
    const QString t = this->tableName(tableName, type);
    if (!isSafeIdentifier(t))
        return;
    QSqlDatabase db = database(type);
    if (!db.isOpen())
        return;
    QSqlQuery q(db);
    q.exec(QStringLiteral("delete from %1").arg(t));
}

bool BaseSqlObject::deleteTable(QString tableName, DBTYPE type)
{
    // Leaves company_config alone but still resets this object's stamps.
    return deleteTable(tableName, type, false);
}

bool BaseSqlObject::deleteTable(QString tableName, DBTYPE type, bool resetTime)
{
    const QString t = this->tableName(tableName, type);
    if (!isSafeIdentifier(t))
        return false;
    QSqlDatabase db = database(type);
    if (!db.isOpen())
        return false;
    bool ok;
    {
        QSqlQuery q(db);
        ok = q.exec(QStringLiteral("drop table %1").arg(t));
    }
    // With resetTime, the stored stamps go back to initialStamp so the next house sync starts from
    // the beginning. company_config itself is skipped when it is the table being dropped.
    if (resetTime && t != QLatin1String("company_config")) {
        CompanySQLConfig_DataSqltable cfg(nullptr, m_jointSale);
        cfg.setHouseStamp(initialStamp());
        cfg.setCommunityStamp(initialStamp());
    }
    // This object's stamps are reset on every call, whether the drop worked or not.
    m_houseStamp = initialStamp();
    m_communityStamp = initialStamp();
    return ok;
}

void BaseSqlObject::deleteAllTable()
{
    if (!alive())
        return;
    const QStringList company = {QStringLiteral("house"), QStringLiteral("community")};
    for (const QString &t : company)
        deleteTable(t, CompanyDB, true);
    // Dropped last: resetting the stamps above writes into it.
    deleteTable(QStringLiteral("company_config"), CompanyDB, true);
    const QStringList user = {QStringLiteral("basemessage"),  QStringLiteral("housebookset"), QStringLiteral("user"),
                              QStringLiteral("cityHouseSet"), QStringLiteral("backpost"),     QStringLiteral("loan")};
    for (const QString &t : user)
        deleteTable(t, UserDB, true);
}

QList<QVariantMap> BaseSqlObject::getTableColumns(DBTYPE type, QString table_name)
{
    QList<QVariantMap> out;
    const QString t = tableName(table_name, type);
    if (!isSafeIdentifier(t))
        return out;
    QSqlDatabase db = database(type);
    if (!db.isOpen())
        return out;
    QSqlQuery q(db);
    // table_info gives one row per column; only the name and the type are kept.
    if (!q.exec(QStringLiteral("PRAGMA table_info('%1')").arg(t)))
        return out;
    while (q.next()) {
        out.append(QVariantMap{{QStringLiteral("name"), q.value(QStringLiteral("name"))},
                               {QStringLiteral("type"), q.value(QStringLiteral("type"))}});
    }
    return out;
}

bool BaseSqlObject::addNewTableColumn(DBTYPE type, QString table_name, QList<QVariantMap> list)
{
    const QString t = tableName(table_name, type);
    if (!isSafeIdentifier(t))
        return false;
    QSqlDatabase db = database(type);
    if (!db.isOpen())
        return false;
    bool ok = true;
    for (const QVariantMap &m : list) {
        // The column name comes from key, or from name when key is absent.
        const QString key = m.value(QStringLiteral("key"), m.value(QStringLiteral("name"))).toString();
        const QString colType = m.value(QStringLiteral("type")).toString();
        // A bad entry is skipped and makes the result false, but the other columns are still
        // added.
        if (!isSafeIdentifier(key) || !cacheschema::isColumnType(colType)) {
            ok = false;
            continue;
        }
        QSqlQuery q(db);
        // exec runs before ok is tested, so one failure does not stop the later columns.
        ok = q.exec(QStringLiteral("alter table %1 add %2 %3").arg(t, key, colType)) && ok;
    }
    return ok;
}

static bool allIdentifiers(const QStringList &names)
{
    for (const QString &n : names) {
        if (!cacheschema::isIdentifier(n))
            return false;
    }
    // An empty list is refused too, since the select would have no columns.
    return !names.isEmpty();
}

bool BaseSqlObject::copyTable(DBTYPE type, QString from_table_name, QString to_table_name, QStringList newKeyList)
{
    const QString from = tableName(from_table_name, type);
    const QString to = tableName(to_table_name, type);
    if (!isSafeIdentifier(from) || !isSafeIdentifier(to) || !allIdentifiers(newKeyList))
        return false;
    QSqlDatabase db = database(type);
    if (!db.isOpen())
        return false;
    QSqlQuery q(db);
    // Copies the chosen columns and their rows into a new table; a table made this way takes no
    // constraints or indexes from the old one.
    return q.exec(
        QStringLiteral("create table %1 as select %2 from %3").arg(to, newKeyList.join(QLatin1Char(',')), from));
}

bool BaseSqlObject::deleteTableColumns(DBTYPE type, QString table_name, QStringList beforeKeyList,
                                       QStringList deleteKeyList)
{
    // Example: with the columns a, b, c and b to delete, a and c are kept.
    QStringList keep;
    for (const QString &k : beforeKeyList) {
        if (!deleteKeyList.contains(k))
            keep << k;
    }
    const QString t = tableName(table_name, type);
    const QString tmp = t + QStringLiteral("_copy");
    // The copy comes first, so a failed copy leaves the original untouched. If the drop then
    // fails, the copy is left beside the original.
    if (!copyTable(type, table_name, tmp, keep))
        return false;
    if (!deleteTable(table_name, type))
        return false;
    return renameTable(type, tmp, table_name);
}

bool BaseSqlObject::renameTable(DBTYPE type, QString old_table_name, QString new_table_name)
{
    const QString from = tableName(old_table_name, type);
    const QString to = tableName(new_table_name, type);
    if (!isSafeIdentifier(from) || !isSafeIdentifier(to))
        return false;
    QSqlDatabase db = database(type);
    if (!db.isOpen())
        return false;
    QSqlQuery q(db);
    return q.exec(QStringLiteral("alter table %1 rename to %2").arg(from, to));
}

// --- downloads ---

void BaseSqlObject::reportSuccess(int type)
{
    // Nothing is emitted on the login window, so a batch's count does not advance there.
    if (!alive() || onLoginWindow())
        return;
    emit loadDataSuccess(type);
    // Code 1 here; a finish sends 3, and the start of a house sync sends 0.
    CommonSignalTool::Instance()->send_baseSqlReq(1, type, nullptr);
}

void BaseSqlObject::reportFinish(int type)
{
    if (!alive() || onLoginWindow())
        return;
    emit loadDataFinish(type);
    CommonSignalTool::Instance()->send_baseSqlReq(3, type, nullptr);
}

void BaseSqlObject::countFinish(int type)
{
    // Finishes of kinds outside the running batch are not counted; a lone house sync is one such
    // case.
    if (!m_downloadList.contains(type))
        return;
    ++m_finishCount;
    // Example: for the batch 2, 4, 1, the third finish emits allLoadFinish, whatever order the
    // finishes come in.
    if (m_finishCount == m_downloadList.size())
        emit allLoadFinish();
}

void BaseSqlObject::updataSqlData(int download_id)
{
    // A single kind is run as a batch of one.
    updataSqlData(QList<int>{download_id});
}

void BaseSqlObject::updataSqlData(QList<int> download_idList)
{
    if (!alive())
        return;
    // Reset before any kind starts, because kinds 8, 9 and 21 report their finish inside startKind
    // itself.
    m_finishCount = 0;
    m_downloadList = download_idList;
    // One alert per batch: alertOnce checks and sets this flag.
    m_batchAlerted = false;
    for (int n : download_idList)
        startKind(n);
}

void BaseSqlObject::startKind(int n)
{
    switch (n) {
    case 1:
        download_house();
        break;
    case 2:
        download_DistricAndArea();
        break;
    case 3:
        download_PublicCategory();
        break;
    case 4:
        download_JobList();
        break;
    case 5:
        download_userInit();
        break;
    case 6:
        download_HouseBookSet();
        break;
    case 7:
        download_HouseBookCategory();
        break;
    case 8:
        download_allStoreList();
        break;
    case 9:
        download_allStaffList();
        break;
    case 10:
        download_applist();
        break;
    case 11:
        download_userAuth();
        break;
    case 12:
        download_cityHouseSet();
        break;
    case 13:
        download_cloudDistrict();
        break;
    case 14:
        download_customerBookSet();
        break;
    case 15:
        download_customerBookBaseSet();
        break;
    case 16:
        download_saleContractSet();
        break;
    case 17:
        download_rentContractSet();
        break;
    case 19:
        download_callBabyBaseSet();
        break;
    case 20:
        download_watchCommunityList();
        break;
    case 21:
        downloadCompanyAllStaffDepartment();
        break;
    case 22:
        downloadMyDepartment();
        break;
    case 23:
        downloadJointSaleMsg();
        break;
    case 24:
        downloadIsJointReviewMsg();
        break;
    case 25:
        downloadHouseBookSaleXieZuoSet();
        break;
    case 26:
        downloadHouseBookRentXieZuoSet();
        break;
    default:
        // 18 and numbers out of range start nothing and report nothing.
        break;
    }
}

void BaseSqlObject::requestKind(int n)
{
    if (!alive())
        return;
    // A kind without a table row does nothing here and reports no finish.
    const KindInfo *info = kindInfo(n);
    if (!info)
        return;
    QVariantMap params;
    // In joint-sale mode every request carries redovov=1.
    if (m_jointSale)
        params.insert(QStringLiteral("redovov"), QStringLiteral("1"));
    // Only the watched-community kind sends the city.
    if (n == 20)
        params.insert(QStringLiteral("cityid"), DataCenter::CityID);
    auto *req = new NetRequestObjecet(this);
    // Failures are shown through alertOnce instead, at most once per batch.
    req->disableAlert();
    connect(req, &NetRequestObjecet::loadFail, this, &BaseSqlObject::alertOnce);
    connect(req, &NetRequestObjecet::loadSuccess, this, [this, n](QJsonValue value) {
        if (!alive())
            return;
        storeKind(n, value);
    });
    // The finish is reported whether the request succeeded or not, so the batch count always
    // advances.
    connect(req, &NetRequestObjecet::loadFinish, this, [this, n, req]() {
        req->deleteLater();
        reportFinish(n);
    });
    req->request(Base_URL::build(info->base, QString::fromLatin1(info->path)), params, info->method,
                 NetRequestObjecet::Form);
}

void BaseSqlObject::storeKind(int n, const QJsonValue &value)
{
    const KindInfo *info = kindInfo(n);
    if (!info)
        return;
    const QString column = QString::fromLatin1(info->column);
    bool ok = false;
    switch (info->store) {
    // The whole reply is kept as JSON text in one column.
    case Store::BaseColumn: {
        BaseMessage_SqlTable t(nullptr, m_jointSale);
        ok = t.setValue(column, cacheschema::jsonText(value));
        break;
    }
    case Store::BaseKeys: {
        BaseMessage_SqlTable t(nullptr, m_jointSale);
        const QJsonObject obj = value.toObject();
        // A reply that is not an object fails. Otherwise each listed key present in both the reply
        // and the table is written, and any failed write makes ok false. For kind 3, a reply with
        // only zhuangxiu and tag writes those two columns and succeeds.
        ok = value.isObject();
        for (const QString &key : column.split(QLatin1Char(','))) {
            if (obj.contains(key) && BaseMessage_SqlTable::columns().contains(key))
                ok = t.setValue(key, cacheschema::jsonText(obj.value(key))) && ok;
        }
        break;
    }
    case Store::UserColumn: {
        UserMessage_DataSqlTable t(nullptr, m_jointSale);
        QJsonValue v = value;
        // The department reply wraps the tree with the user's own record.
        if (column == QLatin1String("bumens") && value.isObject() &&
            value.toObject().contains(QStringLiteral("bumens")))
            v = value.toObject().value(QStringLiteral("bumens"));
        ok = t.setColumn(column, cacheschema::jsonText(v));
        break;
    }
    case Store::HouseBookColumn: {
        HouseBookSet_SqlTable t(nullptr, m_jointSale);
        ok = t.setValue(column, cacheschema::jsonText(value));
        break;
    }
    case Store::HouseBookKeys: {
        HouseBookSet_SqlTable t(nullptr, m_jointSale);
        const QJsonObject obj = value.toObject();
        // Every reply key that is a housebookset column, id excepted, gets its own column. When
        // none matches, the whole reply goes into the kind's own column, bookset for kind 6.
        bool any = false;
        ok = true;
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            if (it.key() != QLatin1String("id") && cacheschema::houseBookSetColumns().contains(it.key())) {
                any = true;
                ok = t.setValue(it.key(), cacheschema::jsonText(it.value())) && ok;
            }
        }
        if (!any)
            ok = t.setValue(column, cacheschema::jsonText(value));
        break;
    }
    case Store::CityKeys: {
        CityHouseSet_DataSqlTable t(nullptr, m_jointSale);
        const QJsonObject obj = value.toObject();
        // The same rule as BaseKeys, applied to the cityHouseSet columns and never to id.
        ok = value.isObject();
        for (const QString &key : column.split(QLatin1Char(','))) {
            if (obj.contains(key) && cacheschema::cityHouseSetColumns().contains(key) && key != QLatin1String("id"))
                ok = t.setValue(key, cacheschema::jsonText(obj.value(key))) && ok;
        }
        break;
    }
    case Store::JointSale: {
        const QJsonObject obj = value.toObject();
        // The company id must be a whole number; anything else (a list, a
        // fraction, 1e308) is a malformed reply, not an id to keep.
        qint64 companyId = 0;
        // checked::toInt64 must accept the value, and the id must not be negative.
        ok = value.isObject() && checked::toInt64(obj.value(QStringLiteral("lmcompanyid")), &companyId) &&
             companyId >= 0;
        // A bad reply clears any earlier joint-sale company id, so getDBAddress then gives no
        // joint-sale company file.
        if (!ok)
            DataCenter::JointSaleCompanyId.clear();
        if (ok) {
            DataCenter::JointSaleCompanyId = QString::number(companyId);
            const QJsonValue m = obj.value(QStringLiteral("manager"));
            // manager may come as a boolean or as text; only true or the text 1 counts.
            DataCenter::isJointSaleManger = m.isBool() ? m.toBool() : cacheschema::jsonText(m) == QLatin1String("1");
        }
        break;
    }
    case Store::None:
        ok = true;
        break;
    }
    // Success is reported only when the store worked; the finish comes from the request either
    // way.
    if (ok)
        reportSuccess(n);
}

void BaseSqlObject::download_DistricAndArea()
{
    requestKind(2);
}
void BaseSqlObject::download_PublicCategory()
{
    requestKind(3);
}
void BaseSqlObject::download_JobList()
{
    requestKind(4);
}
void BaseSqlObject::download_userInit()
{
    requestKind(5);
}
void BaseSqlObject::download_HouseBookSet()
{
    requestKind(6);
}
void BaseSqlObject::download_HouseBookCategory()
{
    requestKind(7);
}
void BaseSqlObject::download_applist()
{
    requestKind(10);
}
void BaseSqlObject::download_userAuth()
{
    requestKind(11);
}
void BaseSqlObject::download_cityHouseSet()
{
    requestKind(12);
}
void BaseSqlObject::download_cloudDistrict()
{
    requestKind(13);
}
void BaseSqlObject::download_customerBookSet()
{
    requestKind(14);
}
void BaseSqlObject::download_customerBookBaseSet()
{
    requestKind(15);
}
void BaseSqlObject::download_saleContractSet()
{
    requestKind(16);
}
void BaseSqlObject::download_rentContractSet()
{
    requestKind(17);
}
void BaseSqlObject::download_callBabyBaseSet()
{
    requestKind(19);
}
void BaseSqlObject::download_watchCommunityList()
{
    requestKind(20);
}
void BaseSqlObject::downloadMyDepartment()
{
    requestKind(22);
}
void BaseSqlObject::downloadJointSaleMsg()
{
    requestKind(23);
}
void BaseSqlObject::downloadIsJointReviewMsg()
{
    requestKind(24);
}
void BaseSqlObject::downloadHouseBookSaleXieZuoSet()
{
    requestKind(25);
}
void BaseSqlObject::downloadHouseBookRentXieZuoSet()
{
    requestKind(26);
}

// Kinds kept for the client's other modules: nothing to fetch here.
void BaseSqlObject::download_allStoreList()
{
    // Reported as success and finish at once, so a batch that lists these kinds can still
    // complete.
    reportSuccess(8);
    reportFinish(8);
}

void BaseSqlObject::download_allStaffList()
{
    reportSuccess(9);
    reportFinish(9);
}

void BaseSqlObject::downloadCompanyAllStaffDepartment()
{
    reportSuccess(21);
    reportFinish(21);
}

// --- house sync ---

bool &BaseSqlObject::refreshFlag()
{
    // A reference into global state: all objects of the same mode share one flag, so only one
    // house sync per mode runs at a time.
    return m_jointSale ? DataCenter::refreshStateOfDB.jointSale : DataCenter::refreshStateOfDB.normal;
}

QVariantMap BaseSqlObject::loadStamps()
{
    CompanySQLConfig_DataSqltable cfg(nullptr, m_jointSale);
    const QVariantMap row = cfg.getData();
    // A missing config row leaves both stamps empty rather than at initialStamp.
    m_houseStamp = row.value(QStringLiteral("lastupdatatime")).toString();
    m_communityStamp = row.value(QStringLiteral("community_lastupdatatime")).toString();
    return row;
}

void BaseSqlObject::download_house()
{
    download_house(false, false);
}

void BaseSqlObject::download_house(bool authRefresh)
{
    download_house(authRefresh, false);
}

void BaseSqlObject::download_house(bool authRefresh, bool isCanDownloadBD)
{
    Q_UNUSED(authRefresh)
    Q_UNUSED(isCanDownloadBD)
    if (!alive())
        return;
    bool &flag = refreshFlag();
    if (flag) {
        // Another house download of this mode is running.
        reportFinish(1);
        return;
    }
    flag = true;
    // Only the object that set the flag clears it, either in endHouseSync or in its destructor.
    m_houseSyncOwner = true;
    m_houseSyncFailed = false;
    m_syncSkipped = 0;
    m_syncReceived = 0;
    m_announcedTotal = -1;
    // When no batch is running, shown by m_finishCount having reached the list size, a lone house
    // sync gets its own alert.
    if (m_finishCount >= m_downloadList.size())
        m_batchAlerted = false; // not part of a running batch
    if (!onLoginWindow())
        CommonSignalTool::Instance()->send_baseSqlReq(0, 1, nullptr);

    const QVariantMap row = loadStamps();
    QVariantMap params;
    // The check request carries the stored file version, the building and both stamps; the reply
    // decides whether a whole file or pages come next.
    params.insert(QStringLiteral("version"), row.value(QStringLiteral("version")).toString());
    params.insert(QStringLiteral("building"), row.value(QStringLiteral("building")).toString());
    params.insert(QStringLiteral("lasttime"), m_houseStamp);
    params.insert(QStringLiteral("community_lastupdatatime"), m_communityStamp);
    if (m_jointSale)
        params.insert(QStringLiteral("redovov"), QStringLiteral("1"));

    auto *req = new NetRequestObjecet(this);
    req->disableAlert();
    connect(req, &NetRequestObjecet::loadFail, this, &BaseSqlObject::alertOnce);
    // Shared by both lambdas, so the finish slot knows whether a reply arrived.
    auto handled = std::make_shared<bool>(false);
    connect(req, &NetRequestObjecet::loadSuccess, this, [this, handled](QJsonValue value) {
        *handled = true;
        dealData_house(value);
    });
    connect(req, &NetRequestObjecet::loadFinish, this, [this, req, handled]() {
        req->deleteLater();
        // A failed check would leave the flag set for good.
        if (!*handled)
            failHouseSync();
    });
    req->request(Base_URL::hbook_checkhousedb(), params, NetRequestObjecet::Get, NetRequestObjecet::Form);
}

void BaseSqlObject::dealData_house(QJsonValue value)
{
    if (!alive())
        return;
    // A non-empty string reply is the address of a whole database file; anything else starts
    // paging at page 1.
    if (value.isString() && !value.toString().isEmpty()) {
        downloadDB(value.toString());
        return;
    }
    m_pageIndex = 1;
    download_first_house();
}

void BaseSqlObject::download_first_house()
{
    if (!alive())
        return;
    if (!onLoginWindow())
        CommonSignalTool::Instance()->send_baseSqlReq(0, 1, nullptr);
    // Stamps advance with every stored page, so a stopped sync resumes here.
    // Later pages follow the stamps of the page before, which the sync
    // thread may not have committed yet.
    if (m_pageIndex <= 1)
        loadStamps();
    QVariantMap params;
    // Page numbers start at 1 and grow by one in first_house_download_finish.
    params.insert(QStringLiteral("pageindex"), QString::number(m_pageIndex));
    params.insert(QStringLiteral("lasttime"), m_houseStamp);
    params.insert(QStringLiteral("community_lastupdatatime"), m_communityStamp);
    params.insert(QStringLiteral("cityid"), DataCenter::CityID);
    // The page comes back as bytes: parsing and storing it is the sync
    // thread's job, so the GUI thread only hands it over.
    auto *req = new NetRequestObjecet(this);
    req->setRawMode(true);
    req->disableAlert();
    // Shared by the two slots: the success slot only keeps the bytes, and the finish slot acts on
    // them.
    auto reply = std::make_shared<QByteArray>();
    auto received = std::make_shared<bool>(false);
    connect(req, &NetRequestObjecet::loadSuccessFromExternalAPI, this, [reply, received](QByteArray bytes) {
        *received = true;
        *reply = bytes;
    });
    connect(req, &NetRequestObjecet::loadFail, this, &BaseSqlObject::first_house_download_fail);
    // deleteLater defers the deletion, so the next slot still runs on this same finish.
    connect(req, &NetRequestObjecet::loadFinish, req, &QObject::deleteLater);
    connect(req, &NetRequestObjecet::loadFinish, this, [this, reply, received]() {
        if (!alive())
            return;
        // With bytes, the worker stores them and dealSyncPage carries on from there. Without
        // bytes, first_house_download_finish asks for another page only while m_pageIndex is above
        // zero, and first_house_download_fail sets it to 0.
        if (*received)
            storeSyncPageLater(*reply);
        else
            first_house_download_finish();
    });
    req->request(m_jointSale ? Base_URL::app_RedovovSyncHousebook() : Base_URL::app_synchousebook(), params,
                 NetRequestObjecet::Get, NetRequestObjecet::Form);
}

void BaseSqlObject::deal_UpdateData(QJsonValue value)
{
    if (!alive())
        return;
    // A page handed over already parsed is stored here, on this thread.
    const QByteArray bytes = QJsonDocument(QJsonObject{{QStringLiteral("code"), 200}, {QStringLiteral("data"), value}})
                                 .toJson(QJsonDocument::Compact);
    // Stored synchronously on the calling thread, and no further page is requested.
    applySyncPage(HouseSyncPage::store(bytes, m_jointSale, m_houseStamp, m_communityStamp));
}

void BaseSqlObject::storeSyncPageLater(const QByteArray &reply)
{
    // One worker thread per sync, made on the first page and reused for the rest, so the pages are
    // stored one after another in order.
    if (!m_syncThread) {
        m_syncThread = new QThread();
        m_syncWorker = new HouseSyncWorker(m_jointSale);
        m_syncWorker->moveToThread(m_syncThread);
        // The worker lives on the other thread, so pageStored arrives here queued, on this
        // object's thread.
        connect(m_syncWorker.data(), &HouseSyncWorker::pageStored, this, &BaseSqlObject::dealSyncPage);
        connect(m_syncThread, &QThread::finished, m_syncWorker.data(), &QObject::deleteLater);
        connect(m_syncThread, &QThread::finished, m_syncThread, &QObject::deleteLater);
        m_syncThread->start();
    }
    // Queued with the stamps as they stand now; applySyncPage moves them on once the page is
    // stored.
    QMetaObject::invokeMethod(m_syncWorker.data(), "storePage", Qt::QueuedConnection, Q_ARG(QByteArray, reply),
                              Q_ARG(QString, m_houseStamp), Q_ARG(QString, m_communityStamp));
}

void BaseSqlObject::dealSyncPage(HouseSyncPage page)
{
    if (!alive())
        return;
    applySyncPage(page);
    first_house_download_finish();
}

void BaseSqlObject::applySyncPage(const HouseSyncPage &page)
{
    // A page the worker could not parse, or one the server refused, ends the sync and is reported
    // as a failed request.
    if (!page.parsed || page.code != 200) {
        // The request object hands pages over raw, so the refusal is
        // reported here the way it reports every other one.
        alertOnce(page.code, page.message);
        CommonSignalTool::Instance()->send_reviceMsg(
            QStringLiteral("request_fail"),
            QVariantMap{{QStringLiteral("code"), page.code},
                        {QStringLiteral("message"), page.message},
                        {QStringLiteral("isShowAlert"), false},
                        {QStringLiteral("url"),
                         m_jointSale ? Base_URL::app_RedovovSyncHousebook() : Base_URL::app_synchousebook()}},
            nullptr);
        failHouseSyncPage();
        return;
    }
    if (!page.stored) {
        // Nothing of the page landed: stop here; the next sync resumes from
        // the stamps of the last stored page.
        failHouseSyncPage();
        return;
    }
    // An empty stamp keeps the previous one.
    if (!page.houseStamp.isEmpty())
        m_houseStamp = page.houseStamp;
    if (!page.communityStamp.isEmpty())
        m_communityStamp = page.communityStamp;
    m_syncSkipped += page.skipped;
    m_syncReceived += page.received;
    // A negative total means the page announced none, and the last announced total stays.
    if (page.total >= 0)
        m_announcedTotal = page.total;
    if (page.nextPage) {
        // A server that keeps announcing pages without bringing anything new
        // would hold this sync, and every later one, for good.
        const bool empty = page.received == 0 && page.communities == 0 && page.deletions == 0;
        // Example: the server announces a total of 500 and sends pages of 200. If the third page
        // brings the count to 600 and still announces another page, the sync stops.
        const bool pastTotal = m_announcedTotal >= 0 && m_syncReceived > m_announcedTotal;
        if (empty || !page.stampsAdvanced || pastTotal) {
            failHouseSyncPage();
            return;
        }
    }
    // One success is reported per stored page.
    reportSuccess(1);
    // With m_pageIndex at 0, first_house_download_finish ends the sync instead of asking for
    // another page.
    if (!page.nextPage)
        m_pageIndex = 0;
}

void BaseSqlObject::first_house_download_fail()
{
    // Zeroing the page index makes the pending finish end the sync; the shared flag is cleared
    // there, not here.
    m_pageIndex = 0;
    m_houseSyncFailed = true;
}

void BaseSqlObject::failHouseSyncPage()
{
    // Like a failed download, the sync ends at the next first_house_download_finish.
    m_pageIndex = 0;
    m_houseSyncFailed = true;
}

void BaseSqlObject::failHouseSync()
{
    // Ends the sync at once, for failures that no page finish will follow.
    m_houseSyncFailed = true;
    finishHouseSync();
}

void BaseSqlObject::alertOnce(int code, const QString &message)
{
    // An empty message does not use up the batch's one alert.
    if (m_batchAlerted || message.isEmpty() || onLoginWindow())
        return;
    // Only 405 and 400 are acted on: 405 shows a warning, and 400 marks the user offline and asks
    // for a new login. Other codes show nothing and leave the flag unset.
    if (code == 405) {
        m_batchAlerted = true;
        AlertWidget::warn(message);
    } else if (code == 400) {
        m_batchAlerted = true;
        DataCenter::UserOnline = false;
        CommonSignalTool::Instance()->send_lostLogin(
            QVariantMap{{QStringLiteral("use"), QStringLiteral("again_login")}, {QStringLiteral("message"), message}},
            nullptr);
    }
}

void BaseSqlObject::stopSyncWorker()
{
    if (!m_syncThread)
        return;
    QThread *t = m_syncThread;
    // Cleared first so that no other path hands this thread more work.
    m_syncThread = nullptr;
    // Stops the thread's finished signal from reaching endHouseSync while this object is being
    // torn down.
    t->disconnect(this);
    if (m_syncWorker)
        QMetaObject::invokeMethod(m_syncWorker.data(), "finish", Qt::QueuedConnection);
    // Blocks until the thread has run to its end.
    t->wait();
}

void BaseSqlObject::first_house_download_finish()
{
    if (!alive())
        return;
    // Above zero means paging goes on.
    if (m_pageIndex > 0) {
        ++m_pageIndex;
        download_first_house();
        return;
    }
    finishHouseSync();
}

void BaseSqlObject::finshData_house()
{
    finishHouseSync();
}

void BaseSqlObject::finishHouseSync()
{
    if (m_syncThread) {
        // The finish is reported once the sync thread has checkpointed its
        // log and let go of the file.
        QThread *t = m_syncThread;
        // Cleared now so a later sync makes a fresh thread instead of reusing one that is ending.
        m_syncThread = nullptr;
        // endHouseSync runs only after the thread has ended, once the worker's finish has run
        // there.
        connect(t, &QThread::finished, this, &BaseSqlObject::endHouseSync);
        QMetaObject::invokeMethod(m_syncWorker.data(), "finish", Qt::QueuedConnection);
        return;
    }
    endHouseSync();
}

void BaseSqlObject::endHouseSync()
{
    // A call for a sync this object does not own still reports the finish but leaves the flag
    // alone.
    if (m_houseSyncOwner) {
        refreshFlag() = false;
        m_houseSyncOwner = false;
    }
    reportFinish(1);
}

// --- single houses ---

void BaseSqlObject::downloadUndateOneHouse(int id)
{
    // Ids of zero or below are ignored.
    if (!alive() || id <= 0)
        return;
    auto *req = new NetRequestObjecet(this);
    connect(req, &NetRequestObjecet::loadSuccess, this, &BaseSqlObject::dealData_oneHouse);
    connect(req, &NetRequestObjecet::loadFinish, req, &QObject::deleteLater);
    req->request(Base_URL::app_synchouseInfo(), QVariantMap{{QStringLiteral("id"), id}}, NetRequestObjecet::Get,
                 NetRequestObjecet::Form);
}

void BaseSqlObject::dealData_oneHouse(QJsonValue value)
{
    if (!alive() || !value.isObject())
        return;
    const QJsonObject house = value.toObject();
    qint64 id = 0;
    // A reply without a usable id stores nothing.
    if (!cacheschema::toInt(house.value(QStringLiteral("id")).toVariant(), &id))
        return;
    HouseMessage_DataSqlTable table(nullptr, m_jointSale);
    qint64 isdel = 0;
    cacheschema::toInt(house.value(QStringLiteral("isdel")).toVariant(), &isdel);
    // A non-zero isdel removes the house; any other value stores it.
    const bool ok = isdel ? table.deleteHouse(id) : table.storeHouse(house);
    if (ok && !onLoginWindow())
        CommonSignalTool::Instance()->send_localHouseChange(id, nullptr);
}

void BaseSqlObject::download_keyHouse(QList<QVariantMap> house_add_list, QList<QVariantMap> community_add_list)
{
    if (!alive())
        return;
    // Joins the ids that convert to integers: entries with ids 3 and 7 give 3,7, and entries whose
    // id does not convert are left out.
    auto ids = [](const QList<QVariantMap> &list) {
        QStringList out;
        for (const QVariantMap &m : list) {
            qint64 id = 0;
            if (cacheschema::toInt(m.value(QStringLiteral("id")), &id))
                out << QString::number(id);
        }
        return out.join(QLatin1Char(','));
    };
    QVariantMap params{{QStringLiteral("houseids"), ids(house_add_list)},
                       {QStringLiteral("communityids"), ids(community_add_list)}};
    auto *req = new NetRequestObjecet(this);
    connect(req, &NetRequestObjecet::loadSuccess, this, &BaseSqlObject::dealData_keyHouse);
    connect(req, &NetRequestObjecet::loadFinish, req, &QObject::deleteLater);
    // Listeners are told of the change when the request finishes, whether or not anything was
    // stored.
    connect(req, &NetRequestObjecet::loadFinish, this, &BaseSqlObject::finshData_keyHouse);
    req->request(Base_URL::app_SyncHousebookDetail(), params, NetRequestObjecet::Post, NetRequestObjecet::Form);
}

void BaseSqlObject::dealData_keyHouse(QJsonValue value)
{
    if (!alive())
        return;
    const QJsonObject reply = value.toObject();
    QSqlDatabase db = database(CompanyDB);
    // Both tables are written in one transaction on this thread's connection.
    if (!db.isOpen() || !db.transaction())
        return;
    HouseMessage_DataSqlTable houses(nullptr, m_jointSale);
    CommunityMessage_DataSqlTable communities(nullptr, m_jointSale);
    // && stops at a failed house store, leaving the communities unstored. Either failure, or a
    // failed commit, rolls everything back.
    const bool ok = houses.storeHouses(reply.value(QStringLiteral("housebook")).toArray()) &&
                    communities.storeCommunities(reply.value(QStringLiteral("community")).toArray());
    if (!(ok && db.commit()))
        db.rollback();
}

void BaseSqlObject::finshData_keyHouse()
{
    if (!alive() || onLoginWindow())
        return;
    CommonSignalTool::Instance()->send_localHouseChange(QVariant(), nullptr);
    CommonSignalTool::Instance()->send_localCommunityChange(QStringLiteral("refresh_community"), nullptr);
}

// --- whole-database download ---

void BaseSqlObject::downloadDB(QString url)
{
    if (!alive())
        return;
    const QString dbPath = getDBAddress(CompanyDB);
    if (dbPath.isEmpty() || url.isEmpty()) {
        failHouseSync();
        return;
    }
    const QUrlQuery query(QUrl(url).query());
    // version and building are read from the file address and written to company_config once the
    // file is in place.
    m_dbVersion = query.queryItemValue(QStringLiteral("version"));
    m_dbBuilding = query.queryItemValue(QStringLiteral("building"));
    const QFileInfo info(dbPath);
    // The file name keeps the cache file's base name: a .db download lands on the cache file
    // itself, and a .zip lands beside it.
    const bool zip = url.contains(QLatin1String(".zip"));
    const QString fileName = info.completeBaseName() + (zip ? QStringLiteral(".zip") : QStringLiteral(".db"));
    // The file is replaced under us: no connection of this thread may keep it.
    closeDB(CompanyDB);

    auto *req = new NetRequestObjecet(this);
    // Set when the file arrives; without it, the finish fails the sync.
    auto done = std::make_shared<bool>(false);
    connect(req, &NetRequestObjecet::fileDownloadProgress, this, &BaseSqlObject::downloadDBProcess);
    connect(req, &NetRequestObjecet::downloadFileSuccess, this, [this, done](QString filename) {
        *done = true;
        dbFileDownloaded(filename);
    });
    connect(req, &NetRequestObjecet::loadFinish, this, [this, req, done]() {
        req->deleteLater();
        if (!*done)
            failHouseSync();
    });
    req->downloadFile(info.absolutePath(), url, fileName);
}

namespace {
// Context handed to the unpacker and given back to kvCacheUnzipDone, which deletes it.
struct UnzipJob
{
    // A guarded pointer: it reads null if the object is gone before the unpacker calls back.
    QPointer<BaseSqlObject> owner;
};
} // namespace

void kvCacheUnzipDone(bool ok, void *context)
{
    auto *job = static_cast<UnzipJob *>(context);
    if (!job)
        return;
    // With the object gone, only the job is freed.
    if (BaseSqlObject *o = job->owner) {
        --o->m_unzipJobs;
        // A failed unpack is a failed download, not one still running.
        if (!ok)
            o->m_unzipFailed = true;
    }
    delete job;
}

void BaseSqlObject::dbFileDownloaded(QString filename)
{
    if (!alive())
        return;
    const QString dbPath = getDBAddress(CompanyDB);
    // A plain .db download is already in place.
    if (!filename.endsWith(QLatin1String(".zip"))) {
        // A journal of the replaced file must not be replayed into the new one.
        QFile::remove(dbPath + QStringLiteral("-wal"));
        QFile::remove(dbPath + QStringLiteral("-shm"));
        downloadDBSuccess();
        return;
    }
    m_zipPath = filename;
    const QFunctionPointer fn =
        SiblingLibrary::resolve(QStringLiteral("kv_unzip.dll"), "jieYaFile", SiblingLibrary::Quiet);
    if (!fn) {
        // Without the unpacker the download stays incomplete; the sync ends.
        QFile::remove(m_zipPath);
        failHouseSync();
        return;
    }
    // The unpacker writes beside the archive; the old journal goes only once
    // the archive is known to be good, so a failed unpack keeps the old file
    // whole.
    if (!looksLikeZip(filename)) {
        QFile::remove(m_zipPath);
        failHouseSync();
        return;
    }
    closeDB(CompanyDB);
    QFile::remove(dbPath + QStringLiteral("-wal"));
    QFile::remove(dbPath + QStringLiteral("-shm"));
    // Counted before the unpacker is called; kvCacheUnzipDone counts it down again.
    ++m_unzipJobs;
    m_unzipFailed = false;
    if (!m_unzipTimer) {
        m_unzipTimer = new QTimer(this);
        // Polls every 10 ms until no unpack job is running.
        m_unzipTimer->setInterval(10);
        connect(m_unzipTimer, &QTimer::timeout, this, &BaseSqlObject::unzipTick);
    }
    m_unzipTimer->start();
    // The job is allocated here and freed by kvCacheUnzipDone.
    reinterpret_cast<SiblingExports::JieYaFileFn>(fn)(filename, QString(), &kvCacheUnzipDone,
                                                      new UnzipJob{QPointer<BaseSqlObject>(this)});
}

bool BaseSqlObject::looksLikeZip(const QString &path)
{
    QFile f(path);
    // Compares the first four bytes with the fixed archive signature; a file that cannot be opened
    // or is shorter than four bytes fails.
    return f.open(QIODevice::ReadOnly) && f.read(4) == QByteArray("PK\x03\x04", 4);
}

void BaseSqlObject::unzipTick()
{
    // Waits while any unpack job is still running.
    if (m_unzipJobs >= 1)
        return;
    m_unzipJobs = 0;
    m_unzipTimer->stop();
    // The archive has done its job either way.
    if (!m_zipPath.isEmpty())
        QFile::remove(m_zipPath);
    m_zipPath.clear();
    if (m_unzipFailed) {
        failHouseSync();
        return;
    }
    downloadDBSuccess();
}

void BaseSqlObject::downloadDBSuccess()
{
    if (!alive())
        return;
    // The new file has none of the indexes a connection may remember.
    HouseMessage_DataSqlTable::forgetEnsuredTables();
    {
        HouseMessage_DataSqlTable houses(nullptr, m_jointSale);
        houses.ensureTable();
    }
    if (!onLoginWindow()) {
        CompanySQLConfig_DataSqltable cfg(nullptr, m_jointSale);
        // The config row is written only when the login window is not current.
        if (!m_dbVersion.isEmpty())
            cfg.setValue(QStringLiteral("version"), m_dbVersion);
        if (!m_dbBuilding.isEmpty())
            cfg.setValue(QStringLiteral("building"), m_dbBuilding.toInt());
        CommonSignalTool::Instance()->send_localHouseChange(QVariant(), nullptr);
        CommonSignalTool::Instance()->send_localCommunityChange(QStringLiteral("refresh_community"), nullptr);
    }
    // The flags of both modes are cleared and ownership is given up, so the download_house below
    // can take the flag afresh for the page sync.
    DataCenter::refreshStateOfDB.normal = false;
    DataCenter::refreshStateOfDB.jointSale = false;
    m_houseSyncOwner = false;
    // Sync what changed since the file was built.
    download_house();
}
