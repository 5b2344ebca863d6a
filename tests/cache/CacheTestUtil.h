/*
 * Shared helpers for the cache tests. CacheSession gives each test case a random phone and company
 * id, so the database files whose names derive from them never collide. It resets DataCenter and
 * sets the globals the SQL objects read. remove() closes every connection and deletes the user,
 * company and joint-sale company files together with their SQLite side files. demoHouse builds one
 * synced house record whose fields vary with the id, with extra keys replacing the defaults.
 */
#pragma once

#include "BaseSqlObject.h"
#include "DataCenter.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QString>

// A logged-in session of its own per test case, so cache files never mix
// between cases; remove() deletes the files the case created.
struct CacheSession
{
    QString phone;
    QString company;

    void begin(const QString &companyId = QStringLiteral("7001"))
    {
        // Test mode sends QStandardPaths locations to test folders, so the company files never
        // land in the user's real configuration folder.
        QStandardPaths::setTestModeEnabled(true);
        // bounded's upper limit is exclusive. "170" plus eight digits gives an eleven-digit
        // number, and the company gets the prefix plus six digits, for example "7001" and "123456"
        // giving "7001123456".
        phone = QStringLiteral("170%1").arg(QRandomGenerator::global()->bounded(10000000, 99999999));
        company = companyId + QString::number(QRandomGenerator::global()->bounded(100000, 999999));
        DataCenter::resetSession();
        DataCenter::UserPhoneNumber = phone;
        DataCenter::CompanyID = company;
        // Appending "9" keeps the joint-sale company id different from the company id, so the two
        // company files never share a name.
        DataCenter::JointSaleCompanyId = company + QStringLiteral("9");
        DataCenter::CityID = QStringLiteral("510100");
        DataCenter::CurrentWindow = QStringLiteral("Main");
        // A fresh refresh state, so a sync flag left set by an earlier case cannot block this one.
        DataCenter::refreshStateOfDB = RefreshStateOfDB();
    }

    void remove()
    {
        BaseSqlObject o;
        // Connections are closed before their files are deleted.
        o.removeAllConnect();
        for (const QString &p : {o.getDBAddress(BaseSqlObject::UserDB), o.getDBAddress(BaseSqlObject::CompanyDB)}) {
            // The empty suffix deletes the database itself. The others cover the write-ahead log,
            // its shared-memory file and a rollback journal.
            for (const char *suffix : {"", "-wal", "-shm", "-journal"})
                QFile::remove(p + QString::fromLatin1(suffix));
        }
        // An object built for joint sale gives the joint-sale company path, which the normal
        // object does not.
        BaseSqlObject j(nullptr, true);
        const QString jp = j.getDBAddress(BaseSqlObject::CompanyDB);
        for (const char *suffix : {"", "-wal", "-shm", "-journal"})
            QFile::remove(jp + QString::fromLatin1(suffix));
    }
};

// A house record as the sync delivers it.
inline QJsonObject demoHouse(int id, const QJsonObject &extra = QJsonObject())
{
    // Fields derive from the id. For id 9, types is 1, the community is 3002, the name ends in 2,
    // the price is 109.0 and createtime falls on the 10th. For id 30 the day is 03, zero-padded.
    QJsonObject o{{QStringLiteral("id"), id},
                  {QStringLiteral("types"), id % 2},
                  {QStringLiteral("userphone"), QStringLiteral("13900000000")},
                  {QStringLiteral("mycommunityid"), 3000 + id % 7},
                  {QStringLiteral("name"), QStringLiteral("阳光花园%1").arg(id % 7)},
                  {QStringLiteral("district"), QStringLiteral("锦江区")},
                  {QStringLiteral("price"), 100.0 + id},
                  {QStringLiteral("builtuparea"), 80.5},
                  {QStringLiteral("room"), 2},
                  {QStringLiteral("createtime"), QStringLiteral("2024/03/%1 10:00:00").arg(1 + id % 28, 2, 10, QLatin1Char('0'))},
                  {QStringLiteral("lasttime"), QStringLiteral("2024/04/01 10:00:00")},
                  {QStringLiteral("companyid"), 7001},
                  {QStringLiteral("cityid"), 510100},
                  {QStringLiteral("housestatus"), 1},
                  {QStringLiteral("istop"), 0},
                  {QStringLiteral("isdel"), 0},
                  {QStringLiteral("phonerange"), QString()},
                  {QStringLiteral("realuserphone"), QString()},
                  {QStringLiteral("contacts"), QStringLiteral("王先生")},
                  {QStringLiteral("tags"), QStringLiteral("地铁房")}};
    // Keys in extra replace the defaults or add new ones.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}
