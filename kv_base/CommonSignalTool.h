/*
 * Declares the bus as a singleton with a private constructor, reached through Instance, with one
 * send_ method per signal.
 */
#pragma once

#include <QObject>
#include <QVariant>

// The host-wide message bus. Plug-ins listen to reviceMsg and talk back
// through the send_* calls.
class CommonSignalTool : public QObject
{
    Q_OBJECT
public:
    // Function-local static: built on the first call, shared by every later caller.
    static CommonSignalTool *Instance();

    void send_reviceMsg(const QString &key, const QVariant &v, QObject *obj);
    void send_lostLogin(const QVariant &v, QObject *obj);
    void send_localHouseChange(const QVariant &v, QObject *obj);
    void send_localCommunityChange(const QVariant &v, QObject *obj);
    void send_houseBookSetChange(const QVariant &v, QObject *obj);
    void send_baseSqlReq(int kind, const QVariant &v, QObject *obj);

signals:
    // obj travels with each message; MainWindow passes itself when posting APP_ManagerCenter and
    // ignores it for lostLogin.
    void reviceMsg(QString key, QVariant v, QObject *obj);
    void lostLogin(QVariant v, QObject *obj);
    void localHouseChange(QVariant v, QObject *obj);
    void localCommunityChange(QVariant v, QObject *obj);
    void houseBookSetChange(QVariant v, QObject *obj);
    void baseSqlReq(int kind, QVariant v, QObject *obj);

private:
    // Private, so Instance is the only way to get the object.
    explicit CommonSignalTool(QObject *parent = nullptr);
};
