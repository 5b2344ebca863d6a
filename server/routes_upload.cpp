// Photo upload: "app/upphoto" stores a picture in the data folder and
// answers its address in "message"; GET on that address serves it back.
#include "ServerCore.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <httplib.h>

namespace {

// 20 × 1024 × 1024 = 20,971,520 bytes of file content; the body limit set in routesUpload allows
// 65,536 bytes more for the form around it.
const qint64 kMaxUploadBytes = 20 * 1024 * 1024;

QString uploadDir(ServerContext &ctx)
{
    return ctx.dataDir + QStringLiteral("/uploads");
}

// The stored name comes from the content, never from the client's file
// name, so nothing a client sends can steer where the file lands.
QString imageExtension(const std::string &data)
{
    // The size test runs before compare, so a file shorter than the signature simply fails to
    // match instead of being read past its end.
    auto starts = [&data](const char *magic, size_t n) { return data.size() >= n && data.compare(0, n, magic, n) == 0; };
    if (starts("\xFF\xD8\xFF", 3))
        return QStringLiteral("jpg");
    if (starts("\x89PNG\r\n\x1A\n", 8))
        return QStringLiteral("png");
    if (starts("GIF87a", 6) || starts("GIF89a", 6))
        return QStringLiteral("gif");
    if (starts("BM", 2))
        return QStringLiteral("bmp");
    // WebP needs at least twelve bytes, because its second marker sits at offsets 8 to 11.
    if (data.size() >= 12 && data.compare(0, 4, "RIFF") == 0 && data.compare(8, 4, "WEBP") == 0)
        return QStringLiteral("webp");
    // An empty result means no known format, which the upload route turns away.
    return QString();
}

QByteArray contentTypeOf(const QString &ext)
{
    // Only jpg differs from its MIME subtype; png, gif, bmp and webp map to image/ plus the
    // extension, which here always comes from the serving route's pattern.
    if (ext == QLatin1String("jpg"))
        return "image/jpeg";
    return "image/" + ext.toLatin1();
}

void seedUploads(ServerContext &ctx, bool)
{
    // Table and folder are created on every start, whatever the fresh flag says, since both calls
    // tolerate what already exists.
    ctx.db->script(QStringLiteral("CREATE TABLE IF NOT EXISTS uploaded_photos ("
                                  " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                                  " name TEXT NOT NULL,"
                                  " original_name TEXT,"
                                  " type TEXT,"
                                  " yonghuid INTEGER,"
                                  " size INTEGER,"
                                  " created TEXT)"));
    QDir().mkpath(uploadDir(ctx));
}

void routesUpload(ServerContext &ctx)
{
    // Multipart framing around the largest picture.
    api::setBodyLimit("/app/upphoto", size_t(kMaxUploadBytes) + 64 * 1024);
    ctx.http->Post("/app/upphoto", [&ctx](const httplib::Request &req, httplib::Response &res) {
        Session s;
        if (!api::requireSession(ctx, req, res, s))
            return;
        if (!req.has_file("file")) {
            api::fail(res, 500, QStringLiteral("没有收到上传的文件！"));
            return;
        }
        const httplib::MultipartFormData file = req.get_file_value("file");
        // Rejects an empty part as well as one larger than kMaxUploadBytes; the body limit alone
        // would still let a file slightly over it through.
        if (file.content.empty() || qint64(file.content.size()) > kMaxUploadBytes) {
            api::fail(res, 500, QStringLiteral("文件大小不符合要求！"));
            return;
        }
        const QString ext = imageExtension(file.content);
        if (ext.isEmpty()) {
            api::fail(res, 500, QStringLiteral("只能上传图片文件！"));
            return;
        }
        const QByteArray bytes(file.content.data(), int(file.content.size()));
        // The first bytes only name the format; only a picture that really
        // decodes is kept.
        QImageReader reader;
        QBuffer buffer;
        buffer.setData(bytes);
        reader.setDevice(&buffer);
        // Pinning the format to the one found in the first bytes keeps the reader from falling
        // back to another decoder, so a file must decode as the format it claims.
        reader.setFormat(ext.toLatin1());
        if (!reader.canRead() || reader.read().isNull()) {
            api::fail(res, 500, QStringLiteral("只能上传图片文件！"));
            return;
        }
        // The name is the lowercase SHA-1 hex of the bytes, 40 characters, plus the extension, so
        // the same picture uploaded twice maps to one file, and the serving route's pattern
        // matches exactly these names.
        const QString name =
            QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex()) + '.' + ext;
        QDir().mkpath(uploadDir(ctx));
        const QString target = uploadDir(ctx) + QLatin1Char('/') + name;
        // An existing file with this name already holds these bytes, so the write is skipped; a
        // failed or short write removes the partial file before answering.
        if (!QFileInfo::exists(target)) {
            QFile out(target);
            if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
                out.remove();
                api::fail(res, 500, QStringLiteral("文件保存失败！"));
                return;
            }
        }
        const QVariantMap fields = api::params(req);
        // A row is added for every upload, even when the file was already there, and the client's
        // file name is kept only as data, never as a path.
        ctx.db->exec(QStringLiteral("INSERT INTO uploaded_photos (name, original_name, type, yonghuid, size, created)"
                                    " VALUES (?, ?, ?, ?, ?, ?)"),
                     {name, QString::fromStdString(file.filename), fields.value(QStringLiteral("type")).toString(),
                      s.yonghuId, bytes.size(),
                      QDateTime::currentDateTimeUtc().toString(Qt::ISODate)});
        const QString address = ctx.baseUrl + QStringLiteral("uploads/") + name;
        QJsonObject data;
        data.insert(QStringLiteral("url"), address);
        data.insert(QStringLiteral("name"), name);
        // The address is sent both inside data and as the message text.
        api::ok(res, data, address);
    });

    // Capture 1 is the whole file name and capture 2 the extension, which picks the content type
    // below.
    ctx.http->Get(R"(/uploads/([0-9a-f]{40}\.(jpg|png|gif|bmp|webp)))",
                  [&ctx](const httplib::Request &req, httplib::Response &res) {
                      // Served to sessions of the uploader's company only.
                      Session s;
                      if (!api::requireSession(ctx, req, res, s)) {
                          res.status = 401;
                          return;
                      }
                      const QString name = QString::fromStdString(req.matches[1].str());
                      // The file counts as ours when any upload row with this name belongs to
                      // staff of the caller's company; a name uploaded only by another company
                      // answers 404, like a missing file.
                      const bool ours =
                          ctx.db
                              ->value(
                                  QStringLiteral("SELECT COUNT(*) FROM uploaded_photos p JOIN staff st "
                                                 "ON st.yonghuid = p.yonghuid WHERE p.name = ? AND st.company_id = ?"),
                                  {name, s.companyId})
                              .toInt() > 0;
                      if (!ours) {
                          res.status = 404;
                          return;
                      }
                      QFile f(uploadDir(ctx) + QLatin1Char('/') + name);
                      if (!f.open(QIODevice::ReadOnly)) {
                          res.status = 404;
                          return;
                      }
                      const QByteArray data = f.readAll();
                      res.set_content(data.constData(), size_t(data.size()),
                                      contentTypeOf(QString::fromStdString(req.matches[2].str())).constData());
                  });
}

} // namespace

KV_SERVER_SEED(30, seedUploads)
KV_SERVER_ROUTES(routesUpload)
