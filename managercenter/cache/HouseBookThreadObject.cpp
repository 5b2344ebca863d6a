/*
 * Each slot runs one HouseMessage_DataSqlTable query with the stored query on the worker's thread,
 * emits the result, and then emits finished, which the owner uses to stop the thread.
 * onThreadConnection wraps every query so that the thread's company and user connections are
 * closed afterwards.
 */
#include "HouseBookThreadObject.h"

#include "HouseBookSet_SqlTable.h"

namespace {

// Runs fn on a house table of this thread, then drops the thread's
// connections: thread ids are reused, and a connection must not outlive the
// thread that opened it.
template <typename Fn> auto onThreadConnection(bool jointSale, Fn fn)
{
    HouseMessage_DataSqlTable table(nullptr, jointSale);
    auto result = fn(table);
    table.closeDB(BaseSqlObject::CompanyDB);
    table.closeDB(BaseSqlObject::UserDB);
    return result;
}

} // namespace

HouseBookThreadObject::HouseBookThreadObject(QObject *parent) : QObject(parent)
{
    // Registration lets the results travel across threads in queued signals.
    registerHouseMessageTypes();
}

void HouseBookThreadObject::getHouseList()
{
    const auto list = onThreadConnection(m_jointSale, [this](HouseMessage_DataSqlTable &table) {
        QList<HouseMessage_DataSqlTable::HouseMessageData> list = table.getHouseList(m_query);
        // The read and like sets are loaded only when there are rows to mark. Loading them reads
        // the user database on this thread, and the wrapper closes that connection as well.
        if (!list.isEmpty()) {
            HouseBookSet_SqlTable set(nullptr, m_jointSale);
            const QSet<int> read = set.readHouseIds();
            const QSet<int> liked = set.likeHouseIds();
            for (auto &d : list) {
                // Both flags are set by whether the row's id appears in the matching history set.
                d.isread = read.contains(d.id);
                d.islike = liked.contains(d.id);
            }
        }
        return list;
    });
    emit backHouseList(list);
    // finished is emitted after the result, so the owner's relay is queued before the thread
    // begins to stop.
    emit finished();
}

void HouseBookThreadObject::getHouseListCount()
{
    emit backHouseListCount(onThreadConnection(
        m_jointSale, [this](HouseMessage_DataSqlTable &table) { return table.getHouseListCount(m_query); }));
    emit finished();
}

void HouseBookThreadObject::getSearchListCount()
{
    emit backHouseListCount(onThreadConnection(
        m_jointSale, [this](HouseMessage_DataSqlTable &table) { return table.getSearchListCount(m_query); }));
    emit finished();
}

void HouseBookThreadObject::getHouseData()
{
    emit backHouseData(onThreadConnection(
        m_jointSale, [this](HouseMessage_DataSqlTable &table) { return table.getHouse(m_query.recordId); }));
    emit finished();
}
