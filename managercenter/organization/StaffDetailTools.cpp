/*
 * Builds the framed dialogs that the organization detail pages open, and works out the department
 * range of the current user. openFrame wraps any content widget in a shaded CommonAddWidget and
 * shows it. chooseDepartments and choosePerson each create a chooser, hand it to openFrame,
 * configure it, and connect its result signals so the frame closes and the caller's callback runs;
 * only then do they set the choose type. openMapFrame does the same for a web view loaded with the
 * address from mapMarkUrl.
 */
#include "StaffDetailTools.h"

#include "AlertWidget.h"
#include "Base_URL.h"
#include "CheckedNumber.h"
#include "CommonAddWidget.h"
#include "DataCenter.h"
#include "MyWebWidget.h"
#include "PersonOrDepartmentChooseWidget.h"
#include "UserMessage_DataSqlTable.h"

#include <QApplication>
#include <QColor>
#include <QPointer>
#include <QScreen>
#include <QUrl>

namespace StaffDetailTools {

namespace {

// Percent-encodes a query value so that a "&" or "=" in it cannot split the query; for example
// "1&2" becomes "1%262".
QString enc(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

QString mapMarkUrl(const QString &lng, const QString &lat)
{
    QString query;
    // Both coordinates must be present. With either one empty, the page gets the company's cached
    // point instead, under the parameter names maplng and maplat.
    if (!lng.isEmpty() && !lat.isEmpty()) {
        query = QStringLiteral("lng=%1&lat=%2").arg(enc(lng), enc(lat));
    } else {
        UserMessage_DataSqlTable user(nullptr);
        QString companyLng, companyLat;
        user.companyMapPoint(&companyLng, &companyLat);
        query = QStringLiteral("maplng=%1&maplat=%2").arg(enc(companyLng), enc(companyLat));
    }
    return QStringLiteral("%1?%2").arg(Base_URL::map_addmark_html(), query);
}

CommonAddWidget *openMapFrame(QWidget *page, const QString &lng, const QString &lat, MyWebWidget **web)
{
    // Falls back to a 1280 x 800 area when no primary screen is available.
    const QRect area =
        QApplication::primaryScreen() ? QApplication::primaryScreen()->availableGeometry() : QRect(0, 0, 1280, 800);
    auto *frame = new CommonAddWidget(page, QStringLiteral("main"), true);
    frame->resize(area.size());
    frame->setTitleAndShade(QStringLiteral("地图位置标注"), nullptr, QColor(0, 0, 0, 30), 1, true);
    auto *view = new MyWebWidget(frame, false);
    frame->setContentWidget(0, view);
    // The view is handed out before its page starts loading, so the caller already holds it during
    // the load.
    if (web)
        *web = view;
    frame->show();
    view->loadUrl(mapMarkUrl(lng, lat));
    return frame;
}

CommonAddWidget *openFrame(QWidget *page, const QString &title, int w, int h, QWidget *content)
{
    auto *frame = new CommonAddWidget(page, QStringLiteral("main"), true);
    frame->resizeContent(w, h);
    frame->setTitleAndShade(title, nullptr, QColor(0, 0, 0, 30), 1, true);
    frame->setContentWidget(0, content);
    frame->show();
    return frame;
}

bool departmentRange(QStringList *ids)
{
    ids->clear();
    // Managers skip the permission lookup and count as whole-company, leaving ids empty.
    if (DataCenter::isManager)
        return true;
    UserMessage_DataSqlTable cache;
    const UserPermissionRecord range = cache.permission(1);
    // A whole-company range also returns true with ids empty; a limited range lists its department
    // ids as text.
    if (!range.isWholeCompany()) {
        for (int id : range.deptIds)
            *ids << QString::number(id);
        if (ids->isEmpty()) {
            AlertWidget::tip(QStringLiteral("您没有管理部门的权限！"));
            return false;
        }
    }
    return true;
}

CommonAddWidget *chooseDepartments(QWidget *page, const DeptChoice &choice,
                                   const std::function<void(const QList<QVariantMap> &)> &chosen)
{
    auto *chooser = new PersonOrDepartmentChooseWidget(nullptr, false);
    // The frame is held through QPointer so the handlers skip closing it once it is gone. The
    // connections use page as their context, so they end when the page does.
    QPointer<CommonAddWidget> frame = openFrame(page, choice.title, choice.width, choice.height, chooser);
    if (!choice.current.isEmpty())
        chooser->setHadChooseData(choice.current);
    if (!choice.disabled.isEmpty())
        chooser->setDisableChooseData(choice.disabled);
    if (!choice.limitIds.isEmpty()) {
        QList<QVariantMap> limit;
        for (const QString &id : choice.limitIds)
            limit << QVariantMap{{QStringLiteral("dept_id"), id.toInt()}};
        chooser->setCanChooseDeptData(limit);
    }
    QObject::connect(chooser, &PersonOrDepartmentChooseWidget::backChoose, page,
                     [frame, chosen](QList<QVariantMap> entries, QString) {
                         if (frame)
                             frame->closeWidget();
                         chosen(entries);
                     });
    QObject::connect(chooser, &PersonOrDepartmentChooseWidget::backSingleChoose, page,
                     [frame, chosen](QVariantMap entry, QString) {
                         if (frame)
                             frame->closeWidget();
                         // A single choice is wrapped in a one-entry list, so both signals reach
                         // the same callback.
                         chosen({entry});
                     });
    QObject::connect(chooser, &PersonOrDepartmentChooseWidget::closeWidget, page, [frame] {
        if (frame)
            frame->closeWidget();
    });
    // Department mode 0 is set last, after every handler is connected.
    chooser->setChooseType(0, choice.multiple, 0);
    return frame;
}

qint64 yonghuidOf(const QVariantMap &entry)
{
    return checked::int64Or(entry.value(QStringLiteral("yonghuid")));
}

CommonAddWidget *choosePerson(QWidget *page, const QString &title, const QVariantMap &current, qint64 excluded,
                              const std::function<void(const QVariantMap &)> &chosen)
{
    auto *chooser = new PersonOrDepartmentChooseWidget(nullptr, false);
    QPointer<CommonAddWidget> frame = openFrame(page, title, 700, 550, chooser);
    // An entry is preselected only when it carries a positive yonghuid.
    if (yonghuidOf(current) > 0)
        chooser->setHadChooseData({current});
    // The excluded user is disabled as a person node (nodeType 1), matched by yonghuid.
    if (excluded > 0)
        chooser->setDisableChooseData(
            {QVariantMap{{QStringLiteral("nodeType"), 1}, {QStringLiteral("yonghuid"), excluded}}});
    QObject::connect(chooser, &PersonOrDepartmentChooseWidget::backSingleChoose, page,
                     [frame, chosen, excluded](QVariantMap entry, QString) {
                         // The chooser greys the excluded person out; a
                         // preselection or a search hit must not slip through.
                         if (excluded > 0 && yonghuidOf(entry) == excluded) {
                             AlertWidget::warn(QStringLiteral("不能选择该员工本人！"));
                             return;
                         }
                         if (frame)
                             frame->closeWidget();
                         chosen(entry);
                     });
    QObject::connect(chooser, &PersonOrDepartmentChooseWidget::closeWidget, page, [frame] {
        if (frame)
            frame->closeWidget();
    });
    // Only backSingleChoose is handled, which matches the single choice set here.
    chooser->setChooseType(2, false, 0);
    return frame;
}

} // namespace StaffDetailTools
