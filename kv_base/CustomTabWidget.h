#pragma once

#include <QTabWidget>

// The host's tab container. Pages added here belong to it; closing a tab
// deletes its page.
class CustomTabWidget : public QTabWidget
{
    Q_OBJECT
public:
    explicit CustomTabWidget(QWidget *parent = nullptr);

    void addTabWidget(const QString &title, QWidget *page);
    void setCurrentWidget(QWidget *page);
    // Closes the tab at index and deletes its page, as the host's close button does.
    void closeTabAt(int index);

signals:
    void tabAdded(QWidget *page);
};
