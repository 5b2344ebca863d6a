/*
 * Sets up and tears down a fake logged-in user for home-page tests. begin() switches Qt's standard
 * paths to test mode, picks a random phone number, resets the session and fills DataCenter's
 * phone, company and city fields, then writes an init record and a rights list into the user
 * table. remove() closes the database connections and deletes the user database file along with
 * its -wal, -shm and -journal companions.
 */
#pragma once

#include "BaseSqlObject.h"
#include "DataCenter.h"
#include "UserMessage_DataSqlTable.h"

#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QString>

// A logged-in user of its own per test case, with the cached init record
// and rights the page reads; remove() deletes the cache files it made.
struct HomeSession
{
    QString phone;

    void begin(bool manager, const QString &rightsJson = QStringLiteral("[]"),
               const QString &name = QStringLiteral("陈总"))
    {
        // Test mode sends QStandardPaths lookups to test-specific folders, so the cache files made
        // here stay out of a real user's folders.
        QStandardPaths::setTestModeEnabled(true);
        // The phone number is "171" plus an eight-digit number from [10000000, 99999999), for
        // example 17112345678, so separate cases rarely share a number.
        phone = QStringLiteral("171%1").arg(QRandomGenerator::global()->bounded(10000000, 99999999));
        DataCenter::resetSession();
        DataCenter::UserPhoneNumber = phone;
        DataCenter::CompanyID = QStringLiteral("1001");
        DataCenter::CityID = QStringLiteral("510100");
        UserMessage_DataSqlTable user;
        user.setColumn(QStringLiteral("init"),
                       QStringLiteral("{\"name\":\"%1\",\"ismanager\":%2,\"companyid\":\"1001\"}")
                           .arg(name, manager ? QStringLiteral("true") : QStringLiteral("false")));
        user.setColumn(QStringLiteral("userauth"), rightsJson);
    }

    void remove()
    {
        BaseSqlObject o;
        const QString path = o.getDBAddress(BaseSqlObject::UserDB);
        // Connections are dropped before the files go, so no open connection still holds them.
        o.removeAllConnect();
        // The empty suffix deletes the main database file.
        for (const char *suffix : {"", "-wal", "-shm", "-journal"})
            QFile::remove(path + QString::fromLatin1(suffix));
    }
};
