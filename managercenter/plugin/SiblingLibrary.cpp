#include "SiblingLibrary.h"

#include "AlertWidget.h"
#include "KvDllUpdateWidget.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

// One application folder: the one the repair writes module files into.
QString SiblingLibrary::applicationDir()
{
    return KvDllUpdateWidget::applicationDir();
}

void SiblingLibrary::setApplicationDir(const QString &dir)
{
    KvDllUpdateWidget::setApplicationDir(dir);
}

QString SiblingLibrary::fileFor(const QString &clientFileName)
{
    // Only a bare file name is looked up, and only in the application folder.
    const QString name = QFileInfo(clientFileName).fileName();
    const QDir dir(applicationDir());
    const QStringList names = KvDllUpdateWidget::platformFileNames(name);
    for (const QString &n : names) {
        const QString path = dir.absoluteFilePath(n);
        if (QFileInfo(path).isFile())
            return path;
    }
    return dir.absoluteFilePath(names.first());
}

bool SiblingLibrary::exists(const QString &clientFileName)
{
    return QFileInfo(fileFor(clientFileName)).isFile();
}

QString SiblingLibrary::missingText(const QString &clientFileName)
{
    const QString name = QFileInfo(clientFileName).fileName().toLower();
    if (name == QLatin1String("kv_apps.dll"))
        return QStringLiteral("缺少<应用中心>组件！");
    if (name == QLatin1String("kv_sheet.dll"))
        return QStringLiteral("缺少<Excel>组件！");
    if (name == QLatin1String("kv_clients.dll"))
        return QStringLiteral("缺少<客户本>组件！");
    if (name == QLatin1String("kv_contracts.dll"))
        return QStringLiteral("缺少<合同管理>组件！");
    if (name == QLatin1String("kv_listings.dll"))
        return QStringLiteral("缺少<房源本>组件！");
    return QStringLiteral("缺少【%1】组件！").arg(clientFileName);
}

QFunctionPointer SiblingLibrary::resolve(const QString &clientFileName, const char *exportName, Handling handling)
{
    // The QLibrary object goes out of scope without unload(): the sibling
    // stays mapped for the windows and callbacks it leaves behind.
    QLibrary lib(fileFor(clientFileName));
    if (!lib.load()) {
        if (handling == Report)
            KvDllUpdateWidget::showRepair(clientFileName, missingText(clientFileName));
        return nullptr;
    }
    QFunctionPointer f = lib.resolve(exportName);
    if (!f && handling == Report) {
        const QString name = QString::fromLatin1(exportName);
        if (name != QLatin1String("showContractDetail") && name != QLatin1String("saveStandardDataToExcel"))
            AlertWidget::warn(QStringLiteral("%1 导出失败！").arg(name));
    }
    return f;
}
