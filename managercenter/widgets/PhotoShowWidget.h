#pragma once

#include <QStringList>
#include <QWidget>

class QLabel;
class QPushButton;
class ImageShowLabel;

// The picture viewer "图片浏览": one picture of a list at a time, scaled to
// fit, with previous, next, rotate and download buttons.
class PhotoShowWidget : public QWidget
{
    Q_OBJECT
public:
    explicit PhotoShowWidget(QWidget *parent = nullptr);

    // Pictures are local paths or web addresses.
    void setPhotos(const QStringList &photos, int current = 0);
    QStringList photos() const { return m_photos; }
    int currentIndex() const { return m_current; }
    // Folder the download button saves into (default: the user's pictures).
    void setDownloadFolder(const QString &folder) { m_downloadFolder = folder; }
    QString downloadFolder() const;
    int rotation() const { return m_rotation; }

signals:
    void clickRotatePhoto(int index, QString path);

protected:
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void adoptImageSize(QSize size);
    void last_photo();
    void next_photo();
    void rotatePhoto();
    void downloadPhoto();

private:
    void showCurrent();
    void updateView();

    QLabel *m_title = nullptr;
    QLabel *m_counter = nullptr;
    ImageShowLabel *m_image = nullptr;
    QLabel *m_view = nullptr;
    QPushButton *m_last = nullptr;
    QPushButton *m_next = nullptr;
    QPushButton *m_rotate = nullptr;
    QPushButton *m_download = nullptr;
    QPushButton *m_close = nullptr;
    QStringList m_photos;
    int m_current = -1;
    int m_rotation = 0;
    QSize m_imageSize;
    QString m_downloadFolder;
};
