/*
 * Wraps a QListWidget in a three-page stack (waiting, no data, list) and shows each added widget
 * as one row. Row heights come from the item widgets: addItemWidget sets the first height, and an
 * event filter on each widget follows its later resizes. Every change to the rows or to the list's
 * size re-checks whether the rows' total height exceeds the list. haveScrollBarChange is emitted
 * only when that answer flips. Scroll positions turn into hasScrollToTop, once per arming, and
 * moreClick.
 */
#include "CustomListWidget.h"

#include "ListPages.h"

#include <QEvent>
#include <QListWidget>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

CustomListWidget::CustomListWidget(QWidget *parent) : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    outer->addWidget(m_stack);

    m_list = new QListWidget(m_stack);
    m_list->setObjectName(QStringLiteral("listWidget"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setStyleSheet(QStringLiteral("QListWidget{background:transparent;border:0px;outline:0px;}"
                                         "QListWidget::item{border:0px;padding:0px;}"
                                         "QListWidget::item:hover,QListWidget::item:selected{background:transparent;}") +
                          ListPages::scrollBarStyle());

    // The insertion order fixes the page indices that currentPage reports and that showNoDataPage
    // and showWaitPage rely on: 0 waiting, 1 no data, 2 list.
    m_stack->addWidget(ListPages::makeWaitPage(m_stack));
    m_stack->addWidget(ListPages::makeNoDataPage(m_stack));
    m_stack->addWidget(m_list);
    m_stack->setCurrentIndex(0);

    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, &CustomListWidget::scrollValueChange);
}

void CustomListWidget::addItemWidget(QWidget *item, int row)
{
    if (!item)
        return;
    auto *listItem = new QListWidgetItem;
    // A positive minimum height wins over the size hint. A widget without a hint reports a
    // negative height, so qMax keeps the row at zero or more.
    const int h = item->minimumHeight() > 0 ? item->minimumHeight() : item->sizeHint().height();
    listItem->setSizeHint(QSize(0, qMax(0, h)));
    if (row < 0 || row > m_list->count())
        row = m_list->count();
    m_list->insertItem(row, listItem);
    m_list->setItemWidget(listItem, item);
    // The filter lets eventFilter resize the row whenever the widget is resized.
    item->installEventFilter(this);
    showListPage();
    checkIsHaveVerBar();
}

int CustomListWidget::rowOf(const QWidget *item) const
{
    for (int row = 0; item && row < m_list->count(); ++row) {
        if (m_list->itemWidget(m_list->item(row)) == item)
            return row;
    }
    return -1;
}

void CustomListWidget::removeItemWidget(QWidget *item)
{
    const int row = rowOf(item);
    if (row >= 0) {
        item->removeEventFilter(this);
        m_list->removeItemWidget(m_list->item(row));
        delete m_list->takeItem(row);
    }
    checkIsHaveVerBar();
}

void CustomListWidget::clearItems()
{
    for (int row = 0; row < m_list->count(); ++row) {
        if (QWidget *w = m_list->itemWidget(m_list->item(row)))
            w->removeEventFilter(this);
    }
    m_list->clear();
    showWaitPage();
    checkIsHaveVerBar();
}

QList<QWidget *> CustomListWidget::itemWidgets() const
{
    QList<QWidget *> out;
    for (int row = 0; row < m_list->count(); ++row)
        out.append(m_list->itemWidget(m_list->item(row)));
    return out;
}

int CustomListWidget::count() const
{
    return m_list->count();
}

int CustomListWidget::rowsHeight() const
{
    int sum = 0;
    for (int row = 0; row < m_list->count(); ++row)
        sum += m_list->item(row)->sizeHint().height();
    return sum;
}

int CustomListWidget::currentPage() const
{
    return m_stack->currentIndex();
}

bool CustomListWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        const int row = rowOf(qobject_cast<QWidget *>(watched));
        QListWidgetItem *listItem = row >= 0 ? m_list->item(row) : nullptr;
        const int h = static_cast<QResizeEvent *>(event)->size().height();
        // Only a real height change updates the row's hint and re-checks the scroll bar.
        if (listItem && listItem->sizeHint().height() != h) {
            listItem->setSizeHint(QSize(0, h));
            checkIsHaveVerBar();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CustomListWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    checkIsHaveVerBar();
}

void CustomListWidget::scrollValueChange(int value)
{
    // Disarms after one emission, so lingering at the top does not repeat hasScrollToTop until the
    // owner arms it again.
    if (m_armed && value < 1) {
        m_armed = false;
        emit hasScrollToTop();
    }
    QScrollBar *bar = m_list->verticalScrollBar();
    // A list that cannot scroll (maximum 0) never emits moreClick; one that can emits it on every
    // value change that reaches the bottom.
    if (bar->maximum() > 0 && value >= bar->maximum())
        emit moreClick();
}

void CustomListWidget::checkIsHaveVerBar()
{
    // Compares the summed row hints with the list's height; rows of 60 and 80 in a 120-pixel list
    // report a bar.
    const bool have = rowsHeight() > m_list->height();
    if (have != m_haveBar) {
        m_haveBar = have;
        emit haveScrollBarChange(have);
    }
}

void CustomListWidget::showListPage()
{
    m_stack->setCurrentWidget(m_list);
}

void CustomListWidget::showNoDataPage()
{
    m_stack->setCurrentIndex(1);
}

void CustomListWidget::showWaitPage()
{
    m_stack->setCurrentIndex(0);
}
