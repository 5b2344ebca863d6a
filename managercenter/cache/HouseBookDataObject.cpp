/*
 * Starts one HouseBookThreadObject on a new QThread for each request and relays the worker's
 * result signals to this object's own signals on this object's thread. Each request copies its
 * query into the worker before the move and names the worker slot that the thread's started signal
 * runs. The worker's finished signal stops the thread, after which the thread and the worker
 * delete themselves. Requests run independently, so several can be in flight at once and their
 * results arrive in no fixed order.
 */
#include "HouseBookDataObject.h"

#include "HouseBookThreadObject.h"
#include "UserMessage_DataSqlTable.h"

#include "DataCenter.h"

#include <QThread>

HouseBookDataObject::HouseBookDataObject(QObject *parent, bool jointSale) : QObject(parent), m_jointSale(jointSale)
{
    // Queued signals that carry HouseMessageData need the types registered.
    registerHouseMessageTypes();
}

HouseMessage_DataSqlTable::Query HouseBookDataObject::sessionQuery()
{
    HouseMessage_DataSqlTable::Query q;
    q.cityId = DataCenter::CityID;
    q.companyId = DataCenter::CompanyID;
    q.userPhone = DataCenter::UserPhoneNumber;
    // The user's name is read on the calling thread; buildWhere matches it against the staff role
    // columns.
    UserMessage_DataSqlTable user;
    q.userName = user.initValue(QStringLiteral("name"));
    return q;
}

void HouseBookDataObject::start(const HouseMessage_DataSqlTable::Query &query, void (HouseBookThreadObject::*slot)())
{
    auto *worker = new HouseBookThreadObject;
    worker->setJointSale(m_jointSale);
    HouseMessage_DataSqlTable::Query q = query;
    // An empty sort column becomes createtime before the query reaches the worker.
    if (q.sortColumn.isEmpty())
        q.sortColumn = QStringLiteral("createtime");
    worker->setQuery(q);
    auto *thread = new QThread;
    // The worker has no parent, which moveToThread requires; from here on it is used only through
    // queued signals.
    worker->moveToThread(thread);
    connect(thread, &QThread::started, worker, slot);
    // Queued, so the relay slots run on this object's thread rather than on the worker's.
    connect(worker, &HouseBookThreadObject::backHouseList, this, &HouseBookDataObject::dealBackHouseList,
            Qt::QueuedConnection);
    connect(worker, &HouseBookThreadObject::backHouseListCount, this, &HouseBookDataObject::dealBackHouseListCount,
            Qt::QueuedConnection);
    connect(worker, &HouseBookThreadObject::backHouseData, this, &HouseBookDataObject::dealBackHouseData,
            Qt::QueuedConnection);
    // The worker ends its thread; both go once the thread has stopped, even
    // when this handle is already gone.
    connect(worker, &HouseBookThreadObject::finished, thread, &QThread::quit);
    connect(thread, &QThread::finished, worker, &QObject::deleteLater);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

void HouseBookDataObject::requestHouseList(HouseMessage_DataSqlTable::Query query)
{
    start(query, &HouseBookThreadObject::getHouseList);
}

void HouseBookDataObject::requestHouseListCount(HouseMessage_DataSqlTable::Query query)
{
    start(query, &HouseBookThreadObject::getHouseListCount);
}

void HouseBookDataObject::requestSearchListCount(HouseMessage_DataSqlTable::Query query)
{
    start(query, &HouseBookThreadObject::getSearchListCount);
}

void HouseBookDataObject::requestHouseData(qint64 id)
{
    // Only this request builds its query from the session; the others take the caller's query as
    // given.
    HouseMessage_DataSqlTable::Query q = sessionQuery();
    q.recordId = id;
    start(q, &HouseBookThreadObject::getHouseData);
}

void HouseBookDataObject::dealBackHouseList(QList<HouseMessage_DataSqlTable::HouseMessageData> list)
{
    emit backHouseList(list);
}

void HouseBookDataObject::dealBackHouseListCount(int count)
{
    emit backHouseListCount(count);
}

void HouseBookDataObject::dealBackHouseData(HouseMessage_DataSqlTable::HouseMessageData model)
{
    emit backHouseData(model);
}
