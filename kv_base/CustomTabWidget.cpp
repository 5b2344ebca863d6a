/*
 * A tab widget with movable, document-mode tabs in a flat style, where each page added through
 * addTabWidget gets its own close button. addTabWidget ignores null pages and pages already
 * present. The close button looks up its page's current index at click time, so it still closes
 * the right tab after tabs are moved. closeTabAt removes the tab, hides the page and deletes it
 * later.
 */
#include "CustomTabWidget.h"

#include <QPainter>
#include <QPixmap>
#include <QTabBar>
#include <QToolButton>

namespace {
// A thin grey cross; the style's own close glyph looks out of place on the
// flat tabs.
QIcon closeIcon()
{
    QIcon icon;
    for (const QColor &c : {QColor(150, 150, 150), QColor(12, 147, 237)}) {
        QPixmap pm(24, 24);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(c, 2.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(7, 7), QPointF(17, 17));
        p.drawLine(QPointF(17, 7), QPointF(7, 17));
        p.end();
        // The grey cross is the Normal pixmap and the blue one the Active pixmap of the same icon.
        icon.addPixmap(pm, c == QColor(150, 150, 150) ? QIcon::Normal : QIcon::Active);
    }
    return icon;
}
} // namespace

CustomTabWidget::CustomTabWidget(QWidget *parent)
    : QTabWidget(parent)
{
    setMovable(true);
    setDocumentMode(true);
    setStyleSheet(QStringLiteral(
        "QTabBar::tab{font:13px \"微软雅黑\";color:rgb(80,80,80);background:rgb(240,241,245);"
        "min-width:110px;height:32px;padding:0px 8px;border:0px;border-right:1px solid rgb(221,221,221);}"
        "QTabBar::tab:selected{background:white;color:rgb(12,147,237);}"
        "QTabWidget::pane{border:0px;background:white;}"));
}

void CustomTabWidget::addTabWidget(const QString &title, QWidget *page)
{
    if (!page)
        return;
    if (indexOf(page) >= 0)
        return;
    const int index = addTab(page, title);
    auto *close = new QToolButton(tabBar());
    close->setAutoRaise(true);
    close->setIcon(closeIcon());
    close->setIconSize(QSize(12, 12));
    close->setFixedSize(16, 16);
    close->setCursor(Qt::PointingHandCursor);
    close->setStyleSheet(QStringLiteral("QToolButton{border:0px;background:transparent;}"));
    // The page is the context object, so this connection ends when the page is destroyed.
    connect(close, &QToolButton::clicked, page, [this, page] { closeTabAt(indexOf(page)); });
    tabBar()->setTabButton(index, QTabBar::RightSide, close);
    emit tabAdded(page);
}

void CustomTabWidget::setCurrentWidget(QWidget *page)
{
    // Pages not in this widget are ignored rather than passed on to QTabWidget.
    if (page && indexOf(page) >= 0)
        QTabWidget::setCurrentWidget(page);
}

void CustomTabWidget::closeTabAt(int index)
{
    QWidget *page = widget(index);
    if (!page)
        return;
    removeTab(index);
    page->hide();
    // deleteLater defers destruction to the event loop, after the current click handling returns.
    page->deleteLater();
}
