// Application center stand-in: opens the asked-for application or page.
#include "SiblingLibraryExports.h"
#include "SiblingWindow.h"

extern "C" {

// C linkage lets the host find it by its plain name. Nothing is opened; the window only echoes the
// app and both integers.
Q_DECL_EXPORT void enterApp(const QString &app, int a, int b)
{
    showSiblingWindow(nullptr, QStringLiteral("应用中心"),
                      QStringLiteral("enterApp: 应用 %1 (%2, %3)").arg(app).arg(a).arg(b));
}

// The window is parented to page, so it closes with it.
Q_DECL_EXPORT void systemPageShow(QWidget *page, int pageCode)
{
    showSiblingWindow(page, QStringLiteral("应用中心"), QStringLiteral("systemPageShow: 页面 %1").arg(pageCode));
}
}

// These asserts stop the build if an export drifts from the signature the host expects.
static_assert(std::is_same<decltype(&enterApp), SiblingExports::EnterAppFn>::value, "enterApp");
static_assert(std::is_same<decltype(&systemPageShow), SiblingExports::SystemPageShowFn>::value, "systemPageShow");
