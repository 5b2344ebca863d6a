/*
 * Sets up and tears down an isolated manager session for permission tests. begin() puts Qt's
 * standard paths in test mode, resets DataCenter, picks a random phone number and company id,
 * saves a manager user for that company and stores the jobs through setJobs(). remove() closes the
 * database connections and deletes the user and company database files. job() builds one entry for
 * those job arrays.
 */
#pragma once

#include "BaseMessage_SqlTable.h"
#include "BaseSqlObject.h"
#include "DataCenter.h"
#include "UserMessage_DataSqlTable.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QString>

// A logged-in manager of a company of its own per test case, with the
// company's jobs in the cache; remove() deletes the cache files it made.
struct PermSession
{
    void begin(const QJsonArray &jobs)
    {
        QStandardPaths::setTestModeEnabled(true);
        DataCenter::resetSession();
        DataCenter::UserPhoneNumber =
            QStringLiteral("172%1").arg(QRandomGenerator::global()->bounded(10000000, 99999999));
        DataCenter::CompanyID = QString::number(QRandomGenerator::global()->bounded(2000, 900000));
        DataCenter::CityID = QStringLiteral("510100");
        UserMessage_DataSqlTable user;
        user.setColumn(
            QStringLiteral("init"),
            QStringLiteral("{\"name\":\"陈总\",\"ismanager\":1,\"companyid\":\"%1\"}").arg(DataCenter::CompanyID));
        setJobs(jobs);
    }

    static void setJobs(const QJsonArray &jobs)
    {
        BaseMessage_SqlTable base;
        // The whole array is stored as one compact JSON string under the job key.
        base.setValue(QStringLiteral("job"), QString::fromUtf8(QJsonDocument(jobs).toJson(QJsonDocument::Compact)));
    }

    void remove()
    {
        BaseSqlObject o;
        const QString paths[] = {o.getDBAddress(BaseSqlObject::UserDB), o.getDBAddress(BaseSqlObject::CompanyDB)};
        // Connections are closed before the files are deleted; the suffixes cover SQLite's WAL,
        // shared-memory and journal files.
        o.removeAllConnect();
        for (const QString &path : paths) {
            for (const char *suffix : {"", "-wal", "-shm", "-journal"})
                QFile::remove(path + QString::fromLatin1(suffix));
        }
    }
};

inline QJsonObject job(int id, const QString &name, const QString &describe = QString())
{
    return QJsonObject{{"id", id}, {"name", name}, {"describe", describe}, {"contents", describe}};
}
