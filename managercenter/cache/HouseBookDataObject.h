#pragma once

#include "HouseMessage_DataSqlTable.h"

#include <QObject>

class HouseBookThreadObject;

// GUI-side handle of the house queries: each request runs on a thread of
// its own and its result comes back here as a queued signal.
class HouseBookDataObject : public QObject
{
    Q_OBJECT
public:
    explicit HouseBookDataObject(QObject *parent = nullptr, bool jointSale = false);

    // A query for the logged-in user (city, company, phone from the session).
    static HouseMessage_DataSqlTable::Query sessionQuery();

    void requestHouseList(HouseMessage_DataSqlTable::Query query);
    void requestHouseListCount(HouseMessage_DataSqlTable::Query query);
    void requestSearchListCount(HouseMessage_DataSqlTable::Query query);
    void requestHouseData(qint64 id);

signals:
    void backHouseList(QList<HouseMessage_DataSqlTable::HouseMessageData> list);
    void backHouseListCount(int count);
    void backHouseData(HouseMessage_DataSqlTable::HouseMessageData model);

public slots:
    void dealBackHouseList(QList<HouseMessage_DataSqlTable::HouseMessageData> list);
    void dealBackHouseListCount(int count);
    void dealBackHouseData(HouseMessage_DataSqlTable::HouseMessageData model);

private:
    void start(const HouseMessage_DataSqlTable::Query &query, void (HouseBookThreadObject::*slot)());

    bool m_jointSale = false;
};
