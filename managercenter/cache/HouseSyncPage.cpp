/*
 * Parses one sync reply with simdjson and stores its houses, deletions, communities and stamps in
 * one transaction or savepoint of the company connection, then writes the user's house-book lists.
 * HouseSyncWorker drives it page by page on its own thread: its first page opens a batch
 * transaction, each page lands as a savepoint of it, and the batch is committed by record count,
 * age, the last page or a failed page. finish() comes last: it commits what is open, checkpoints
 * the log and closes the thread's connections before the thread quits.
 */
#include "HouseSyncPage.h"

#include "CacheSchema.h"
#include "CheckedNumber.h"
#include "CommunityMessage_DataSqlTable.h"
#include "CompanySQLConfig_DataSqltable.h"
#include "HouseBookSet_SqlTable.h"
#include "HouseMessage_DataSqlTable.h"
#include "HouseStore.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QThread>

#include <simdjson.h>

namespace {

// Small parts of the reply (communities, ids, lists) go through Qt's JSON.
QJsonValue qtValue(const simdjson::dom::element &e)
{
    // Wrapping the element in brackets lets a scalar such as 5 or "a,b" form a document, whose top
    // level Qt reads only as an array or object; the first entry is unwrapped, and a failed parse
    // gives a null value.
    const std::string text = "[" + simdjson::minify(e) + "]";
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromRawData(text.data(), int(text.size())));
    return doc.array().isEmpty() ? QJsonValue() : doc.array().first();
}

// For example " 12, 15,,x" yields [12, 15]: empty parts are dropped, objects give their "id", and
// entries cacheschema::toInt refuses are skipped.
QList<qint64> idList(const QJsonValue &v)
{
    QList<qint64> out;
    QJsonArray arr;
    if (v.isArray()) {
        arr = v.toArray();
    } else if (v.isString()) {
        for (const QString &part : v.toString().split(QLatin1Char(','), Qt::SkipEmptyParts))
            arr.append(part.trimmed());
    }
    for (const QJsonValue &e : arr) {
        qint64 id = 0;
        const QVariant var = e.isObject() ? e.toObject().value(QStringLiteral("id")).toVariant() : e.toVariant();
        if (cacheschema::toInt(var, &id))
            out << id;
    }
    return out;
}

// Only boolean true, the integer 1 and the strings "true" or "1" count as set; any other type, a
// double included, reads as false.
bool flag(const simdjson::dom::element &e)
{
    using T = simdjson::dom::element_type;
    switch (e.type()) {
    case T::BOOL:
        return bool(e);
    case T::INT64:
        return int64_t(e) == 1;
    case T::STRING:
        return std::string_view(e) == "true" || std::string_view(e) == "1";
    default:
        return false;
    }
}

int codeOf(const simdjson::dom::element &e)
{
    int n = 0;
    return checked::toInt(qtValue(e), &n) ? n : 0;
}

} // namespace

HouseSyncPage HouseSyncPage::store(const QByteArray &reply, bool jointSale, const QString &oldHouseStamp,
                                   const QString &oldCommunityStamp, bool withinTransaction)
{
    HouseSyncPage page;
    // One parser per thread is reused across pages, so envelope and every element taken from it
    // stay valid only until the next parse on this thread; the third argument lets simdjson copy
    // the bytes into a padded buffer.
    thread_local simdjson::dom::parser parser;
    simdjson::dom::object envelope;
    simdjson::error_code err = parser.parse(reply.constData(), size_t(reply.size()), true).get(envelope);
    QByteArray clean;
    if (err == simdjson::UTF8_ERROR || err == simdjson::STRING_ERROR) {
        // Lone surrogates, raw or escaped: read leniently, then store them as
        // QString::toUtf8() writes them.
        const QJsonDocument doc = QJsonDocument::fromJson(reply);
        if (doc.isObject()) {
            clean = QJsonDocument(housestore::sanitizedStrings(doc.object()).toObject()).toJson(QJsonDocument::Compact);
        } else {
            clean = housestore::sanitizedUtf8(reply);
        }
        err = parser.parse(clean.constData(), size_t(clean.size()), true).get(envelope);
    }
    if (err != simdjson::SUCCESS)
        return page;
    page.parsed = true;
    simdjson::dom::element e;
    if (envelope["code"].get(e) == simdjson::SUCCESS)
        page.code = codeOf(e);
    std::string_view message;
    if (envelope["message"].get(message) == simdjson::SUCCESS)
        page.message = QString::fromUtf8(message.data(), int(message.size()));
    // A non-200 code, including 0 from an unreadable one, leaves stored false so the caller can
    // tell a refused page from an empty one.
    if (page.code != 200)
        return page;

    simdjson::dom::object data;
    if (envelope["data"].get(data) != simdjson::SUCCESS) {
        // An empty page: nothing to store and nothing to follow.
        page.stored = true;
        return page;
    }

    HouseMessage_DataSqlTable houses(nullptr, jointSale);
    QSqlDatabase db = houses.database(BaseSqlObject::CompanyDB);
    if (!db.isOpen())
        return page;
    QSqlQuery tx(db);
    // The savepoint form nests inside the worker's batch: rolling back to it and releasing it
    // discards only this page and leaves the outer transaction, with the pages before it, open.
    const auto begin = [&] {
        return withinTransaction ? tx.exec(QStringLiteral("SAVEPOINT sync_page")) : db.transaction();
    };
    const auto commit = [&] { return withinTransaction ? tx.exec(QStringLiteral("RELEASE sync_page")) : db.commit(); };
    const auto rollback = [&] {
        if (withinTransaction) {
            tx.exec(QStringLiteral("ROLLBACK TO sync_page"));
            tx.exec(QStringLiteral("RELEASE sync_page"));
        } else {
            db.rollback();
        }
    };
    if (!begin())
        return page;
    CommunityMessage_DataSqlTable communities(nullptr, jointSale);
    CompanySQLConfig_DataSqltable cfg(nullptr, jointSale);
    bool ok = true;
    simdjson::dom::array records;
    // Each step runs only while the ones before succeeded; received counts every record in the
    // array, skipped ones included.
    if (data["housebook"].get(records) == simdjson::SUCCESS) {
        ok = houses.storeHouseRecords(records);
        page.houses = houses.lastStored();
        page.skipped = houses.lastSkipped();
        page.received += int(records.size());
    }
    // Deleted house ids count as deletions and as received; community deletions below count as
    // deletions only.
    if (ok && data["dels"].get(e) == simdjson::SUCCESS) {
        const QList<qint64> ids = idList(qtValue(e));
        ok = houses.deleteHouses(ids);
        page.deletions += ids.size();
        page.received += ids.size();
    }
    if (ok && data["community"].get(e) == simdjson::SUCCESS) {
        const QJsonArray list = qtValue(e).toArray();
        ok = communities.storeCommunities(list);
        page.communities = list.size();
    }
    if (ok && data["communitydels"].get(e) == simdjson::SUCCESS) {
        const QList<qint64> ids = idList(qtValue(e));
        ok = communities.deleteCommunities(ids);
        page.deletions += ids.size();
    }
    // The new stamps land with the page they belong to.
    if (data["lasttime"].get(e) == simdjson::SUCCESS) {
        const QJsonValue stamps = qtValue(e);
        if (stamps.isObject()) {
            const QJsonObject so = stamps.toObject();
            // An object gives the house stamp from "lastupdatatime", falling back to "lasttime"; a
            // bare string is the house stamp alone.
            page.houseStamp =
                so.value(QStringLiteral("lastupdatatime")).toString(so.value(QStringLiteral("lasttime")).toString());
            page.communityStamp = so.value(QStringLiteral("community_lastupdatatime")).toString();
        } else if (stamps.isString()) {
            page.houseStamp = stamps.toString();
        }
    }
    page.houseStamp = cacheschema::normalizeTime(page.houseStamp);
    page.communityStamp = cacheschema::normalizeTime(page.communityStamp);
    if (ok && !page.houseStamp.isEmpty())
        ok = cfg.setHouseStamp(page.houseStamp);
    if (ok && !page.communityStamp.isEmpty())
        ok = cfg.setCommunityStamp(page.communityStamp);
    // With a savepoint, commit only releases it; the data becomes durable when the worker commits
    // its batch.
    page.stored = ok && commit();
    if (!page.stored) {
        rollback();
        return page;
    }
    // Compared after normalizing, against the old stamps as the caller passed them.
    page.stampsAdvanced = (!page.houseStamp.isEmpty() && page.houseStamp != oldHouseStamp) ||
                          (!page.communityStamp.isEmpty() && page.communityStamp != oldCommunityStamp);
    // nextPage and total are read only for a stored page, so a failed page never asks for a
    // following one.
    if (data["nextpage"].get(e) == simdjson::SUCCESS)
        page.nextPage = flag(e);
    if (data["total"].get(e) == simdjson::SUCCESS) {
        qint64 total = -1;
        if (checked::toInt64(qtValue(e), &total) && total >= 0)
            page.total = total;
    }

    // The user's house-book lists go with the page.
    static const char *const keys[] = {"collection",  "likehistory",   "history",
                                       "readhistory", "newremindinfo", "noticehistory"};
    // These writes run after the commit or release, so their outcome never changes stored; only
    // keys among the house-book set's columns are written, as JSON text.
    HouseBookSet_SqlTable set(nullptr, jointSale);
    for (const char *key : keys) {
        const QString k = QString::fromLatin1(key);
        if (data[key].get(e) == simdjson::SUCCESS && cacheschema::houseBookSetColumns().contains(k))
            set.setValue(k, cacheschema::jsonText(qtValue(e)));
    }
    return page;
}

HouseSyncWorker::HouseSyncWorker(bool jointSale) : m_jointSale(jointSale)
{
    // The static local registers HouseSyncPage once per process, so it can travel through queued
    // pageStored connections.
    static const int registered = qRegisterMetaType<HouseSyncPage>("HouseSyncPage");
    Q_UNUSED(registered)
}

void HouseSyncWorker::storePage(QByteArray reply, QString oldHouseStamp, QString oldCommunityStamp)
{
    // When the connection is closed or the transaction fails, m_batchOpen stays false and the page
    // runs in its own transaction; the next page tries to open a batch again.
    if (!m_batchOpen) {
        HouseMessage_DataSqlTable houses(nullptr, m_jointSale);
        QSqlDatabase db = houses.database(BaseSqlObject::CompanyDB);
        m_batchOpen = db.isOpen() && db.transaction();
        m_batchRecords = 0;
        m_batchAge.start();
    }
    HouseSyncPage page = HouseSyncPage::store(reply, m_jointSale, oldHouseStamp, oldCommunityStamp, m_batchOpen);
    reply = QByteArray(); // the page's bytes go before the next one arrives
    if (m_batchOpen) {
        if (page.stored)
            m_batchRecords += page.received + page.communities;
        // A failed page ends the sync: what landed before it is kept.
        const bool due = m_batchRecords >= 4000 || m_batchAge.elapsed() >= 500;
        // A failing batch commit reports this page as not stored, since commitBatch then rolls
        // back the whole batch, earlier pages included.
        if ((!page.stored || !page.nextPage || due) && !commitBatch())
            page.stored = false;
    }
    emit pageStored(page);
}

bool HouseSyncWorker::commitBatch()
{
    // The flag is cleared before committing, so the next page opens a fresh batch whether or not
    // this commit succeeds.
    if (!m_batchOpen)
        return true;
    m_batchOpen = false;
    HouseMessage_DataSqlTable houses(nullptr, m_jointSale);
    QSqlDatabase db = houses.database(BaseSqlObject::CompanyDB);
    if (db.commit())
        return true;
    db.rollback();
    return false;
}

void HouseSyncWorker::finish()
{
    {
        HouseMessage_DataSqlTable houses(nullptr, m_jointSale);
        {
            // Committing first lets the checkpoint include the last pages; PASSIVE copies what it
            // can without waiting for readers.
            commitBatch();
            QSqlDatabase db = houses.database(BaseSqlObject::CompanyDB);
            if (db.isOpen()) {
                // The sync's log goes into the database file now, not at
                // some reader's next open.
                QSqlQuery q(db);
                q.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
            }
        }
        houses.closeDB(BaseSqlObject::CompanyDB);
        houses.closeDB(BaseSqlObject::UserDB);
    }
    // Only a worker living on a thread other than the GUI thread stops that thread.
    if (QThread *t = thread(); t && t != QCoreApplication::instance()->thread())
        t->quit();
}
