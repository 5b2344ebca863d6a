#include "CustomTabWidget.h"

#include <QTabBar>

CustomTabWidget::CustomTabWidget(QWidget *parent)
    : QTabWidget(parent)
{
    setTabsClosable(true);
    setMovable(true);
    setDocumentMode(true);
    connect(this, &QTabWidget::tabCloseRequested, this, &CustomTabWidget::closeTabAt);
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
    addTab(page, title);
    emit tabAdded(page);
}

void CustomTabWidget::setCurrentWidget(QWidget *page)
{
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
    page->deleteLater();
}
