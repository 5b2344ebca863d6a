#pragma once

#include "SiblingLibraryExports.h"

#include <QFunctionPointer>
#include <QString>

#include <utility>

// The one place that loads the client's sibling modules.
//
// Callers name a sibling by the client's file name ("kv_apps.dll", ...);
// fileFor() maps that to this platform's file in the application folder
// ("libkv_apps.so" or "kv_apps.so" next to the host, the name itself on
// Windows) and the library is loaded by that absolute path only, never from
// a search path. Messages and the repair dialog keep the client's names.
//
// The library object is released after the call but the library stays
// mapped: siblings leave windows open and call back later, so unmapping
// their code under them would crash the client.
class SiblingLibrary
{
public:
    enum Handling {
        // The common handling: a file that cannot be loaded opens the module
        // repair with missingText(file); a missing export warns
        // "<export> 导出失败！" (except "showContractDetail" and
        // "saveStandardDataToExcel", which stay silent).
        Report,
        // Nothing shown ("initAutuView", "jieYaFile").
        Quiet
    };

    // The application folder siblings are looked up in:
    // QCoreApplication::applicationDirPath() unless overridden (tests).
    static QString applicationDir();
    static void setApplicationDir(const QString &dir); // empty restores the default
    // Absolute path of the platform file behind a client file name; the first
    // candidate that exists, else the preferred one.
    static QString fileFor(const QString &clientFileName);
    // "缺少<应用中心>组件！" etc.; for an unknown file "缺少【name】组件！".
    static QString missingText(const QString &clientFileName);

    // Loads the file, resolves one export; nullptr (after the handling
    // above) when either is missing.
    static QFunctionPointer resolve(const QString &clientFileName, const char *exportName, Handling handling = Report);
    static bool exists(const QString &clientFileName);

    // Resolves and calls the export synchronously; false when not called.
    //   SiblingLibrary::call<SiblingExports::EnterAppFn>("kv_apps.dll", "enterApp", Report, app, a, b);
    template <typename Fn, typename... Args>
    static bool call(const QString &clientFileName, const char *exportName, Handling handling, Args &&...args)
    {
        QFunctionPointer f = resolve(clientFileName, exportName, handling);
        if (!f)
            return false;
        reinterpret_cast<Fn>(f)(std::forward<Args>(args)...);
        return true;
    }
};
