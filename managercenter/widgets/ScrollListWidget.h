#pragma once

#include <QList>
#include <QSet>
#include <QWidget>

class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

// A vertical list of item widgets in a scroll area with a waiting page and a
// "暂无数据" page; the "加载更多" button under the list asks for the next page.
class ScrollListWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ScrollListWidget(QWidget *parent = nullptr);

    // Puts item at position pos of the list (-1 or past the end: appends).
    void insertItem(QWidget *item, int pos = -1);
    void addItem(QWidget *item) { insertItem(item, -1); }
    // Appends many items with one layout pass.
    void addItems(const QList<QWidget *> &items);
    // Takes item out of the list and deletes it later.
    void removeItem(QWidget *item);
    void clearItems();
    QList<QWidget *> items() const { return m_items; }
    int count() const { return m_items.size(); }

    void setMoreButtonVisible(bool visible);
    bool isMoreButtonVisible() const;
    QPushButton *moreButton() const { return m_moreButton; }
    QScrollArea *scrollArea() const { return m_scrollArea; }
    // Spacing between items (0 by default).
    void setSpacing(int px);

    // 0 waiting, 1 no data, 2 list.
    int currentPage() const;

signals:
    void moreClick();

public slots:
    void showListPage();
    void showNoDataPage();
    void showWaitPage();

private:
    void updatePage();
    // Takes item off the layout and deletes it later.
    void dropItem(QWidget *item);

    QStackedWidget *m_stack = nullptr;
    QWidget *m_waitPage = nullptr;
    QWidget *m_noDataPage = nullptr;
    QWidget *m_listPage = nullptr;
    QScrollArea *m_scrollArea = nullptr;
    QVBoxLayout *m_box = nullptr;
    QPushButton *m_moreButton = nullptr;
    QList<QWidget *> m_items;
    QSet<QWidget *> m_itemSet;
};
