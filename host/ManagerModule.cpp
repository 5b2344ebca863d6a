/*
 * Wraps a QLibrary aimed at the platform-named module file in the given folder. load checks that
 * the file exists, loads it and resolves three exports. The pointers are stored only when all
 * three resolve. Until then isLoaded is false, init and companyHeyan do nothing, and version
 * returns 0.
 */
#include "ManagerModule.h"

#include <QDir>
#include <QFileInfo>

ManagerModule::ManagerModule(const QString &dir)
    : m_lib(QDir(dir).absoluteFilePath(fileName()))
{
}

QString ManagerModule::fileName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("kv_managercenter.dll");
#else
    return QStringLiteral("kv_managercenter.so");
#endif
}

bool ManagerModule::load(QString *error)
{
    const QString file = m_lib.fileName();
    if (!QFileInfo::exists(file)) {
        if (error)
            *error = QStringLiteral("找不到管理中心模块：%1").arg(QDir::toNativeSeparators(file));
        return false;
    }
    if (!m_lib.load()) {
        if (error)
            *error = QStringLiteral("无法加载管理中心模块 %1：%2").arg(QDir::toNativeSeparators(file), m_lib.errorString());
        return false;
    }
    auto init = reinterpret_cast<WidgetFn>(m_lib.resolve("init"));
    auto version = reinterpret_cast<VersionFn>(m_lib.resolve("getVersion"));
    auto heyan = reinterpret_cast<WidgetFn>(m_lib.resolve("companyHeyan"));
    QStringList missing;
    if (!init)
        missing << QStringLiteral("init");
    if (!version)
        missing << QStringLiteral("getVersion");
    if (!heyan)
        missing << QStringLiteral("companyHeyan");
    if (!missing.isEmpty()) {
        if (error)
            *error = QStringLiteral("管理中心模块 %1 缺少导出函数：%2")
                         .arg(QDir::toNativeSeparators(file), missing.join(QStringLiteral(", ")));
        // The library is unloaded again when any export is missing, and the three members stay
        // null.
        m_lib.unload();
        return false;
    }
    m_init = init;
    m_version = version;
    m_heyan = heyan;
    return true;
}

int ManagerModule::version() const
{
    return m_version ? m_version() : 0;
}

void ManagerModule::init(QWidget *parent)
{
    if (m_init)
        m_init(parent);
}

void ManagerModule::companyHeyan(QWidget *parent)
{
    if (m_heyan)
        m_heyan(parent);
}
