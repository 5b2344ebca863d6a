/*
 * Static wrappers that call two exports of the application-center module by name, with the module
 * file, export name and arguments passed to SiblingLibrary::call.
 */
#include "DllFunctionObject.h"

#include "SiblingLibrary.h"

void DllFunctionObject::enterApp(const QString &app, int a, int b)
{
    SiblingLibrary::call<SiblingExports::EnterAppFn>(QStringLiteral("kv_apps.dll"), "enterApp", SiblingLibrary::Report,
                                                     app, a, b);
}

void DllFunctionObject::systemPageShow(QWidget *page, int pageCode)
{
    SiblingLibrary::call<SiblingExports::SystemPageShowFn>(QStringLiteral("kv_apps.dll"), "systemPageShow",
                                                           SiblingLibrary::Report, page, pageCode);
}
