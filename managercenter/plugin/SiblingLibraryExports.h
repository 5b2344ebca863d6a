#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class QStackedWidget;
class QWidget;

// Signatures of the functions the sibling modules export (extern "C", plain
// functions, called synchronously on the GUI thread). The module and the
// siblings built with it share these so caller and callee always agree.
namespace SiblingExports {

// Called once by the sibling when its work is done.
using DoneCallback = void (*)(void *context);
// The unpacker's completion callback: ok, then the caller's context.
using UnpackCallback = void (*)(bool ok, void *context);

// "kv_apps.dll"
using EnterAppFn = void (*)(const QString &app, int a, int b);  // "enterApp"
using SystemPageShowFn = void (*)(QWidget *page, int pageCode); // "systemPageShow"
// "kv_sheet.dll": rows keyed "colunm_0".."colunm_N", the first row holds the titles.
using SaveStandardDataToExcelFn = void (*)(const QString &fileName, const QList<QVariantMap> &rows,
                                           const QVariantMap &options); // "saveStandardDataToExcel"
// "kv_clients.dll": record kind, calling page, record id, then 1.
using LoadCustomerDetailFn = void (*)(int kind, QWidget *page, const QString &id, int flag);
// "kv_contracts.dll": calling page, then the caller's two values in order.
using ShowContractDetailFn = void (*)(QWidget *page, int type, const QString &id);
// "kv_listings.dll"
using AddDiaoYuHouseFn = void (*)(QWidget *page, int kind, DoneCallback done, void *context);
using HouseEditFn = void (*)(QWidget *page, const QString &houseId, DoneCallback done, void *context);
// "kv_unzip.dll": archive, target folder (empty: next to the archive).
using JieYaFileFn = void (*)(const QString &archive, const QString &targetDir, UnpackCallback done, void *context);

// Every application's permission page ("initAutuView", and "initAutuView_cloud"
// / "initAutuView_city" of "kv_sharedstock.dll"): the editor, its page area,
// the application's page slot, the application's items, the change callback
// (changed items as a JSON array, then the context) and its context.
using AuthChangeCallback = void (*)(QString changedItems, void *context);
using InitAutuViewFn = void (*)(QWidget *editor, QStackedWidget *pages, QWidget **slot, QVariantList items,
                                AuthChangeCallback changed, void *context);

} // namespace SiblingExports
