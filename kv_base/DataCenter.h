#pragma once

#include <QDateTime>
#include <QList>
#include <QNetworkCookie>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QWidget>

class CustomTabWidget;

// One open window of the host, as frames see it.
struct ActiveWindowsData
{
    QString name;
    QPointer<QWidget> window;
};

// Running house downloads: first flag for the company house database,
// second for the joint-sale one.
struct RefreshStateOfDB
{
    bool normal = false;
    bool jointSale = false;
};

// Session state of the logged-in user, owned by the host and read by
// every plug-in. GUI thread only.
class DataCenter
{
public:
    static CustomTabWidget *KVTabBar;
    static QWidget *MainWindowWidget;

    static QString CompanyID;
    static QString CityID;
    static QString YongHuID;
    static QString UserPhoneNumber;
    static QString JointSaleCompanyId;
    static QString CorvanCityId;

    static bool isManager;
    static bool isJointSaleManger;
    static bool UserOnline;

    static QVariantMap HttpHeadMap;
    static QVariant CookieVar;
    static QList<QNetworkCookie> CookieWeb;

    static QString KVFUCNTIONPASSWORD;
    static QString CurrentWindow;

    static RefreshStateOfDB refreshStateOfDB;
    // Entries {"name": connection name, "time": QDateTime opened}.
    static QList<QVariantMap> sqlConnectList;
    static bool CloseAppNeedUpdate;

    static QList<ActiveWindowsData> cp_active_windows;
    static QList<QWidget *> getWindowsFromName(const QString &name);

    static void addThemeWidget(const QString &name, QWidget *w);
    static void removeThemeWidget(const QString &name, QWidget *w);
    // Frames currently registered with the theme, for the host's styling.
    static QList<QWidget *> themeWidgets(const QString &name);

    // Clears the session (used by the host on log-out and by tests).
    static void resetSession();
};
