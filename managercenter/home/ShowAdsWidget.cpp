/*
 * Runs a paging carousel inside a horizontal scroll area. setItems puts each item widget in the
 * layout with one dot label, and layoutItems sizes every item to the viewport, so one page is
 * exactly one viewport width and the scroll bar value alone decides the current page. next, last
 * and the optional rotation timer only move the scroll bar; scrollValueChangeDeal turns each new
 * value into m_page, the counter text and the dot styles. Resizes of the scroll area are caught by
 * the event filter, which holds the page while the area resizes and then scrolls back to it, and
 * presses on items go out through the same filter as click or rightClick signals.
 */
#include "ShowAdsWidget.h"
#include "ui_ShowAdsWidget.h"

#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>

ShowAdsWidget::ShowAdsWidget(QWidget *parent) : QWidget(parent), ui(new Ui::ShowAdsWidget)
{
    ui->setupUi(this);
    connect(ui->pushButton_left, &QPushButton::clicked, this, &ShowAdsWidget::last);
    connect(ui->pushButton_right, &QPushButton::clicked, this, &ShowAdsWidget::next);
    connect(ui->scrollArea->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &ShowAdsWidget::scrollValueChangeDeal);
    // This filter is what re-lays out the items when the scroll area resizes; this widget's own
    // resizeEvent only moves the overlays.
    ui->scrollArea->installEventFilter(this);
    placeOverlays();
}

ShowAdsWidget::~ShowAdsWidget()
{
    delete ui;
}

QString ShowAdsWidget::currentDotStyle()
{
    return QStringLiteral("background-color:rgb(12, 145, 235);border-radius:4px;");
}

QString ShowAdsWidget::otherDotStyle()
{
    return QStringLiteral("background-color:rgb(220,220,220);border-radius:4px;");
}

void ShowAdsWidget::setItems(const QList<QWidget *> &items)
{
    // QPointer skips items already destroyed elsewhere; deleteLater defers deletion of the rest to
    // the event loop.
    for (const QPointer<QWidget> &old : qAsConst(m_items)) {
        if (old) {
            ui->itemsLayout->removeWidget(old);
            old->deleteLater();
        }
    }
    m_items.clear();
    // Dots are owned here and deleted at once, unlike the items.
    qDeleteAll(m_dots);
    m_dots.clear();

    for (QWidget *item : items) {
        // Null entries get no dot, so dots and kept items stay one to one.
        if (!item)
            continue;
        item->installEventFilter(this);
        ui->itemsLayout->addWidget(item);
        m_items.append(item);
        auto *dot = new QLabel(ui->widget_dots);
        dot->setFixedSize(8, 8);
        ui->dotsLayout->addWidget(dot);
        m_dots.append(dot);
    }
    // Twelve pixels per dot, e.g. five items give a strip of at most 60 px.
    ui->widget_dots->setMaximumWidth(12 * m_items.size());
    // With one item or none there is nothing to rotate; startRotation refuses to start in that
    // case too.
    if (m_items.size() < 2 && m_timer)
        m_timer->stop();
    layoutItems();
    placeOverlays();
    m_page = 0;
    ui->scrollArea->horizontalScrollBar()->setValue(0);
    // Called directly because setValue(0) emits no valueChanged when the bar is already at 0, and
    // the counter and dots must still be refreshed.
    scrollValueChangeDeal(0);
}

void ShowAdsWidget::startRotation(int ms)
{
    if (m_items.size() <= 1)
        return;
    // Created once and reused; a second call just restarts it with the new interval.
    if (!m_timer) {
        m_timer = new QTimer(this);
        connect(m_timer, &QTimer::timeout, this, &ShowAdsWidget::next);
    }
    m_timer->start(ms);
}

QList<QWidget *> ShowAdsWidget::items() const
{
    QList<QWidget *> out;
    // Destroyed items are left out, so this list can be shorter than count(), and pressAt's
    // indexes follow this list.
    for (const QPointer<QWidget> &w : m_items) {
        if (w)
            out << w.data();
    }
    return out;
}

int ShowAdsWidget::count() const
{
    return m_items.size();
}

int ShowAdsWidget::currentPage() const
{
    return m_page;
}

QString ShowAdsWidget::counterText() const
{
    return ui->label_page->text();
}

int ShowAdsWidget::dotStripMaximumWidth() const
{
    return ui->widget_dots->maximumWidth();
}

int ShowAdsWidget::pageWidth() const
{
    const int w = ui->scrollArea->viewport()->width();
    // Before the viewport has a size, e.g. before the widget is shown, the whole widget's width
    // stands in.
    return w > 0 ? w : width();
}

void ShowAdsWidget::layoutItems()
{
    const QSize page(pageWidth(),
                     ui->scrollArea->viewport()->height() > 0 ? ui->scrollArea->viewport()->height() : height());
    for (const QPointer<QWidget> &w : qAsConst(m_items)) {
        if (w)
            w->setFixedSize(page);
    }
    // Pages sit side by side, e.g. three items 600 px wide make an 1800 px strip; the minimum of 1
    // keeps an empty carousel validly sized.
    ui->scrollAreaWidgetContents->setFixedSize(qMax(1, page.width() * m_items.size()), page.height());
    // The range is set here too: the scroll area only recomputes it on
    // events, and next() may run before they are delivered.
    ui->scrollArea->horizontalScrollBar()->setRange(0, qMax(0, page.width() * (m_items.size() - 1)));
    ui->scrollArea->horizontalScrollBar()->setPageStep(page.width());
}

void ShowAdsWidget::next()
{
    const int w = pageWidth();
    // The current page is value divided by page width, e.g. value 1200 at 600 px is page 2; with
    // three items page + 1 is 3, so next wraps back to 0.
    const int page = ui->scrollArea->horizontalScrollBar()->value() / qMax(1, w);
    if (page + 1 >= m_items.size())
        ui->scrollArea->horizontalScrollBar()->setValue(0);
    else
        ui->scrollArea->horizontalScrollBar()->setValue((page + 1) * w);
}

void ShowAdsWidget::last()
{
    const int w = pageWidth();
    const int page = ui->scrollArea->horizontalScrollBar()->value() / qMax(1, w);
    // Going back stops at page 0 instead of wrapping.
    ui->scrollArea->horizontalScrollBar()->setValue(qMax(0, page - 1) * w);
}

void ShowAdsWidget::scrollValueChangeDeal(int value)
{
    // While the scroll area is being resized its scroll position is not a
    // page position; eventFilter puts the page back.
    if (m_holdPage)
        return;
    const int w = qMax(1, pageWidth());
    // Clamped to 0 … count − 1, so a value past the last page still shows the last one.
    m_page = qBound(0, value / w, qMax(0, m_items.size() - 1));
    // The total is at least 1, so an empty carousel reads "1/1".
    ui->label_page->setText(QStringLiteral("%1/%2").arg(m_page + 1).arg(qMax(1, m_items.size())));
    // Only the dots whose state changes are restyled: a style sheet per dot
    // per scroll step adds up with many pages.
    for (int i = 0; i < m_dots.size(); ++i) {
        const bool current = i == m_page;
        // The property is 1 for the current dot and 2 for the others; a new dot has no property
        // yet, so each dot is styled on its first pass.
        if (m_dots.at(i)->property("current").toInt() != (current ? 1 : 2)) {
            m_dots.at(i)->setProperty("current", current ? 1 : 2);
            m_dots.at(i)->setStyleSheet(current ? currentDotStyle() : otherDotStyle());
        }
    }
}

void ShowAdsWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The items follow the scroll area's own resize (eventFilter).
    placeOverlays();
}

void ShowAdsWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Run again once shown, when the viewport has its real size.
    layoutItems();
    placeOverlays();
}

void ShowAdsWidget::placeOverlays()
{
    const int w = width();
    const int h = height();
    // Buttons and dots float over the scroll area at fixed offsets: buttons 10 px from the sides
    // and vertically centred, dots centred 22 px above the bottom, the counter 12 px from the
    // right; raise keeps them drawn above the scroll area.
    ui->pushButton_left->move(10, h / 2 - ui->pushButton_left->height() / 2);
    ui->pushButton_right->move(w - 10 - ui->pushButton_right->width(), h / 2 - ui->pushButton_right->height() / 2);
    // E.g. four dots make a 48 px strip placed at (w − 48) / 2.
    const int dotsWidth = qMin(ui->widget_dots->maximumWidth(), 12 * m_dots.size());
    ui->widget_dots->setGeometry((w - dotsWidth) / 2, h - 22, dotsWidth, 12);
    ui->label_page->move(w - 12 - ui->label_page->width(), h - 28);
    ui->pushButton_left->raise();
    ui->pushButton_right->raise();
    ui->widget_dots->raise();
    ui->label_page->raise();
}

bool ShowAdsWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->scrollArea && event->type() == QEvent::Resize) {
        // Let the scroll area resize with the page held, then size the
        // items to the new view and bring the same page back.
        const int page = m_page;
        m_holdPage = true;
        // The scroll area handles the resize itself here, with m_holdPage set so its scroll
        // changes don't move m_page; returning true stops the event being delivered a second time.
        static_cast<QObject *>(ui->scrollArea)->event(event);
        m_holdPage = false;
        layoutItems();
        // Back to the same page at the new width, e.g. page 2 going from 600 to 800 px becomes
        // value 1600.
        ui->scrollArea->horizontalScrollBar()->setValue(page * pageWidth());
        scrollValueChangeDeal(ui->scrollArea->horizontalScrollBar()->value());
        return true;
    }
    // Presses on the scroll area itself reach pressAt too, which ignores any widget that is not an
    // item.
    if (event->type() == QEvent::MouseButtonPress) {
        if (auto *item = qobject_cast<QWidget *>(watched))
            pressAt(item, static_cast<QMouseEvent *>(event)->button());
    }
    return QWidget::eventFilter(watched, event);
}

void ShowAdsWidget::pressAt(QWidget *item, Qt::MouseButton button)
{
    // Both overloads of a signal are emitted for one press; the right button goes to rightClick
    // and every other button to click.
    const int index = items().indexOf(item);
    if (index < 0)
        return;
    if (button == Qt::RightButton) {
        emit rightClick(index);
        emit rightClick(item);
    } else {
        emit click(index);
        emit click(item);
    }
}
