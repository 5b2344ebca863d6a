/*
 * A list with three pages in a stacked widget, added in a fixed order: waiting (0), no data (1)
 * and list (2). The list page is a scroll area whose content holds m_box with the item rows, then
 * the "加载更多" button, then a stretch. Items are kept twice, in m_items in the order they were added
 * and in m_itemSet for quick duplicate checks; every add or remove changes both and then calls
 * updatePage, which shows the no-data page when the list is empty and the list page otherwise.
 * Removed items are hidden and deleted later.
 */
#include "ScrollListWidget.h"

#include "ListPages.h"

#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

ScrollListWidget::ScrollListWidget(QWidget *parent) : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    outer->addWidget(m_stack);

    m_waitPage = ListPages::makeWaitPage(m_stack);
    m_noDataPage = ListPages::makeNoDataPage(m_stack);

    m_listPage = new QWidget(m_stack);
    m_listPage->setObjectName(QStringLiteral("listPage"));
    auto *pageLayout = new QVBoxLayout(m_listPage);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    m_scrollArea = new QScrollArea(m_listPage);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;border:0px;}") +
                                ListPages::scrollBarStyle());
    m_scrollArea->viewport()->setAutoFillBackground(false);
    pageLayout->addWidget(m_scrollArea);

    auto *content = new QWidget(m_scrollArea);
    content->setObjectName(QStringLiteral("scrollContent"));
    content->setAttribute(Qt::WA_StyledBackground, true);
    content->setStyleSheet(QStringLiteral("#scrollContent{background:transparent;}"));
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    // A box of its own keeps the button and the stretch below every item, and lets its count stand
    // for the number of items.
    m_box = new QVBoxLayout;
    m_box->setContentsMargins(0, 0, 0, 0);
    m_box->setSpacing(0);
    contentLayout->addLayout(m_box);
    m_moreButton = new QPushButton(QStringLiteral("加载更多"), content);
    m_moreButton->setObjectName(QStringLiteral("moreButton"));
    m_moreButton->setCursor(Qt::PointingHandCursor);
    m_moreButton->setFixedHeight(36);
    m_moreButton->setStyleSheet(
        QStringLiteral("QPushButton{border:0px;background:transparent;color:rgb(12,147,237);font:13px \"微软雅黑\";}"
                       "QPushButton:hover{color:rgb(10,120,200);}"));
    m_moreButton->hide();
    contentLayout->addWidget(m_moreButton);
    // Pushes short lists to the top instead of spreading their rows out.
    contentLayout->addStretch();
    m_scrollArea->setWidget(content);

    // This order fixes the indexes currentPage() returns.
    m_stack->addWidget(m_waitPage);
    m_stack->addWidget(m_noDataPage);
    m_stack->addWidget(m_listPage);
    // The waiting page stays until the first item change calls updatePage.
    m_stack->setCurrentWidget(m_waitPage);

    connect(m_moreButton, &QPushButton::clicked, this, &ScrollListWidget::moreClick);
}

void ScrollListWidget::insertItem(QWidget *item, int pos)
{
    // Null and already listed items are ignored, so a widget never sits in the box twice.
    if (!item || m_itemSet.contains(item))
        return;
    // Clamped to an append: with 3 items, pos 7 or -1 becomes 3.
    if (pos < 0 || pos > m_box->count())
        pos = m_box->count();
    m_box->insertWidget(pos, item);
    // Shown at once, including an item that was hidden before.
    item->show();
    m_items.append(item);
    m_itemSet.insert(item);
    updatePage();
}

void ScrollListWidget::addItems(const QList<QWidget *> &items)
{
    // Updates off while the rows go in: the box is laid out once, after
    // the last one, instead of once per row.
    QWidget *content = m_scrollArea->widget();
    const bool updates = content->updatesEnabled();
    content->setUpdatesEnabled(false);
    for (QWidget *item : items) {
        if (!item || m_itemSet.contains(item))
            continue;
        m_box->addWidget(item);
        m_items.append(item);
        m_itemSet.insert(item);
    }
    // Shown only after all are in the box, while painting is still off.
    for (QWidget *item : items) {
        if (item)
            item->show();
    }
    // Restores the earlier state rather than forcing updates on, so a caller that had turned them
    // off keeps them off.
    content->setUpdatesEnabled(updates);
    updatePage();
}

void ScrollListWidget::removeItem(QWidget *item)
{
    // remove() is false for widgets not in the list, which are then left untouched.
    if (!item || !m_itemSet.remove(item))
        return;
    m_items.removeAll(item);
    dropItem(item);
    updatePage();
}

void ScrollListWidget::clearItems()
{
    // A copy, because both lists are emptied before the widgets are deleted.
    const QList<QWidget *> items = m_items;
    m_items.clear();
    m_itemSet.clear();
    // From the end: each take is then constant time, not a search.
    for (int i = m_box->count() - 1; i >= 0; --i)
        delete m_box->takeAt(i);
    for (QWidget *item : items) {
        item->hide();
        // deleteLater lets an item whose own signal led to the clear finish its slot before it
        // goes.
        item->deleteLater();
    }
    updatePage();
}

void ScrollListWidget::dropItem(QWidget *item)
{
    m_box->removeWidget(item);
    item->hide();
    item->deleteLater();
}

void ScrollListWidget::setMoreButtonVisible(bool visible)
{
    m_moreButton->setVisible(visible);
}

bool ScrollListWidget::isMoreButtonVisible() const
{
    // isHidden reports the setting even when the list page itself is not on screen, where
    // isVisible would be false.
    return !m_moreButton->isHidden();
}

void ScrollListWidget::setSpacing(int px)
{
    m_box->setSpacing(px);
}

int ScrollListWidget::currentPage() const
{
    return m_stack->currentIndex();
}

void ScrollListWidget::updatePage()
{
    if (m_items.isEmpty())
        showNoDataPage();
    else
        showListPage();
}

void ScrollListWidget::showListPage()
{
    m_stack->setCurrentWidget(m_listPage);
}

void ScrollListWidget::showNoDataPage()
{
    m_stack->setCurrentWidget(m_noDataPage);
}

void ScrollListWidget::showWaitPage()
{
    m_stack->setCurrentWidget(m_waitPage);
}
