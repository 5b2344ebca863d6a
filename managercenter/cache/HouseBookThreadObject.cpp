#include "HouseBookThreadObject.h"

#include "HouseBookSet_SqlTable.h"

HouseBookThreadObject::HouseBookThreadObject(QObject *parent) : QObject(parent)
{
    registerHouseMessageTypes();
}

void HouseBookThreadObject::releaseConnections(HouseMessage_DataSqlTable &table)
{
    table.closeDB(BaseSqlObject::CompanyDB);
    table.closeDB(BaseSqlObject::UserDB);
}

void HouseBookThreadObject::getHouseList()
{
    QList<HouseMessage_DataSqlTable::HouseMessageData> list;
    {
        HouseMessage_DataSqlTable table(nullptr, m_jointSale);
        list = table.getHouseList(m_query);
        if (!list.isEmpty()) {
            HouseBookSet_SqlTable set(nullptr, m_jointSale);
            const QSet<int> read = set.readHouseIds();
            const QSet<int> liked = set.likeHouseIds();
            for (auto &d : list) {
                d.isread = read.contains(d.id);
                d.islike = liked.contains(d.id);
            }
        }
        releaseConnections(table);
    }
    emit backHouseList(list);
    emit finished();
}

void HouseBookThreadObject::getHouseListCount()
{
    int count = 0;
    {
        HouseMessage_DataSqlTable table(nullptr, m_jointSale);
        count = table.getHouseListCount(m_query);
        releaseConnections(table);
    }
    emit backHouseListCount(count);
    emit finished();
}

void HouseBookThreadObject::getSearchListCount()
{
    int count = 0;
    {
        HouseMessage_DataSqlTable table(nullptr, m_jointSale);
        count = table.getSearchListCount(m_query);
        releaseConnections(table);
    }
    emit backHouseListCount(count);
    emit finished();
}

void HouseBookThreadObject::getHouseData()
{
    HouseMessage_DataSqlTable::HouseMessageData data;
    {
        HouseMessage_DataSqlTable table(nullptr, m_jointSale);
        data = table.getHouse(m_query.recordId);
        releaseConnections(table);
    }
    emit backHouseData(data);
    emit finished();
}
