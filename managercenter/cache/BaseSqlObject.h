#pragma once

#include <QJsonValue>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "HouseSyncPage.h"

class QThread;
class QTimer;

// Base of every cache table: finds and opens the user and company
// databases (one connection per database and thread), offers the schema
// operations and downloads each cached kind from the server. Pages create a
// table object, connect allLoadFinish() to deleteLater() and call
// updataSqlData(n).
class BaseSqlObject : public QObject
{
    Q_OBJECT
public:
    enum DBTYPE {
        UserDB = 0,    // "cp-<md5>.db" beside the application, keyed by phone
        CompanyDB = 1, // "c-<md5>.db" in the config folder, keyed by company
    };
    Q_ENUM(DBTYPE)

    explicit BaseSqlObject(QObject *parent = nullptr, bool jointSale = false);
    ~BaseSqlObject() override;

    bool isJointSale() const { return m_jointSale; }

    // The open connection of this thread for a database kind; invalid when
    // nobody is logged in or the file cannot be opened.
    QSqlDatabase database(DBTYPE type);
    // Table name with the joint-sale suffix applied (user database only).
    QString tableName(const QString &name, DBTYPE type) const;
    // Connection name of this thread, e.g. "rmosqliteqzt-140031".
    QString connectionName(DBTYPE type) const;

    // The 16 hex digits that name a database file for a key.
    static QString fileKey(const QString &key);
    // "%1/sql/4_2_0_1" under the folder of a database kind.
    static QString dbFolder(DBTYPE type);
    // Module version the cache folder is named after.
    static QString moduleVersion();

    // Stored house-sync stamps when nothing was synced yet.
    static QString initialStamp();

    // Whether the last house sync of this object ended as a failure: a
    // failed or refused page, a failed whole-database download or unpack,
    // or a server announcing pages that bring nothing new.
    bool lastHouseSyncFailed() const { return m_houseSyncFailed; }
    // House records the last sync refused (no id, a number out of range).
    int lastHouseSyncSkipped() const { return m_syncSkipped; }

signals:
    void loadDataFinish(int type);
    void loadDataSuccess(int type);
    void allLoadFinish();
    void downloadDBProcess(qlonglong bytesReceived, qlonglong bytesTotal);

public slots:
    void addConnectName(QString name);
    void updataSqlData(int download_id);
    void updataSqlData(QList<int> download_idList);

    void download_house(bool authRefresh, bool isCanDownloadBD);
    void download_house(bool authRefresh);
    void download_house();
    void download_first_house();
    void download_keyHouse(QList<QVariantMap> house_add_list, QList<QVariantMap> community_add_list);
    void dealData_keyHouse(QJsonValue value);
    void finshData_keyHouse();

    void downloadDB(QString url);
    void downloadDBSuccess();
    void downloadUndateOneHouse(int id);

    QString getDBAddress(DBTYPE type);
    bool isHaveDB(DBTYPE type);
    void closeDB(DBTYPE type);

    bool addNewTableColumn(DBTYPE type, QString table_name, QList<QVariantMap> list);
    bool deleteTableColumns(DBTYPE type, QString table_name, QStringList beforeKeyList, QStringList deleteKeyList);
    bool copyTable(DBTYPE type, QString from_table_name, QString to_table_name, QStringList newKeyList);
    bool renameTable(DBTYPE type, QString old_table_name, QString new_table_name);
    QList<QVariantMap> getTableColumns(DBTYPE type, QString table_name);
    bool createTable(QString createSqlString, DBTYPE type);
    bool deleteTable(QString tableName, DBTYPE type, bool resetTime);
    bool deleteTable(QString tableName, DBTYPE type);
    void removeAllConnect();
    void clearTableData(QString tableName, DBTYPE type);
    void deleteAllTable();
    bool isHaveTable(QString tableName, DBTYPE type);
    bool haveDataInTable(QString tableName, DBTYPE type);

private slots:
    void countFinish(int type);

    void download_DistricAndArea();
    void download_PublicCategory();
    void download_JobList();
    void download_userInit();
    void download_HouseBookSet();
    void download_HouseBookCategory();
    void download_allStoreList();
    void download_allStaffList();
    void download_applist();
    void download_userAuth();
    void download_cityHouseSet();
    void download_cloudDistrict();
    void download_customerBookSet();
    void download_customerBookBaseSet();
    void download_saleContractSet();
    void download_rentContractSet();
    void download_callBabyBaseSet();
    void download_watchCommunityList();
    void downloadCompanyAllStaffDepartment();
    void downloadMyDepartment();
    void downloadJointSaleMsg();
    void downloadIsJointReviewMsg();
    void downloadHouseBookSaleXieZuoSet();
    void downloadHouseBookRentXieZuoSet();

    void dealData_house(QJsonValue value);
    void deal_UpdateData(QJsonValue value);
    void first_house_download_fail();
    void first_house_download_finish();
    void finshData_house();

    void dealSyncPage(HouseSyncPage page);
    void dealData_oneHouse(QJsonValue value);
    void dbFileDownloaded(QString filename);
    void unzipTick();

protected:
    // Identifier check for table and column names that reach SQL text:
    // only names of the fixed schemas pass.
    static bool isSafeIdentifier(const QString &name);
    bool alive() const { return m_self != nullptr; }
    // Reports on the object and the host bus (silent on the login window).
    void reportSuccess(int type);
    void reportFinish(int type);

private:
    struct KindInfo;
    static const KindInfo *kindInfo(int n);
    void startKind(int n);
    void requestKind(int n);
    void storeKind(int n, const QJsonValue &value);
    static bool looksLikeZip(const QString &path);
    // True the first time a file is opened in this process.
    static bool firstOpenInProcess(const QString &path);
    // Moves a damaged database (and its journal files) out of the way.
    static void setAside(const QString &path);
    bool &refreshFlag();
    // Reads the company_config row into the stamp members; returns the row.
    QVariantMap loadStamps();
    void finishHouseSync();
    void endHouseSync();
    void applySyncPage(const HouseSyncPage &page);
    void storeSyncPageLater(const QByteArray &reply);
    void stopSyncWorker();
    // At most one alert (or lost-login notice) per updataSqlData batch.
    void alertOnce(int code, const QString &message);
    void failHouseSync();
    void failHouseSyncPage();

    BaseSqlObject *m_self = nullptr;
    bool m_jointSale = false;
    QMutex m_openMutex;
    QList<int> m_downloadList;
    int m_finishCount = 0;
    QString m_houseStamp;
    QString m_communityStamp;
    int m_pageIndex = 0;
    bool m_houseSyncOwner = false;
    // Unpacker jobs still running for a whole-database download.
    int m_unzipJobs = 0;
    bool m_unzipFailed = false;
    QTimer *m_unzipTimer = nullptr;
    QString m_dbVersion;
    QString m_dbBuilding;
    QString m_zipPath;
    // Parsing and storing of sync pages run on this thread.
    QThread *m_syncThread = nullptr;
    QPointer<HouseSyncWorker> m_syncWorker;
    bool m_houseSyncFailed = false;
    int m_syncSkipped = 0;
    qint64 m_syncReceived = 0;
    qint64 m_announcedTotal = -1;
    bool m_batchAlerted = false;

    friend void kvCacheUnzipDone(bool ok, void *context);
};
