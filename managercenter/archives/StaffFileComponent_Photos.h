/*
 * Declares the picture-field widget. m_photos holds the state; initPhotos mirrors it into
 * m_item.value and redraws the tiles kept in m_tiles and the padding widgets kept in m_fillers.
 * m_pending and m_cover follow the compression jobs that addPhotoFiles starts.
 */
#pragma once

#include "PersonalFileMessage_Model.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QWidget>

class QGridLayout;
class QLabel;
class QProgressIndicator;
class StaffFileComponent_PhotoItem;

// A picture field of an archive form: one picture (flag 0) or several
// (flag 1). Chosen files are compressed on worker threads before they join.
class StaffFileComponent_Photos : public QWidget
{
    Q_OBJECT
public:
    StaffFileComponent_Photos(int flag, QWidget *parent = nullptr);

    void setItemData(const PersonalFileMessage_Model::ItemData &item);
    PersonalFileMessage_Model::ItemData itemData() const { return m_item; }
    bool isSeveral() const { return m_flag == 1; }
    QStringList photos() const { return m_photos; }
    QList<StaffFileComponent_PhotoItem *> tiles() const { return m_tiles; }
    QGridLayout *grid() const { return m_grid; }
    QLabel *nameLabel() const { return m_name; }
    int pendingCount() const { return m_pending; }
    // What choosePhotos() does after the file dialog.
    void addPhotoFiles(const QStringList &files);

public slots:
    void initPhotos();
    void deletePhoto(StaffFileComponent_PhotoItem *item);
    void clickPhoto(StaffFileComponent_PhotoItem *item);
    void choosePhotos();
    void compressionResult(QString path, QVariant tag);

private:
    StaffFileComponent_PhotoItem *addTile(int cell, const QString &path);

    int m_flag = 0;
    PersonalFileMessage_Model::ItemData m_item;
    QStringList m_photos;
    // Compression jobs whose results have not come back yet.
    int m_pending = 0;
    // The waiting overlay shown while jobs are pending; being a QPointer, it reads null once the
    // overlay object is gone.
    QPointer<QProgressIndicator> m_cover;
    QLabel *m_name = nullptr;
    QWidget *m_gridHolder = nullptr;
    QGridLayout *m_grid = nullptr;
    QList<StaffFileComponent_PhotoItem *> m_tiles;
    // Empty widgets that pad the first grid row; they are deleted together with the tiles on each
    // rebuild.
    QList<QWidget *> m_fillers;
};
