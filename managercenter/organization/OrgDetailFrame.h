#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// The frame of a detail page over the tab container: a top bar with the
// tab buttons (current one blue with a 3 px underline, the other grey) and
// a close button, and the stacked pages below.
class OrgDetailFrame : public QWidget
{
    Q_OBJECT
public:
    QList<QPushButton *> tabButtons() const { return m_tabs; }
    QStackedWidget *stack() const { return m_stack; }
    QPushButton *closeButton() const { return m_close; }
    int currentIndex() const { return m_current; }

    static QString tabStyle(bool current);

signals:
    void closeWidget();

public slots:
    // 1 is the first tab.
    void setCurrentIndex(int index);

protected:
    OrgDetailFrame(const QStringList &tabTitles, QWidget *parent);
    // Space above the tab bar for a header.
    QVBoxLayout *headerArea() const { return m_header; }

private:
    QList<QPushButton *> m_tabs;
    QStackedWidget *m_stack = nullptr;
    QPushButton *m_close = nullptr;
    QVBoxLayout *m_header = nullptr;
    int m_current = 1;
};
