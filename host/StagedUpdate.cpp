/*
 * Applies staged files only when the completion marker exists. Each regular or hidden file under
 * patch is visited, including subfolders but not symlinks or the marker. It is copied to a .kvnew
 * temp beside its target, given execute bits, and renamed over the target. Failures are collected
 * by relative path and the loop goes on with the remaining files. The staging folder is removed
 * only when every file went in.
 */
#include "StagedUpdate.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

bool applyStagedUpdate(const QString &appDir, QString *error)
{
    const QDir app(appDir);
    const QString staging = app.absoluteFilePath(QStringLiteral("patch"));
    const QString marker = staging + QStringLiteral("/download_end.txt");
    // No marker means nothing to apply, and that counts as success.
    if (!QFileInfo(marker).isFile())
        return true;

    const QDir stagingDir(staging);
    QStringList failed;
    QDirIterator it(staging, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        if (source == marker)
            continue;
        const QString relative = stagingDir.relativeFilePath(source);
        // A path leading out of the staging folder, or an absolute one, is refused and never
        // written.
        if (relative.startsWith(QLatin1String("..")) || QDir::isAbsolutePath(relative)) {
            failed << relative;
            continue;
        }
        const QString target = app.absoluteFilePath(relative);
        QDir().mkpath(QFileInfo(target).absolutePath());
        // Copy beside the target, then swap, so a failure never leaves a
        // half-written module file in place.
        const QString temp = target + QStringLiteral(".kvnew");
        // Drops a temp left by an earlier interrupted run, since QFile::copy does not overwrite an
        // existing file.
        QFile::remove(temp);
        if (!QFile::copy(source, temp)) {
            failed << relative;
            continue;
        }
        // A program stays a program: the new file keeps the staged file's
        // executable bits and those of the file it replaces.
        const QFileDevice::Permissions exec =
            QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup | QFileDevice::ExeOther;
        const QFileDevice::Permissions keep =
            (QFile::permissions(source) |
             (QFileInfo::exists(target) ? QFile::permissions(target) : QFileDevice::Permissions()));
        // Execute bits are the union of source and old target: a staged file without x replacing
        // an executable keeps the target's x bits.
        if (!QFile::setPermissions(temp, QFile::permissions(temp) | (keep & exec))) {
            QFile::remove(temp);
            failed << relative;
            continue;
        }
        // QFile::rename does not replace an existing file, so the old target must go first.
        if (QFileInfo::exists(target) && !QFile::remove(target)) {
            QFile::remove(temp);
            failed << relative;
            continue;
        }
        if (!QFile::rename(temp, target)) {
            QFile::remove(temp);
            failed << relative;
        }
    }
    if (!failed.isEmpty()) {
        if (error)
            *error = QStringLiteral("无法更新文件：%1").arg(failed.join(QStringLiteral(", ")));
        return false;
    }
    if (!QDir(staging).removeRecursively()) {
        if (error)
            *error = QStringLiteral("无法删除更新目录：%1").arg(staging);
        return false;
    }
    return true;
}
