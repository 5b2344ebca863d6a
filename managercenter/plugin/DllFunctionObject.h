#pragma once

#include <QObject>
#include <QString>

class QWidget;

// The bridge to the application-center module "kv_apps.dll". Each call
// loads it, resolves one export and calls it synchronously; a missing file
// opens the module repair, a missing export warns "<export> 导出失败！".
class DllFunctionObject : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    static void enterApp(const QString &app, int a, int b);
    // The page asking (the application center parents its page to it) and
    // the page code; the home page passes (itself, 1).
    static void systemPageShow(QWidget *page, int pageCode);
};
