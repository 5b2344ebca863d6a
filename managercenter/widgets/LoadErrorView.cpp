/*
 * Lays a white error panel over a page widget (area), or over the part of it below another child,
 * and keeps it fitted to that region. showOver reuses a view already among area's direct children
 * or makes a new one, so repeated failures share one panel. follow() computes the geometry, and
 * the event filter on area and on the below widget re-runs it on each resize or move. hideOver
 * detaches the view at once and deletes it later. Clicks on the reload button are forwarded as
 * reload().
 */
#include "LoadErrorView.h"

#include "OmitLabel.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

LoadErrorView::LoadErrorView(QWidget *area) : QWidget(area)
{
    setObjectName(QStringLiteral("loadErrorView"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#loadErrorView{background-color: white;}"
                                 "QLabel#loadErrorText{font: 14px \"微软雅黑\"; color: rgb(80, 80, 80);}"
                                 "QPushButton{border: 1px solid rgb(12, 147, 237); border-radius: 4px;"
                                 "background-color: white; font: 13px \"微软雅黑\"; color: rgb(12, 147, 237);"
                                 "padding: 0px 16px;}"
                                 "QPushButton:hover{background-color: rgb(12, 147, 237); color: white;}"));
    auto *box = new QVBoxLayout(this);
    box->setSpacing(14);
    box->addStretch();
    m_icon = new QLabel(this);
    m_icon->setPixmap(QPixmap(QStringLiteral(":/res/jqqd.png")));
    m_icon->setAlignment(Qt::AlignCenter);
    box->addWidget(m_icon);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("loadErrorText"));
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::PlainText);
    box->addWidget(m_text);
    m_reload = new QPushButton(QStringLiteral("重新加载"), this);
    m_reload->setObjectName(QStringLiteral("pushButton_reload"));
    m_reload->setCursor(Qt::PointingHandCursor);
    m_reload->setFixedHeight(32);
    box->addWidget(m_reload, 0, Qt::AlignHCenter);
    box->addStretch();
    connect(m_reload, &QPushButton::clicked, this, &LoadErrorView::reload);
    // Watching the parent keeps the view covering it whenever the page is resized.
    area->installEventFilter(this);
    follow();
}

LoadErrorView *LoadErrorView::find(QWidget *area)
{
    return area ? area->findChild<LoadErrorView *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

LoadErrorView *LoadErrorView::showOver(QWidget *area, const QString &message, QWidget *below)
{
    if (!area)
        return nullptr;
    LoadErrorView *view = find(area);
    if (!view)
        view = new LoadErrorView(area);
    // The filter is installed only when below changes, so one widget is not filtered twice. A
    // former below keeps the filter, but eventFilter ignores it once m_below points elsewhere.
    if (below && below != view->m_below)
        below->installEventFilter(view);
    view->m_below = below;
    // The message passes through OmitLabel::cut with a limit of 300. The label is plain text, so
    // markup in a server message shows as written.
    view->m_text->setText(OmitLabel::cut(message, 300));
    view->follow();
    view->show();
    // raise() puts the view above siblings created after it.
    view->raise();
    return view;
}

void LoadErrorView::hideOver(QWidget *area)
{
    if (LoadErrorView *view = find(area)) {
        view->hide();
        view->deleteLater();
        view->setParent(nullptr); // find() no longer sees it
        // Dropping every connection from the view means reload() no longer reaches the page's
        // slots while the view waits for deletion.
        view->disconnect();
    }
}

QString LoadErrorView::messageFor(int code, const QString &serverMessage)
{
    // Transport failures (code 0, HTTP errors) carry Qt's own English text,
    // which means nothing to the user.
    const QString m = serverMessage.trimmed();
    // Code 0 with any text, or code 200 with blank text, gives the network text; code 500 with
    // "busy" gives "busy".
    if (code == 0 || m.isEmpty())
        return networkText();
    return m;
}

QString LoadErrorView::message() const
{
    return m_text->text();
}

void LoadErrorView::follow()
{
    QWidget *area = parentWidget();
    if (!area)
        return;
    // geometry().bottom() is y+height-1, so a below widget at y=0 with height 40 puts the view at
    // y=40, with area's height minus 40 as its height, never below 0. With no below, or once it is
    // deleted and the QPointer is null, the view covers the whole area.
    const int top = m_below ? m_below->geometry().bottom() + 1 : 0;
    setGeometry(0, top, area->width(), qMax(0, area->height() - top));
}

bool LoadErrorView::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == parentWidget() || watched == m_below) &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        follow();
    // The event is never consumed, so area and below still handle their own resizes and moves.
    return QWidget::eventFilter(watched, event);
}
