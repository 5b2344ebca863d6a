/*
 * Drives ShowAdsWidget through its public calls, using plain QLabel pages. The cases cover the
 * empty state, a single page that never rotates, and three pages rotating by firing the timer's
 * timeout directly. They also cover backward stepping that stops at the first page, scroll
 * position after a resize, replacement of pages that deletes the old widgets, and click signals
 * carrying the page index. Each slot builds its own widget, so no state carries between cases.
 */
#include "ShowAdsWidget.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

// The carousel on its own: pages, counter, dots, rotation and wrapping.
class TestBanner : public QObject
{
    Q_OBJECT
private:
    // The labels have no parent; setItems() is given them.
    static QList<QWidget *> labels(int n)
    {
        QList<QWidget *> out;
        for (int i = 0; i < n; ++i)
            out << new QLabel(QStringLiteral("ad %1").arg(i));
        return out;
    }

private slots:
    void startsAtOneOfOne()
    {
        ShowAdsWidget w;
        QCOMPARE(w.counterText(), QStringLiteral("1/1"));
        // The counter reads "1/1" even with no items.
        QCOMPARE(w.count(), 0);
    }

    void oneItemDoesNotRotate()
    {
        ShowAdsWidget w;
        w.resize(760, 257);
        w.show();
        w.setItems(labels(1));
        w.startRotation(3500);
        QVERIFY(!w.rotationTimer() || !w.rotationTimer()->isActive());
        QCOMPARE(w.counterText(), QStringLiteral("1/1"));
        // The dot strip allows 12 pixels per dot: one dot gives 12, three give 36.
        QCOMPARE(w.dotStripMaximumWidth(), 12);
    }

    void threeItemsRotateAndWrap()
    {
        ShowAdsWidget w;
        w.resize(760, 257);
        w.show();
        w.setItems(labels(3));
        w.startRotation(3500);
        QVERIFY(w.rotationTimer());
        QCOMPARE(w.rotationTimer()->interval(), 3500);
        QVERIFY(w.rotationTimer()->isActive());
        QCOMPARE(w.dotStripMaximumWidth(), 36);
        QCOMPARE(w.counterText(), QStringLiteral("1/3"));
        // Each timeout is one step to the right; the third wraps to the first.
        const QList<int> expected{1, 2, 0, 1};
        for (int page : expected) {
            // Invoking timeout directly avoids the 3.5 s wait. Starting from page 0, the pages go
            // 1, 2, 0 (wrapped), then 1.
            QMetaObject::invokeMethod(w.rotationTimer(), "timeout", Qt::DirectConnection);
            QCOMPARE(w.currentPage(), page);
            QCOMPARE(w.counterText(), QStringLiteral("%1/3").arg(page + 1));
            for (int d = 0; d < 3; ++d)
                QCOMPARE(w.dots().at(d)->styleSheet(),
                         d == page ? ShowAdsWidget::currentDotStyle() : ShowAdsWidget::otherDotStyle());
        }
        // Restarting keeps one timer.
        QTimer *timer = w.rotationTimer();
        w.startRotation(3500);
        QCOMPARE(w.rotationTimer(), timer);
    }

    void lastStopsAtTheFirstPage()
    {
        ShowAdsWidget w;
        w.resize(760, 257);
        w.show();
        w.setItems(labels(3));
        w.next();
        QCOMPARE(w.currentPage(), 1);
        // Unlike rotation, last() does not wrap from page 0 to the end.
        w.last();
        QCOMPARE(w.currentPage(), 0);
        w.last();
        QCOMPARE(w.currentPage(), 0);
    }

    void resizeKeepsThePageInView()
    {
        ShowAdsWidget w;
        w.resize(760, 257);
        w.show();
        w.setItems(labels(3));
        w.next();
        w.next();
        QCOMPARE(w.currentPage(), 2);
        w.resize(500, 200);
        QTRY_COMPARE(w.items().at(2)->width(), 500);
        // The scroll offset is page × page width: 2 × 500 = 1000.
        QCOMPARE(w.findChild<QScrollArea *>()->horizontalScrollBar()->value(), 1000);
        QCOMPARE(w.currentPage(), 2);
        QCOMPARE(w.counterText(), QStringLiteral("3/3"));
    }

    void newItemsReplaceTheOldAndShowTheFirst()
    {
        ShowAdsWidget w;
        w.resize(760, 257);
        w.show();
        w.setItems(labels(3));
        // The QPointer turns null once the old page is deleted; QTRY lets that deletion happen
        // later in the event loop.
        QPointer<QWidget> old = w.items().first();
        w.next();
        w.setItems(labels(2));
        QCOMPARE(w.count(), 2);
        QCOMPARE(w.currentPage(), 0);
        QCOMPARE(w.counterText(), QStringLiteral("1/2"));
        QTRY_VERIFY(old.isNull());
    }

    void pressesReportTheItem()
    {
        ShowAdsWidget w;
        w.resize(760, 257);
        w.show();
        w.setItems(labels(2));
        QSignalSpy left(&w, qOverload<int>(&ShowAdsWidget::click));
        QSignalSpy right(&w, qOverload<int>(&ShowAdsWidget::rightClick));
        w.next();
        // After next(), page 1 is in view, so the left click reports index 1.
        QTest::mouseClick(w.items().at(1), Qt::LeftButton);
        QTest::mouseClick(w.items().at(1), Qt::RightButton);
        QCOMPARE(left.count(), 1);
        QCOMPARE(left.first().first().toInt(), 1);
        QCOMPARE(right.count(), 1);
    }
};

QTEST_MAIN(TestBanner)
#include "tst_banner.moc"
