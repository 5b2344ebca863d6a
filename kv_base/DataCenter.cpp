/*
 * Defines DataCenter's statics with empty or false starting values, and keeps a per-name theme
 * registry of QPointers in a function-local hash. Window lookup and themeWidgets skip pointers
 * whose widget is gone. addThemeWidget ignores null and duplicates, and removeThemeWidget also
 * drops dead entries of that name. resetSession returns the session statics to their starting
 * values and empties the theme registry. It leaves KVTabBar, MainWindowWidget and
 * KVFUCNTIONPASSWORD as they are.
 */
#include "DataCenter.h"

#include "CustomTabWidget.h"

#include <QHash>

CustomTabWidget *DataCenter::KVTabBar = nullptr;
QWidget *DataCenter::MainWindowWidget = nullptr;
QString DataCenter::CompanyID;
QString DataCenter::CityID;
QString DataCenter::YongHuID;
QString DataCenter::UserPhoneNumber;
QString DataCenter::JointSaleCompanyId;
QString DataCenter::CorvanCityId;
bool DataCenter::isManager = false;
bool DataCenter::isJointSaleManger = false;
bool DataCenter::UserOnline = false;
QVariantMap DataCenter::HttpHeadMap;
QVariant DataCenter::CookieVar;
QList<QNetworkCookie> DataCenter::CookieWeb;
QString DataCenter::KVFUCNTIONPASSWORD;
QString DataCenter::CurrentWindow;
RefreshStateOfDB DataCenter::refreshStateOfDB;
QList<QVariantMap> DataCenter::sqlConnectList;
bool DataCenter::CloseAppNeedUpdate = false;
QList<ActiveWindowsData> DataCenter::cp_active_windows;

namespace {
QHash<QString, QList<QPointer<QWidget>>> &themeRegistry()
{
    static QHash<QString, QList<QPointer<QWidget>>> registry;
    return registry;
}
} // namespace

QList<QWidget *> DataCenter::getWindowsFromName(const QString &name)
{
    QList<QWidget *> out;
    for (const ActiveWindowsData &d : qAsConst(cp_active_windows)) {
        if (d.name == name && d.window)
            out.append(d.window.data());
    }
    return out;
}

void DataCenter::addThemeWidget(const QString &name, QWidget *w)
{
    if (!w)
        return;
    // operator[] creates an empty list the first time a name is used.
    auto &list = themeRegistry()[name];
    for (const auto &p : qAsConst(list)) {
        if (p == w)
            return;
    }
    list.append(w);
}

void DataCenter::removeThemeWidget(const QString &name, QWidget *w)
{
    auto it = themeRegistry().find(name);
    if (it == themeRegistry().end())
        return;
    it->removeAll(QPointer<QWidget>(w));
    // Removing a null QPointer drops every entry of this name whose widget was destroyed.
    it->removeAll(QPointer<QWidget>());
}

QList<QWidget *> DataCenter::themeWidgets(const QString &name)
{
    QList<QWidget *> out;
    for (const auto &p : themeRegistry().value(name)) {
        // Destroyed widgets are skipped, so the result can be shorter than the stored list.
        if (p)
            out.append(p.data());
    }
    return out;
}

void DataCenter::resetSession()
{
    CompanyID.clear();
    CityID.clear();
    YongHuID.clear();
    UserPhoneNumber.clear();
    JointSaleCompanyId.clear();
    CorvanCityId.clear();
    isManager = false;
    isJointSaleManger = false;
    UserOnline = false;
    HttpHeadMap.clear();
    CookieVar.clear();
    CookieWeb.clear();
    CurrentWindow.clear();
    refreshStateOfDB = RefreshStateOfDB();
    sqlConnectList.clear();
    CloseAppNeedUpdate = false;
    cp_active_windows.clear();
    themeRegistry().clear();
}
