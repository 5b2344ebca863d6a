#pragma once

#include "HouseMessage_DataSqlTable.h"

#include <QObject>

// Runs one house query on a worker thread with that thread's own database
// connection. The parameters are set before the object moves to its thread;
// the slot started by the thread emits the result once.
class HouseBookThreadObject : public QObject
{
    Q_OBJECT
public:
    explicit HouseBookThreadObject(QObject *parent = nullptr);

    void setJointSale(bool jointSale) { m_jointSale = jointSale; }
    void setQuery(const HouseMessage_DataSqlTable::Query &query) { m_query = query; }
    const HouseMessage_DataSqlTable::Query &query() const { return m_query; }

signals:
    void backHouseList(QList<HouseMessage_DataSqlTable::HouseMessageData> list);
    void backHouseListCount(int count);
    void backHouseData(HouseMessage_DataSqlTable::HouseMessageData model);
    // Emitted after every query, when the worker may go.
    void finished();

public slots:
    void getHouseList();
    void getHouseListCount();
    void getHouseData();
    void getSearchListCount();

private:
    bool m_jointSale = false;
    HouseMessage_DataSqlTable::Query m_query;
};
