/*
 * Builds the shared frame of a detail page: a header layout on top, a 46 px white tab bar with one
 * button per title and a round close button, and a stacked widget below that takes the remaining
 * height. Tabs are numbered from 1. Each button's click calls setCurrentIndex with its position
 * plus one, which restyles every button and switches the stack page. The header layout and the
 * stack start empty and are filled through headerArea() and stack(). The close button only emits
 * closeWidget, so whoever listens must do the closing.
 */
#include "OrgDetailFrame.h"

#include <QHBoxLayout>
#include <QPalette>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

// No tab style is applied here and setCurrentIndex is not called, so the buttons keep their
// default look until setCurrentIndex runs, even though m_current already starts at 1.
OrgDetailFrame::OrgDetailFrame(const QStringList &tabTitles, QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    m_header = new QVBoxLayout;
    m_header->setContentsMargins(0, 0, 0, 0);
    v->addLayout(m_header);
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("widget_tabbar"));
    bar->setFixedHeight(46);
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(
        QStringLiteral("QWidget#widget_tabbar{background-color: white; border-bottom: 1px solid rgb(221, 221, 221);}"));
    auto *h = new QHBoxLayout(bar);
    h->setContentsMargins(30, 0, 16, 0);
    h->setSpacing(30);
    for (int i = 0; i < tabTitles.size(); ++i) {
        auto *b = new QPushButton(tabTitles.at(i), bar);
        b->setObjectName(QStringLiteral("pushButton_tab%1").arg(i + 1));
        b->setFixedHeight(46);
        b->setCursor(Qt::PointingHandCursor);
        // i is captured by value, so the third button (i = 2) asks for index 3.
        connect(b, &QPushButton::clicked, this, [this, i] { setCurrentIndex(i + 1); });
        h->addWidget(b);
        m_tabs << b;
    }
    h->addStretch();
    m_close = new QPushButton(bar);
    m_close->setObjectName(QStringLiteral("pushButton_close"));
    m_close->setFixedSize(30, 30);
    m_close->setToolTip(QStringLiteral("关闭"));
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->setStyleSheet(
        QStringLiteral("QPushButton{border: 0px; image: url(:/res/icon_close.png); padding: 7px;}"
                       "QPushButton:hover{background-color: rgb(230, 230, 230); border-radius: 15px;}"));
    connect(m_close, &QPushButton::clicked, this, &OrgDetailFrame::closeWidget);
    h->addWidget(m_close);
    v->addWidget(bar);
    m_stack = new QStackedWidget(this);
    m_stack->setStyleSheet(QStringLiteral("QStackedWidget{background-color: white;}"));
    v->addWidget(m_stack, 1);
    // The white window colour with autofill paints the frame white behind children that draw no
    // background of their own.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
}

QString OrgDetailFrame::tabStyle(bool current)
{
    return current ? QStringLiteral(
                         "QPushButton{font: 15px \"微软雅黑\"; color: rgb(12, 145, 235); background: transparent;"
                         "border: 0px; border-bottom: 3px solid rgb(12, 145, 235); padding: 0px 4px;}")
                   : QStringLiteral(
                         "QPushButton{font: 15px \"微软雅黑\"; color: rgb(140, 140, 140); background: transparent;"
                         "border: 0px; border-bottom: 3px solid transparent; padding: 0px 4px;}"
                         "QPushButton:hover{color: rgb(12, 145, 235);}");
}

void OrgDetailFrame::setCurrentIndex(int index)
{
    // An out-of-range index falls back to the first tab rather than being refused. With three
    // tabs, both 0 and 4 select tab 1.
    if (index < 1 || index > m_tabs.size())
        index = 1;
    m_current = index;
    for (int i = 0; i < m_tabs.size(); ++i)
        m_tabs.at(i)->setStyleSheet(tabStyle(i + 1 == index));
    // The stack may hold fewer pages than there are tabs. In that case the tab restyles but the
    // page shown stays as it was.
    if (index - 1 < m_stack->count())
        m_stack->setCurrentIndex(index - 1);
}
