// Zip unpacker: unpacks an archive into a folder and calls back once.
#include "SiblingLibraryExports.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <zip.h>

namespace {

// An entry stays inside the target folder: no "..", no absolute path, no
// drive letter.
bool isSafeEntry(const QString &name)
{
    QString n = name;
    // Backslashes are turned into slashes first, so "a\..\b" and "\x" are caught by the same
    // checks as their slash forms.
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // An empty name, which also stands for an entry whose name could not be read, is refused.
    if (n.isEmpty() || n.startsWith(QLatin1Char('/')))
        return false;
    // Catches names such as "C:x" or "c:/x" that would resolve outside the target on a
    // drive-letter system.
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (drive.match(n).hasMatch())
        return false;
    const QStringList parts = n.split(QLatin1Char('/'));
    for (const QString &p : parts) {
        // Only a whole ".." segment is refused; "a..b" and "..x" pass.
        if (p == QLatin1String(".."))
            return false;
    }
    return true;
}

bool unpack(const QString &archive, const QString &targetDir)
{
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &error);
    if (!zip)
        return false;
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    QStringList names;
    // Check every name first: an archive with one entry escaping the
    // target is refused whole, before anything is written.
    for (zip_int64_t i = 0; i < count; ++i) {
        const char *raw = zip_get_name(zip, zip_uint64_t(i), 0);
        const QString name = raw ? QString::fromUtf8(raw) : QString();
        if (!isSafeEntry(name)) {
            zip_close(zip);
            return false;
        }
        names << name;
    }
    const QDir target(targetDir);
    // mkpath(".") creates the target folder itself, with any missing parents.
    if (!target.mkpath(QStringLiteral("."))) {
        zip_close(zip);
        return false;
    }
    bool ok = true;
    for (zip_int64_t i = 0; i < count && ok; ++i) {
        QString name = names.at(int(i));
        name.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QString path = QDir::cleanPath(target.absoluteFilePath(name));
        // A name ending in '/' is a directory entry: only the folder is made, and a failure stops
        // the loop.
        if (name.endsWith(QLatin1Char('/'))) {
            ok = QDir().mkpath(path);
            continue;
        }
        // Parent folders are created for files whose directory entries are absent. The result is
        // not checked here; a failure shows up when the file is opened.
        QDir().mkpath(QFileInfo(path).absolutePath());
        zip_file_t *in = zip_fopen_index(zip, zip_uint64_t(i), 0);
        // QSaveFile writes to a temporary file and replaces the target only on commit. An entry
        // that fails leaves no partial file, though entries written before it stay.
        QSaveFile out(path);
        if (!in || !out.open(QIODevice::WriteOnly)) {
            if (in)
                zip_fclose(in);
            ok = false;
            break;
        }
        char buffer[64 * 1024];
        zip_int64_t n = 0;
        while ((n = zip_fread(in, buffer, sizeof buffer)) > 0) {
            if (out.write(buffer, n) != n) {
                ok = false;
                break;
            }
        }
        // A negative read result means the entry could not be decompressed.
        if (n < 0)
            ok = false;
        zip_fclose(in);
        // commit is skipped once ok is false, and QSaveFile then discards the temporary file when
        // out goes out of scope.
        ok = ok && out.commit();
    }
    zip_close(zip);
    return ok;
}

} // namespace

extern "C" {

Q_DECL_EXPORT void jieYaFile(const QString &archive, const QString &targetDir, SiblingExports::UnpackCallback done,
                             void *context)
{
    // With no target folder given, the archive is unpacked next to itself.
    const QString target = targetDir.isEmpty() ? QFileInfo(archive).absolutePath() : targetDir;
    const bool ok = unpack(archive, target);
    // The callback runs synchronously, once, before jieYaFile returns.
    if (done)
        done(ok, context);
}
}

static_assert(std::is_same<decltype(&jieYaFile), SiblingExports::JieYaFileFn>::value, "jieYaFile");
