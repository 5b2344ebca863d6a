#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class CommonAddWidget;
class MyWebWidget;
class QWidget;

// Dialog steps the staff and department detail pages share: the framed
// dialog, the organization right test and the person-or-department chooser
// set up for one purpose.
namespace StaffDetailTools {

// A framed dialog of w x h content titled title, holding content, shown.
CommonAddWidget *openFrame(QWidget *page, const QString &title, int w, int h, QWidget *content);

// Departments the user may manage with the organization right (function 1).
// False, after the tip "您没有管理部门的权限！", when the range is limited and
// reaches no department; ids stays empty for the whole company.
bool departmentRange(QStringList *ids);

struct DeptChoice
{
    QString title;
    int width = 700;
    int height = 550;
    bool multiple = false;
    QList<QVariantMap> current;  // preselected entries
    QStringList limitIds;        // choosable departments, all when empty
    QList<QVariantMap> disabled; // entries that cannot be chosen
};

// The chooser in department mode; chosen receives the entries (one entry
// in single choice) and the dialog closes.
CommonAddWidget *chooseDepartments(QWidget *page, const DeptChoice &choice,
                                   const std::function<void(const QList<QVariantMap> &)> &chosen);

// The chooser in staff mode, single choice, current preselected (by
// yonghuid); the person with user id excluded (when > 0) cannot be chosen.
CommonAddWidget *choosePerson(QWidget *page, const QString &title, const QVariantMap &current, qint64 excluded,
                              const std::function<void(const QVariantMap &)> &chosen);

// The map page "map/addmark.html" centred on lng/lat when both are set,
// else on the company's own map point from the local cache.
QString mapMarkUrl(const QString &lng, const QString &lat);

// A framed dialog as large as the available desktop titled "地图位置标注"
// holding the map page loaded at mapMarkUrl(lng, lat); web receives the page.
CommonAddWidget *openMapFrame(QWidget *page, const QString &lng, const QString &lat, MyWebWidget **web);

// The chosen entry's user id (its "yonghuid"), 0 when none.
qint64 yonghuidOf(const QVariantMap &entry);

} // namespace StaffDetailTools
