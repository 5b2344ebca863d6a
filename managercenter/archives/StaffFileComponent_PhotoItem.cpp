/*
 * Builds one fixed-size picture tile that shows either a loaded image or a dashed add button,
 * chosen by m_hasPhoto. initUI swaps the two, and hovering reveals a corner delete button on tiles
 * that have a photo. Image and delete clicks go out as clickPhoto or deletePhoto carrying the tile
 * itself; add clicks go to addPhoto.
 */
#include "StaffFileComponent_PhotoItem.h"

#include "ImageShowLabel.h"

#include <QPushButton>

StaffFileComponent_PhotoItem::StaffFileComponent_PhotoItem(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("StaffFileComponent_PhotoItem"));
    setFixedSize(tileSize());
    m_image = new ImageShowLabel(this);
    m_image->setObjectName(QStringLiteral("label_photo"));
    m_image->setMode(0);
    m_image->setCursor(Qt::PointingHandCursor);
    m_image->setStyleSheet(QStringLiteral("border:1px solid rgb(231,231,231);border-radius:4px;"));
    m_add = new QPushButton(this);
    m_add->setObjectName(QStringLiteral("pushButton_add"));
    m_add->setIcon(QIcon(QStringLiteral(":/res/icon_add_photo.png")));
    // The icon is 4 px smaller than the tile on each axis.
    m_add->setIconSize(tileSize() - QSize(4, 4));
    m_add->setCursor(Qt::PointingHandCursor);
    m_add->setStyleSheet(QStringLiteral("QPushButton{border:1px dashed rgb(221,221,221);border-radius:4px;"
                                        "background:white;}"));
    m_delete = new QPushButton(this);
    m_delete->setObjectName(QStringLiteral("pushButton_delete"));
    m_delete->setFixedSize(20, 20);
    m_delete->setIcon(QIcon(QStringLiteral("://res/icon_deleteTag.png")));
    m_delete->setIconSize(QSize(17, 17));
    m_delete->setCursor(Qt::PointingHandCursor);
    m_delete->setStyleSheet(QStringLiteral("QPushButton{border:0px;background:transparent;}"));
    // Hidden until the pointer enters a tile that has a photo.
    m_delete->hide();

    connect(m_add, &QPushButton::clicked, this, &StaffFileComponent_PhotoItem::addPhoto);
    connect(m_image, &ImageShowLabel::clickLabel, this, [this] {
        // An image click counts only when a photo is set.
        if (m_hasPhoto)
            emit clickPhoto(this);
    });
    connect(m_delete, &QPushButton::clicked, this, [this] { emit deletePhoto(this); });
    initUI();
}

void StaffFileComponent_PhotoItem::setHasPhoto(bool has)
{
    m_hasPhoto = has;
    initUI();
}

void StaffFileComponent_PhotoItem::setPath(const QString &path)
{
    m_path = path;
    // The path is always stored but loaded only when the tile has a photo, so setHasPhoto(true)
    // must come first for the picture to show.
    if (m_hasPhoto && !path.isEmpty())
        m_image->loadPicture(path);
}

void StaffFileComponent_PhotoItem::initUI()
{
    m_image->setVisible(m_hasPhoto);
    m_add->setVisible(!m_hasPhoto);
    // A tile without a photo never keeps its delete button visible.
    if (!m_hasPhoto)
        m_delete->hide();
}

void StaffFileComponent_PhotoItem::showDeleteBtn()
{
    if (!m_hasPhoto)
        return;
    // Raised above its siblings so the image cannot cover it.
    m_delete->raise();
    m_delete->show();
}

void StaffFileComponent_PhotoItem::hideDeleteBtn()
{
    m_delete->hide();
}

void StaffFileComponent_PhotoItem::enterEvent(QEvent *event)
{
    QWidget::enterEvent(event);
    showDeleteBtn();
}

void StaffFileComponent_PhotoItem::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    hideDeleteBtn();
}

void StaffFileComponent_PhotoItem::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The image and the add button fill the whole tile; the delete button sits in the top-right
    // corner.
    m_image->setGeometry(rect());
    m_add->setGeometry(rect());
    m_delete->move(width() - m_delete->width(), 0);
}
