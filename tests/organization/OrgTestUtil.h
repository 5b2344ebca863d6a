/*
 * Gives each test its own logged-in user and removes that user's database afterwards. begin()
 * picks a random phone number, clears the DataCenter session, fills in company, city and manager
 * globals, and writes an init record and a rights list into the user table. remove() closes every
 * database connection and deletes the user database file with its side files. Call begin() before
 * the pages under test are built and remove() when the test ends.
 */
#pragma once

#include "BaseSqlObject.h"
#include "DataCenter.h"
#include "UserMessage_DataSqlTable.h"

#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QString>

// A logged-in user of its own per test, with the cached init record and
// rights the organization pages read.
struct OrgSession
{
    QString phone;

    void begin(bool manager, const QString &rightsJson = QStringLiteral("[]"))
    {
        // Test mode points standard locations at test folders, so the user database this writes is
        // kept apart from a real user's data.
        QStandardPaths::setTestModeEnabled(true);
        // The bounds give an eight-digit number (the upper bound is exclusive), so the phone
        // always has 11 digits, for example 17212345678.
        phone = QStringLiteral("172%1").arg(QRandomGenerator::global()->bounded(10000000, 99999999));
        // The session is reset before the globals are set, so nothing from an earlier test carries
        // over into this one.
        DataCenter::resetSession();
        DataCenter::UserPhoneNumber = phone;
        DataCenter::CompanyID = QStringLiteral("1001");
        DataCenter::CityID = QStringLiteral("510100");
        DataCenter::isManager = manager;
        UserMessage_DataSqlTable user;
        // The ismanager field follows the same flag as DataCenter::isManager, so the cached record
        // and the global agree.
        user.setColumn(QStringLiteral("init"),
                       QStringLiteral("{\"name\":\"陈总\",\"ismanager\":%1,\"companyid\":\"1001\","
                                      "\"companyname\":\"安居示范\",\"lng\":\"104.066\",\"lat\":\"30.572\"}")
                           .arg(manager ? QStringLiteral("true") : QStringLiteral("false")));
        user.setColumn(QStringLiteral("userauth"), rightsJson);
    }

    void remove()
    {
        BaseSqlObject o;
        const QString path = o.getDBAddress(BaseSqlObject::UserDB);
        // Connections are closed first so the files are no longer held open, then the main file
        // and its SQLite WAL, shared-memory and journal files are deleted; deleting a file that
        // does not exist simply fails.
        o.removeAllConnect();
        for (const char *suffix : {"", "-wal", "-shm", "-journal"})
            QFile::remove(path + QString::fromLatin1(suffix));
    }
};
