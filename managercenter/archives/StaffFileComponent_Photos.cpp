/*
 * Shows one picture field of an archive form as a caption beside a grid of tiles. setItemData
 * splits the stored value into m_photos, and initPhotos rebuilds every tile from that list and
 * writes the joined list back into m_item. The add tile opens a file dialog, and addPhotoFiles
 * then starts one compression thread per chosen file under a waiting overlay. compressionResult
 * collects the results and rebuilds the grid once the last pending job has reported. Deleting or
 * clicking a picture tile goes back through m_photos, so the list holds the state and the tiles
 * only draw it.
 */
#include "StaffFileComponent_Photos.h"

#include "ArchiveComponents.h"
#include "PhotoCompression.h"
#include "PhotoShowWidget.h"
#include "QProgressIndicator.h"
#include "StaffFileComponent_PhotoItem.h"
#include "WaitingOverlay.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QStandardPaths>
#include <QThread>

namespace {
// Tiles per grid row; addTile and the fillers in initPhotos both place widgets by it.
const int kColumns = 5;
}

// Any flag other than 1 is taken as 0, a one-picture field, so isSeveral() only ever sees two
// values.
StaffFileComponent_Photos::StaffFileComponent_Photos(int flag, QWidget *parent)
    : QWidget(parent), m_flag(flag == 1 ? 1 : 0)
{
    setObjectName(QStringLiteral("StaffFileComponent_Photos"));
    setAttribute(Qt::WA_StyledBackground, true);
    // The selectors match this widget's object name and the caption's, so the names set here and
    // on m_name must stay in step with them.
    setStyleSheet(
        QStringLiteral("#StaffFileComponent_Photos,QLabel#label_name{%1}").arg(ArchiveComponents::componentStyle()));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(10);
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("label_name"));
    m_name->setFixedWidth(ArchiveComponents::kCaptionWidth);
    m_name->setAlignment(Qt::AlignRight | Qt::AlignTop);
    m_name->setContentsMargins(0, 6, 0, 0);
    m_name->setWordWrap(true);
    m_gridHolder = new QWidget(this);
    m_grid = new QGridLayout(m_gridHolder);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(8);
    m_grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    row->addWidget(m_name, 0, Qt::AlignTop);
    row->addWidget(m_gridHolder, 1);
    // Built before any data arrives, so a fresh field shows its add tile at once.
    initPhotos();
}

void StaffFileComponent_Photos::setItemData(const PersonalFileMessage_Model::ItemData &item)
{
    m_item = item;
    ArchiveComponents::applyCaption(m_name, item.fieldName, item.required,
                                    isSeveral() ? QStringLiteral("(多选)") : QString());
    m_photos = PersonalFileMessage_Model::splitPictures(item.value);
    // A one-picture field keeps its first picture only.
    if (!isSeveral() && m_photos.size() > 1)
        m_photos = m_photos.mid(0, 1);
    // initPhotos also writes the trimmed list back into m_item.value.
    initPhotos();
}

StaffFileComponent_PhotoItem *StaffFileComponent_Photos::addTile(int cell, const QString &path)
{
    // A tile with an empty path is the add tile. Cell 7, for example, lands at row 1, column 2.
    auto *tile = new StaffFileComponent_PhotoItem(m_gridHolder);
    tile->setHasPhoto(!path.isEmpty());
    tile->setPath(path);
    connect(tile, &StaffFileComponent_PhotoItem::addPhoto, this, &StaffFileComponent_Photos::choosePhotos);
    connect(tile, &StaffFileComponent_PhotoItem::deletePhoto, this, &StaffFileComponent_Photos::deletePhoto);
    connect(tile, &StaffFileComponent_PhotoItem::clickPhoto, this, &StaffFileComponent_Photos::clickPhoto);
    m_grid->addWidget(tile, cell / kColumns, cell % kColumns);
    m_tiles.append(tile);
    return tile;
}

void StaffFileComponent_Photos::initPhotos()
{
    // Written first so itemData() always matches the list being drawn.
    m_item.value = m_photos.join(PersonalFileMessage_Model::pictureSeparator());
    QList<QWidget *> old = m_fillers;
    for (StaffFileComponent_PhotoItem *t : qAsConst(m_tiles))
        old.append(t);
    // Uses deleteLater rather than delete, because this rebuild can run inside a tile's own
    // deletePhoto signal, and that tile must outlive its emit.
    for (QWidget *w : qAsConst(old)) {
        m_grid->removeWidget(w);
        w->hide();
        w->deleteLater();
    }
    m_tiles.clear();
    m_fillers.clear();

    int cells = 0;
    // A one-picture field shows exactly one tile: the picture, or the add tile when m_photos is
    // empty, since value(0) then gives an empty path.
    if (!isSeveral()) {
        addTile(cells++, m_photos.value(0));
    } else {
        for (const QString &p : qAsConst(m_photos))
            addTile(cells++, p);
        // A several-picture field always ends with an add tile after its pictures.
        addTile(cells++, QString());
    }
    // Fixed-size fillers pad the first row to kColumns cells so the tiles keep their width. With 2
    // pictures, the 3 tiles use columns 0 to 2 and fillers take 3 and 4. Five or more cells need
    // no fillers.
    for (int c = cells; c < kColumns; ++c) {
        auto *filler = new QWidget(m_gridHolder);
        filler->setFixedSize(StaffFileComponent_PhotoItem::tileSize());
        m_grid->addWidget(filler, 0, c);
        m_fillers.append(filler);
    }
}

void StaffFileComponent_Photos::deletePhoto(StaffFileComponent_PhotoItem *item)
{
    // The add tile has no path and is ignored. removeAll also drops any duplicates of the same
    // path.
    if (!item || item->path().isEmpty() || !m_photos.contains(item->path()))
        return;
    m_photos.removeAll(item->path());
    initPhotos();
}

void StaffFileComponent_Photos::clickPhoto(StaffFileComponent_PhotoItem *item)
{
    if (!item || m_photos.isEmpty())
        return;
    // A top-level window that deletes itself when closed.
    auto *viewer = new PhotoShowWidget(nullptr);
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    // A path that is not in the list gives -1 from indexOf, and the viewer then opens at the first
    // picture.
    viewer->setPhotos(m_photos, qMax(0, m_photos.indexOf(item->path())));
    viewer->show();
}

void StaffFileComponent_Photos::choosePhotos()
{
    const QStringList desktops = QStandardPaths::standardLocations(QStandardPaths::DesktopLocation);
    const QString start = desktops.isEmpty() ? QStringLiteral("C:/") : desktops.first();
    const QStringList files = QFileDialog::getOpenFileNames(this, QStringLiteral("选取图片"), start,
                                                            QStringLiteral("Image Files(*.jpg *.png *.jpeg)"));
    // A cancelled dialog gives an empty list, which addPhotoFiles ignores.
    addPhotoFiles(files);
}

void StaffFileComponent_Photos::addPhotoFiles(const QStringList &chosen)
{
    if (chosen.isEmpty())
        return;
    // A one-picture field takes only the first chosen file.
    const QStringList files = isSeveral() ? chosen : QStringList(chosen.mid(0, 1));
    // One overlay covers every job of the batch and of any batch started while it still exists.
    if (!m_cover)
        m_cover = WaitingOverlay::show(this, true, QStringLiteral("图片压缩处理中..."));
    for (const QString &file : files) {
        // Counted before the thread starts; compressionResult rebuilds the grid only when this
        // count gets back to zero.
        ++m_pending;
        QString title = QFileInfo(file).completeBaseName();
        if (title.size() > 8)
            title = title.left(8);
        const QVariantMap tag{{QStringLiteral("title"), title}, {QStringLiteral("tag"), 0}};
        // Each file gets its own thread; the job moves there and runs startCompression once the
        // thread has started.
        auto *thread = new QThread;
        auto *job = new PhotoCompression;
        job->setParameters(file, tag, 204800, QString(), 1.0);
        job->moveToThread(thread);
        connect(thread, &QThread::started, job, &PhotoCompression::startCompression);
        connect(job, &PhotoCompression::compression_address, this, &StaffFileComponent_Photos::compressionResult);
        // The first result ends the thread, and the thread's finished signal then deletes both the
        // job and the thread.
        connect(job, &PhotoCompression::compression_address, thread, &QThread::quit);
        // If this widget is destroyed first, the stop request runs directly on the destroying
        // thread and the worker thread is told to quit.
        connect(this, &QObject::destroyed, job, &PhotoCompression::stopCompresssion, Qt::DirectConnection);
        connect(this, &QObject::destroyed, thread, &QThread::quit);
        connect(thread, &QThread::finished, job, &QObject::deleteLater);
        connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        thread->start();
    }
}

void StaffFileComponent_Photos::compressionResult(QString path, QVariant tag)
{
    Q_UNUSED(tag)
    // The add tile of a one-picture field exists only while it is empty, so
    // a second result there is a late one and is dropped.
    if (!path.isEmpty() && (isSeveral() || m_photos.isEmpty()))
        m_photos.append(path);
    // A failed compression gives an empty path: it adds nothing but still counts down. With three
    // files chosen, the count goes 3, 2, 1, 0, and the grid is rebuilt once, at zero.
    if (--m_pending <= 0) {
        m_pending = 0;
        if (m_cover)
            WaitingOverlay::close(m_cover);
        initPhotos();
    }
}
