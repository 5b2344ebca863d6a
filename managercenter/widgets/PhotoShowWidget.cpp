/*
 * A picture viewer window with a title bar (title, "n / total" counter, close button), a central
 * label that shows the current picture, and a row of previous, next, rotate and download buttons.
 * setPhotos stores the list and index, and showCurrent resets the rotation, sets the buttons and
 * counter and hands the current entry to the hidden ImageShowLabel loader. updateView draws the
 * loader's picture into m_view, turned by m_rotation and shrunk to fit; it runs again on every
 * resize, on the loader's backImgSize and on each rotation. After setPhotos, m_current is -1
 * exactly when the list is empty.
 */
#include "PhotoShowWidget.h"

#include "AlertFlashWidget.h"
#include "ImageShowLabel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTransform>
#include <QVBoxLayout>

namespace {
QString toolStyle()
{
    return QStringLiteral("QPushButton{border:1px solid rgb(221,221,221);border-radius:4px;background:white;"
                          "color:rgb(60,60,60);font:13px \"微软雅黑\";padding:0px 10px;}"
                          "QPushButton:hover{border-color:rgb(12,147,237);color:rgb(12,147,237);}"
                          "QPushButton:disabled{color:rgb(180,180,180);}");
}
} // namespace

PhotoShowWidget::PhotoShowWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PhotoShowWidget"));
    setWindowTitle(QStringLiteral("图片浏览"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#PhotoShowWidget{background:white;}"));
    // Starting size only; the layout below shares it out, with the picture area taking all spare
    // height.
    resize(800, 600);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *titleBar = new QWidget(this);
    titleBar->setObjectName(QStringLiteral("titleBar"));
    titleBar->setFixedHeight(40);
    titleBar->setStyleSheet(QStringLiteral("#titleBar{background:#f4f5f6;border-bottom:1px solid rgb(221,221,221);}"));
    auto *titleLayout = new QHBoxLayout(titleBar);
    titleLayout->setContentsMargins(12, 0, 10, 0);
    m_title = new QLabel(QStringLiteral("图片浏览"), titleBar);
    m_title->setObjectName(QStringLiteral("label_title"));
    m_title->setStyleSheet(QStringLiteral("font:15px \"微软雅黑\";color:rgb(140,140,140);"));
    m_counter = new QLabel(titleBar);
    m_counter->setObjectName(QStringLiteral("label_counter"));
    m_counter->setStyleSheet(QStringLiteral("font:13px \"微软雅黑\";color:rgb(140,140,140);"));
    m_close = new QPushButton(titleBar);
    m_close->setObjectName(QStringLiteral("closeBtn"));
    m_close->setFixedSize(20, 20);
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->setStyleSheet(QStringLiteral("QPushButton{border-image:url(:/res/icon_close.png);border:0px;}"));
    titleLayout->addWidget(m_title);
    titleLayout->addSpacing(10);
    titleLayout->addWidget(m_counter);
    titleLayout->addStretch();
    titleLayout->addWidget(m_close);
    outer->addWidget(titleBar);

    // The loader fetches and caches the picture; the view shows it turned.
    m_image = new ImageShowLabel(this);
    m_image->setMode(2);
    m_image->hide();
    m_view = new QLabel(this);
    m_view->setObjectName(QStringLiteral("label_view"));
    m_view->setAlignment(Qt::AlignCenter);
    // Ignored size policy plus a 1 x 1 minimum keeps a large pixmap from growing the window; the
    // view takes whatever room the layout gives it and updateView fits the picture to that.
    m_view->setMinimumSize(1, 1);
    m_view->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_view->setStyleSheet(QStringLiteral("background:rgb(245,245,245);"));
    outer->addWidget(m_view, 1);

    auto *tools = new QHBoxLayout;
    tools->setContentsMargins(12, 10, 12, 10);
    tools->setSpacing(10);
    m_last = new QPushButton(QStringLiteral("上一张"), this);
    m_last->setObjectName(QStringLiteral("pushButton_last"));
    m_next = new QPushButton(QStringLiteral("下一张"), this);
    m_next->setObjectName(QStringLiteral("pushButton_next"));
    m_rotate = new QPushButton(QStringLiteral("旋转"), this);
    m_rotate->setObjectName(QStringLiteral("pushButton_rotate"));
    m_download = new QPushButton(QStringLiteral("下载"), this);
    m_download->setObjectName(QStringLiteral("pushButton_download"));
    tools->addStretch();
    for (QPushButton *b : {m_last, m_next, m_rotate, m_download}) {
        b->setFixedHeight(30);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(toolStyle());
        tools->addWidget(b);
    }
    tools->addStretch();
    outer->addLayout(tools);

    connect(m_image, &ImageShowLabel::backImgSize, this, &PhotoShowWidget::adoptImageSize);
    connect(m_last, &QPushButton::clicked, this, &PhotoShowWidget::last_photo);
    connect(m_next, &QPushButton::clicked, this, &PhotoShowWidget::next_photo);
    connect(m_rotate, &QPushButton::clicked, this, &PhotoShowWidget::rotatePhoto);
    connect(m_download, &QPushButton::clicked, this, &PhotoShowWidget::downloadPhoto);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
}

void PhotoShowWidget::setPhotos(const QStringList &photos, int current)
{
    m_photos = photos;
    // Out-of-range indexes are clamped, e.g. with 5 photos a current of 9 becomes 4 and -3 becomes
    // 0.
    m_current = photos.isEmpty() ? -1 : qBound(0, current, photos.size() - 1);
    showCurrent();
}

QString PhotoShowWidget::downloadFolder() const
{
    if (!m_downloadFolder.isEmpty())
        return m_downloadFolder;
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
}

void PhotoShowWidget::showCurrent()
{
    // A new picture always starts unturned, whatever the last one was turned to.
    m_rotation = 0;
    m_imageSize = QSize();
    m_last->setEnabled(m_current > 0);
    // Next is off on the last picture: with 3 photos and index 2, 2 < 2 fails.
    m_next->setEnabled(m_current >= 0 && m_current < m_photos.size() - 1);
    m_rotate->setEnabled(m_current >= 0);
    m_download->setEnabled(m_current >= 0);
    // Index 1 of 5 shows "2 / 5"; the counter is blank with no pictures.
    m_counter->setText(m_current >= 0 ? QStringLiteral("%1 / %2").arg(m_current + 1).arg(m_photos.size())
                                      : QString());
    if (m_current < 0) {
        // With nothing to show, the loader is reset to its default, and updateView shows whatever
        // picture() then returns, clearing the view when that is null.
        m_image->showDefault();
        updateView();
        return;
    }
    m_image->loadPicture(m_photos.at(m_current));
    // Draws what the loader holds right now; when it later reports a size through backImgSize,
    // adoptImageSize draws again.
    updateView();
}

void PhotoShowWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The fit depends on the room the view has now.
    updateView();
}

void PhotoShowWidget::adoptImageSize(QSize size)
{
    m_imageSize = size;
    updateView();
}

void PhotoShowWidget::updateView()
{
    QPixmap picture = m_image->picture();
    if (picture.isNull()) {
        m_view->clear();
        return;
    }
    // m_rotation only takes 0, 90, 180 or 270, so 0 skips the costly transform.
    if (m_rotation % 360 != 0)
        picture = picture.transformed(QTransform().rotate(m_rotation), Qt::SmoothTransformation);
    // A 10 px margin on each side: a view of 800 x 500 gives room 780 x 480. Only larger pictures
    // are shrunk, keeping their aspect (1600 x 900 becomes about 780 x 439); smaller ones stay at
    // natural size. expandedTo keeps the target at least 1 x 1 when the view is under 20 px.
    const QSize room = m_view->size() - QSize(20, 20);
    if (picture.width() > room.width() || picture.height() > room.height())
        picture = picture.scaled(room.expandedTo(QSize(1, 1)), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_view->setPixmap(picture);
}

void PhotoShowWidget::last_photo()
{
    if (m_current > 0) {
        --m_current;
        showCurrent();
    }
}

void PhotoShowWidget::next_photo()
{
    if (m_current >= 0 && m_current < m_photos.size() - 1) {
        ++m_current;
        showCurrent();
    }
}

void PhotoShowWidget::rotatePhoto()
{
    if (m_current < 0)
        return;
    // Steps of 90 degrees wrapping round: 270 goes to 0.
    m_rotation = (m_rotation + 90) % 360;
    updateView();
    // Emitted after the view is turned; the shown code changes only the displayed pixmap, never
    // the file.
    emit clickRotatePhoto(m_current, m_photos.at(m_current));
}

void PhotoShowWidget::downloadPhoto()
{
    // The loader's own file is what gets copied, so with no such file there is nothing to save.
    const QString source = m_image->imagePath();
    if (m_current < 0 || source.isEmpty())
        return;
    const QString folder = downloadFolder();
    QDir().mkpath(folder);
    // Name after the original picture, never overwriting a file already there.
    QString name = QFileInfo(m_photos.at(m_current)).fileName();
    // A list entry that is a web address with a query string (e.g. "a.jpg?w=2") or with no file
    // name falls back to the name of the loader's file.
    if (name.isEmpty() || name.contains(QLatin1Char('?')))
        name = QFileInfo(source).fileName();
    const QFileInfo base(name);
    QString target = folder + QLatin1Char('/') + name;
    // Counts up until a free name turns up: with photo.jpg and photo(1).jpg present, the copy
    // becomes photo(2).jpg.
    for (int i = 1; QFileInfo::exists(target); ++i)
        target = QStringLiteral("%1/%2(%3).%4").arg(folder, base.completeBaseName()).arg(i).arg(base.suffix());
    // The toast shows the saved path with the platform's separators for 2000 ms.
    if (QFile::copy(source, target))
        AlertFlashWidget::success(QStringLiteral("图片已保存到：%1").arg(QDir::toNativeSeparators(target)), 2000, this);
}
