// Module update: the file list of a client version and the files it names.
// The files are the client's sibling modules as built beside this server,
// copied into the data folder so the list always describes what is served.
#include "ServerCore.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

#include <httplib.h>

namespace {

const char *const kVersion = "4.2.0.1";

QString filesDir(const ServerContext &ctx)
{
    return ctx.dataDir + QStringLiteral("/update/files");
}

bool isServedName(const QString &name)
{
    // Accepts a name that starts with a letter or digit and goes on with only letters, digits,
    // dots, underscores and hyphens, so no slash can appear: "libkv_a.so" passes, ".x" and "a/b"
    // fail, and the second test also turns away "a..so".
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]*$"));
    return plain.match(name).hasMatch() && !name.contains(QLatin1String(".."));
}

QString sha256Of(const QString &path)
{
    QFile f(path);
    // An unreadable file yields an empty digest rather than an error, so its list entry still
    // appears, with an empty sha256.
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&f);
    return QString::fromLatin1(hash.result().toHex());
}

void stageFiles(ServerContext &ctx, bool)
{
    // Staging, listing and serving all derive the folder from filesDir, so the list and the
    // downloads read the same place.
    const QDir target(filesDir(ctx));
    target.mkpath(QStringLiteral("."));
    const QDir bin(QCoreApplication::applicationDirPath());
    const QStringList siblings = bin.entryList({QStringLiteral("libkv_*.so"), QStringLiteral("kv_*.dll")}, QDir::Files);
    for (const QString &name : siblings) {
        // The host's own base library is not a module file.
        if (name.startsWith(QLatin1String("libkv_base")) || name.startsWith(QLatin1String("kv_base")))
            continue;
        const QString dest = target.absoluteFilePath(name);
        // Only absent names are copied: a file already staged keeps its staged content even when
        // the build beside the server holds a different one.
        if (!QFile::exists(dest))
            QFile::copy(bin.absoluteFilePath(name), dest);
    }
}

void routes(ServerContext &ctx)
{
    auto info = [&ctx](const httplib::Request &, httplib::Response &res) {
        const QDir dir(filesDir(ctx));
        QJsonArray list;
        // Names come sorted, so the first entry, and with it the copy appended below, is the
        // alphabetically first served file.
        for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
            if (!isServedName(name))
                continue;
            const QString url = ctx.baseUrl + QStringLiteral("upgrade/files/") + name;
            const QString digest = sha256Of(dir.absoluteFilePath(name));
            list.append(QJsonObject{{QStringLiteral("name"), name},
                                    {QStringLiteral("save"), QString()},
                                    {QStringLiteral("url"), url},
                                    {QStringLiteral("version"), QString::fromLatin1(kVersion)},
                                    {QStringLiteral("sha256"), digest}});
        }
        // An entry of an older client: clients of other versions skip it.
        if (!list.isEmpty()) {
            // The copy keeps the first file's name, url and digest and changes only the version;
            // with an empty folder the list stays empty and gets no copy.
            QJsonObject old = list.first().toObject();
            old.insert(QStringLiteral("version"), QStringLiteral("4.1.0.0"));
            list.append(old);
        }
        api::ok(res, list);
    };
    api::getAndPost(ctx, "/upgrade/Corvan_UpdateInfot", info);

    ctx.http->Get(R"(/upgrade/files/([^/]+))", [&ctx](const httplib::Request &req, httplib::Response &res) {
        // The capture holds no slash, and isServedName is tested before open, so a name it rejects
        // is never opened and gets the same 404 as a missing file.
        const QString name = QString::fromStdString(req.matches[1]);
        QFile f(QDir(filesDir(ctx)).absoluteFilePath(name));
        if (!isServedName(name) || !f.open(QIODevice::ReadOnly)) {
            api::fail(res, 404, QStringLiteral("文件不存在"));
            res.status = 404;
            return;
        }
        const QByteArray bytes = f.readAll();
        res.set_content(bytes.constData(), size_t(bytes.size()), "application/octet-stream");
    });
}

} // namespace

KV_SERVER_SEED(90, stageFiles)
KV_SERVER_ROUTES(routes)
