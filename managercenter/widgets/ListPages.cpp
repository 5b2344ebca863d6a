/*
 * Builds the two placeholder pages that the list containers switch to while loading or when empty,
 * plus a scroll-bar style sheet shared across the module. Each factory returns a new widget owned
 * by parent, not yet shown, whose parts carry object names that style sheets or findChild can
 * target.
 */
#include "ListPages.h"

#include "QProgressIndicator.h"

#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace ListPages {

QWidget *makeWaitPage(QWidget *parent)
{
    auto *page = new QWidget(parent);
    page->setObjectName(QStringLiteral("waitPage"));
    auto *layout = new QVBoxLayout(page);
    auto *spinner = new QProgressIndicator(page);
    spinner->setObjectName(QStringLiteral("waitIndicator"));
    spinner->setColor(QColor(181, 181, 181));
    spinner->setWaitWord(QStringLiteral("加载中..."), QColor(145, 145, 145));
    // The fixed 200×100 size is centred horizontally by AlignHCenter and vertically by the
    // stretches around it.
    spinner->setFixedSize(200, 100);
    spinner->setDisplayedWhenStopped(true);
    layout->addStretch();
    layout->addWidget(spinner, 0, Qt::AlignHCenter);
    layout->addStretch();
    // The animation starts at creation, so the page needs no further call once it is shown.
    // Because the indicator stays displayed when stopped, stopping it does not hide it.
    spinner->startAnimation();
    return page;
}

QWidget *makeNoDataPage(QWidget *parent)
{
    auto *page = new QWidget(parent);
    page->setObjectName(QStringLiteral("noDataPage"));
    auto *layout = new QVBoxLayout(page);
    auto *picture = new QLabel(page);
    picture->setObjectName(QStringLiteral("noDataPicture"));
    picture->setPixmap(QPixmap(QStringLiteral(":/res/jqqd.png")));
    picture->setAlignment(Qt::AlignCenter);
    auto *text = new QLabel(QStringLiteral("暂无数据"), page);
    text->setObjectName(QStringLiteral("noDataLabel"));
    text->setAlignment(Qt::AlignCenter);
    // The style is set on this label only, so the picture above it is not affected.
    text->setStyleSheet(QStringLiteral("font: 13px \"微软雅黑\"; color: rgb(145,145,145);"));
    layout->addStretch();
    layout->addWidget(picture);
    layout->addWidget(text);
    layout->addStretch();
    return page;
}

QString scrollBarStyle()
{
    // In both orientations the handle is 4 px thick with a 2 px radius and at least 20 px long,
    // the arrow buttons shrink to zero size and the track stays transparent.
    return QStringLiteral(
        "QScrollBar:vertical{width:4px;background:transparent;margin:0px;border:0px;}"
        "QScrollBar::handle:vertical{background:rgb(181,181,181);border-radius:2px;min-height:20px;}"
        "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical{height:0px;}"
        "QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical{background:transparent;}"
        "QScrollBar:horizontal{height:4px;background:transparent;margin:0px;border:0px;}"
        "QScrollBar::handle:horizontal{background:rgb(181,181,181);border-radius:2px;min-width:20px;}"
        "QScrollBar::add-line:horizontal,QScrollBar::sub-line:horizontal{width:0px;}"
        "QScrollBar::add-page:horizontal,QScrollBar::sub-page:horizontal{background:transparent;}");
}

} // namespace ListPages
