/*
 * Uploads the photos of a list that are still local files, all at the same time, and reports the
 * whole list once. upload() picks the entries whose path is not a web address and starts one
 * NetRequestObjecet for each. Each returned address is stored in that entry's url. oneFinished()
 * counts the requests that end, and reportAll() fires when the count reaches the number started,
 * or at once when nothing is local. m_reported limits the report to one per upload() call.
 */
#include "PhotosUploadObject.h"

#include "NetRequestObjecet.h"

#include <QPointer>

namespace {
// Runs during static initialisation, so the photo types can pass through queued signal connections
// before any object exists.
const int kRegistered = [] {
    qRegisterMetaType<PhotosUploadObject::PhotosModel>("PhotosUploadObject::PhotosModel");
    qRegisterMetaType<QList<PhotosUploadObject::PhotosModel>>("QList<PhotosUploadObject::PhotosModel>");
    return 0;
}();
} // namespace

PhotosUploadObject::PhotosUploadObject(QObject *parent) : QObject(parent)
{
    Q_UNUSED(kRegistered);
}

QStringList PhotosUploadObject::imageHosts()
{
    // The platform's own picture hosts; their addresses may come without a scheme.
    return {QStringLiteral("img.kvhome.cn"), QStringLiteral("pic.kvhome.cn"), QStringLiteral("oss.kvhome.cn")};
}

bool PhotosUploadObject::isWebAddress(const QString &location)
{
    // An empty location counts as a web address, so an entry with an empty path is never uploaded.
    if (location.isEmpty() || location.contains(QLatin1String("http://")) ||
        location.contains(QLatin1String("https://")))
        return true;
    for (const QString &host : imageHosts()) {
        if (location.contains(host))
            return true;
    }
    return false;
}

void PhotosUploadObject::upload(const QList<PhotosModel> &list, const QString &url, const QVariantMap &fields)
{
    m_list = list;
    m_finished = 0;
    m_started = 0;
    m_reported = false;

    QList<int> local;
    for (int i = 0; i < m_list.size(); ++i) {
        if (!isWebAddress(m_list.at(i).path))
            local.append(i);
    }
    if (local.isEmpty()) {
        reportAll();
        return;
    }
    m_started = local.size();
    for (int index : local) {
        auto *request = new NetRequestObjecet(this);
        connect(request, &NetRequestObjecet::fileUploadSuccess, this, [this, index](const QString &address) {
            if (address.trimmed().isEmpty())
                return; // nothing stored: keep the photo unuploaded
            QString stored = address.trimmed();
            if (!stored.contains(QLatin1String("http://")) && !stored.contains(QLatin1String("https://")))
                stored = QStringLiteral("http://%1").arg(stored);
            if (index < m_list.size())
                m_list[index].url = stored;
        });
        // Every request ends in loadFinish, whether it succeeds or fails, so each started upload
        // is counted once. A failed upload leaves its url empty.
        connect(request, &NetRequestObjecet::loadFinish, this, [this, request] {
            request->deleteLater();
            oneFinished();
        });
        // The handlers are connected before uploadFile(), so a file that cannot be read, which
        // also ends in loadFinish, still counts.
        request->uploadFile(url, m_list.at(index).path, QStringLiteral("file"), fields);
    }
}

void PhotosUploadObject::oneFinished()
{
    ++m_finished;
    if (m_finished >= m_started)
        reportAll();
}

void PhotosUploadObject::reportAll()
{
    if (m_reported)
        return;
    m_reported = true;
    emit photosUpFinish(m_list);
    // The single-photo signal follows the list signal, and only for a one-entry list.
    if (m_list.size() == 1)
        emit singlePhotoUpFinish(m_list.first());
}
