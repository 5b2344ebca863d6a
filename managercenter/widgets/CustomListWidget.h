#pragma once

#include <QList>
#include <QWidget>

class QListWidget;
class QStackedWidget;

// A QListWidget whose rows carry item widgets, with waiting and "暂无数据"
// pages. Row heights follow the item widgets; it tells its owner when the
// rows outgrow the list (a scroll bar appears) and when the list is scrolled
// to the top (to load earlier items).
class CustomListWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CustomListWidget(QWidget *parent = nullptr);

    // Adds item at row (-1 or past the end: appends) and shows the list page.
    void addItemWidget(QWidget *item, int row = -1);
    void removeItemWidget(QWidget *item);
    // Empties the list and shows the waiting page.
    void clearItems();
    QList<QWidget *> itemWidgets() const;
    int count() const;
    QListWidget *listWidget() const { return m_list; }

    // Armed, the next scroll to the top emits hasScrollToTop() once.
    void setScrollTopArmed(bool armed) { m_armed = armed; }
    bool isScrollTopArmed() const { return m_armed; }
    // Last reported state of haveScrollBarChange.
    bool hasScrollBar() const { return m_haveBar; }
    int rowsHeight() const;

    // 0 waiting, 1 no data, 2 list.
    int currentPage() const;

signals:
    void hasScrollToTop();
    // Emitted when the list is scrolled to its bottom.
    void moreClick();
    void haveScrollBarChange(bool have);

public slots:
    void showListPage();
    void showNoDataPage();
    void showWaitPage();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void scrollValueChange(int value);
    void checkIsHaveVerBar();

private:
    // Row showing item, -1 when it is not in the list.
    int rowOf(const QWidget *item) const;

    QStackedWidget *m_stack = nullptr;
    QListWidget *m_list = nullptr;
    bool m_armed = false;
    bool m_haveBar = false;
};
