#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

// One page of the house sync, parsed and stored where it is called: the
// envelope as the platform sends it, the houses bound straight from the
// parsed reply, communities, deletions and the new stamps in one
// transaction, then the user's house-book lists.
struct HouseSyncPage
{
    bool parsed = false; // the reply was a JSON envelope
    int code = 0;
    QString message;

    bool stored = false; // the page's data landed (company database)
    bool nextPage = false;
    qint64 total = -1; // records the server announces for the sync, -1: none
    int houses = 0;    // house records written
    int skipped = 0;   // house records refused (no id, number out of range)
    int communities = 0;
    int deletions = 0;
    int received = 0; // house records and deletions the page carried
    QString houseStamp;
    QString communityStamp;
    bool stampsAdvanced = false;

    // oldHouseStamp / oldCommunityStamp: the stamps the page was asked with.
    // withinTransaction: the caller holds a transaction open on this
    // thread's company connection; the page then lands as a savepoint of it
    // (whole or not at all) and is committed with the caller's transaction.
    static HouseSyncPage store(const QByteArray &reply, bool jointSale, const QString &oldHouseStamp,
                               const QString &oldCommunityStamp, bool withinTransaction = false);
};
Q_DECLARE_METATYPE(HouseSyncPage)

// Lives on the sync's own thread so that parsing and storing a page never
// holds up the GUI thread. Pages land in batches: each page is a savepoint
// of a transaction that is committed every few thousand records or half a
// second, after the last page, after a page that failed, and on finish().
// A commit per page rewrote the same index pages into the log hundreds of
// times in a large sync. The stamps land with their pages, so a sync that
// stops resumes after the last committed page.
class HouseSyncWorker : public QObject
{
    Q_OBJECT
public:
    explicit HouseSyncWorker(bool jointSale);

public slots:
    void storePage(QByteArray reply, QString oldHouseStamp, QString oldCommunityStamp);
    // Checkpoints the log, closes this thread's connections and ends the
    // thread.
    void finish();

signals:
    void pageStored(HouseSyncPage page);

private:
    bool commitBatch();

    bool m_jointSale;
    bool m_batchOpen = false;
    int m_batchRecords = 0;
    QElapsedTimer m_batchAge;
};
