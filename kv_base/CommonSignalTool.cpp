/*
 * Each send_ call emits the signal of the same name with its arguments unchanged, so senders need
 * no connection to the receivers. Instance creates the single object on first use and never
 * deletes it.
 */
#include "CommonSignalTool.h"

CommonSignalTool::CommonSignalTool(QObject *parent)
    : QObject(parent)
{
}

CommonSignalTool *CommonSignalTool::Instance()
{
    static CommonSignalTool *tool = new CommonSignalTool();
    return tool;
}

void CommonSignalTool::send_reviceMsg(const QString &key, const QVariant &v, QObject *obj)
{
    emit reviceMsg(key, v, obj);
}

void CommonSignalTool::send_lostLogin(const QVariant &v, QObject *obj)
{
    emit lostLogin(v, obj);
}

void CommonSignalTool::send_localHouseChange(const QVariant &v, QObject *obj)
{
    emit localHouseChange(v, obj);
}

void CommonSignalTool::send_localCommunityChange(const QVariant &v, QObject *obj)
{
    emit localCommunityChange(v, obj);
}

void CommonSignalTool::send_houseBookSetChange(const QVariant &v, QObject *obj)
{
    emit houseBookSetChange(v, obj);
}

void CommonSignalTool::send_baseSqlReq(int kind, const QVariant &v, QObject *obj)
{
    emit baseSqlReq(kind, v, obj);
}
