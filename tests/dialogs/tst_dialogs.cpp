/*
 * Checks three kinds of window: the framed dialog CommonAddWidget with its shade buttons over a
 * window, the modal AlertWidget with its button sets, and the AlertFlashWidget notice that closes
 * itself. Before each case, init shows a 1000 by 700 main window at (100, 80) and registers it as
 * DataCenter's main window, so the expected positions below are worked from those numbers; cleanup
 * closes alerts, deletes that window and resets the session. The helpers find shades laid directly
 * on a widget, send mouse events straight to a widget, and build a text of a chosen pixel width
 * for the notice sizing rows.
 */
#include "AlertFlashWidget.h"
#include "AlertProbe.h"
#include "AlertWidget.h"
#include "CommonAddWidget.h"
#include "DataCenter.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

// The framed dialog, the modal alert and the passing notice, as a page and
// its user see them.
class TestDialogs : public QObject
{
    Q_OBJECT

private:
    // Rebuilt for every case in init and deleted in cleanup.
    QWidget *m_main = nullptr;

    // Only direct children named commonAddWidgetShade count, which are the shades laid over that
    // widget.
    static QList<QPushButton *> shadesOn(QWidget *w)
    {
        return w->findChildren<QPushButton *>(QStringLiteral("commonAddWidgetShade"), Qt::FindDirectChildrenOnly);
    }
    static void sendMouse(QWidget *w, QEvent::Type type, QPoint local, Qt::MouseButtons buttons)
    {
        // A move reports NoButton as the changed button while buttons carries what is held; the
        // global position is mapped from the widget so that handlers reading global coordinates
        // move the frame by the same offset.
        QMouseEvent e(type, local, w->mapToGlobal(local), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    // A text about `width` pixels wide in the label's font.
    static QString textOfWidth(QLabel *label, int width)
    {
        // Adds two-character chunks while the text still fits, then narrow i characters, so the
        // result is never wider than width and falls short by less than one i; when width is
        // smaller than one chunk the text is made of i characters only.
        const QFontMetrics fm = label->fontMetrics();
        QString text;
        while (fm.horizontalAdvance(text + QStringLiteral("通知")) <= width)
            text += QStringLiteral("通知");
        while (fm.horizontalAdvance(text + QLatin1Char('i')) <= width)
            text += QLatin1Char('i');
        return text;
    }

private slots:
    void init()
    {
        DataCenter::resetSession();
        m_main = new QWidget;
        // The fixed geometry gives the main window the global origin (100, 80) that the centring
        // rows rely on.
        m_main->setGeometry(100, 80, 1000, 700);
        m_main->show();
        DataCenter::MainWindowWidget = m_main;
    }
    void cleanup()
    {
        AlertProbe::closeAll();
        delete m_main;
        m_main = nullptr;
        DataCenter::MainWindowWidget = nullptr;
        DataCenter::resetSession();
        // Lets deferred deletions finish so no window leaks into the next case.
        QTest::qWait(20);
    }

    // --- CommonAddWidget --------------------------------------------------

    void frameWithNullTitleStaysUntitledAndUnshaded()
    {
        auto *frame = new CommonAddWidget(nullptr, QStringLiteral("main"), true);
        const QPoint before = frame->pos();
        // A title of null leaves the label's default text, lays no shades and leaves the frame
        // where it was.
        frame->setTitleAndShade(QStringLiteral("null"), nullptr, QColor(0, 0, 0, 30), 0, true);
        QCOMPARE(frame->findChild<QLabel *>(QStringLiteral("label_title"))->text(), QStringLiteral("标题"));
        QVERIFY(frame->shadeButtons().isEmpty());
        QVERIFY(shadesOn(m_main).isEmpty());
        QCOMPARE(frame->pos(), before);
        delete frame;
    }

    void frameShadeCoversMainWindow()
    {
        QPointer<CommonAddWidget> frame = new CommonAddWidget(nullptr, QStringLiteral("main"), true);
        frame->resize(462, 362);
        // Mode 1 with a named window but no explicit anchor.
        frame->setTitleAndShade(QStringLiteral("添加部门"), nullptr, QColor(10, 20, 30, 40), 1, true);
        QCOMPARE(frame->findChild<QLabel *>(QStringLiteral("label_title"))->text(), QStringLiteral("添加部门"));

        // One shade for the shaded window and one for the anchor; with no
        // anchor and no active windows both lie on the main window.
        const QList<QPushButton *> shades = shadesOn(m_main);
        QCOMPARE(shades.size(), 2);
        for (QPushButton *s : shades) {
            // Each shade covers the whole main window, and its colour is written as rgba with the
            // QColor's four components.
            QCOMPARE(s->geometry(), QRect(QPoint(0, 0), m_main->size()));
            QCOMPARE(s->styleSheet(), QStringLiteral("background-color:rgba(10,20,30,40);border:0px;"));
            QVERIFY(s->isVisible());
        }
        // Centred on the anchor, in global coordinates.
        QCOMPARE(frame->pos(), m_main->mapToGlobal(QPoint((1000 - 462) / 2, (700 - 362) / 2)));
        delete frame;
        // The shades go once the frame is deleted; the retry allows for deferred deletion.
        QTRY_VERIFY(shadesOn(m_main).isEmpty());
    }

    void frameShadeClick_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("shadeIndex");
        QTest::addColumn<bool>("closes");
        // Clicking either shade closes the frame in mode 0, leaves it open in mode 1, and in mode
        // 2 nothing is connected at all.
        QTest::newRow("mode 0, window shade") << 0 << 0 << true;
        QTest::newRow("mode 0, anchor shade") << 0 << 1 << true;
        QTest::newRow("mode 1, window shade") << 1 << 0 << false;
        QTest::newRow("mode 1, anchor shade") << 1 << 1 << false;
        QTest::newRow("mode 2 connects nothing") << 2 << 0 << false;
    }
    void frameShadeClick()
    {
        QFETCH(int, mode);
        QFETCH(int, shadeIndex);
        QFETCH(bool, closes);

        QPointer<CommonAddWidget> frame = new CommonAddWidget(nullptr, QStringLiteral("main"), true);
        // The spy is set before the shades are made, so a close from a click cannot be missed.
        QSignalSpy closed(frame.data(), &CommonAddWidget::hasClose);
        frame->setTitleAndShade(QStringLiteral("标题"), nullptr, QColor(0, 0, 0, 30), mode, true);
        frame->show();
        QList<QPushButton *> shades = frame->shadeButtons();
        QCOMPARE(shades.size(), 2);
        // Both shades are watched so the case can tell they went away with the frame.
        QPointer<QPushButton> a = shades.at(0), b = shades.at(1);

        QTest::mouseClick(shades.at(shadeIndex), Qt::LeftButton);
        QTest::qWait(30);
        if (closes) {
            QCOMPARE(closed.count(), 1);
            // A closing click emits hasClose once, and the frame and both shades are deleted.
            QTRY_VERIFY(frame.isNull());
            QTRY_VERIFY(a.isNull() && b.isNull());
            QVERIFY(shadesOn(m_main).isEmpty());
        } else {
            QCOMPARE(closed.count(), 0);
            QVERIFY(frame && frame->isVisible());
            QVERIFY(a && b && a->isVisible() && b->isVisible());
            // An open frame is closed by hand, which must take its shades along.
            frame->closeWidget();
            QTRY_VERIFY(frame.isNull());
            QTRY_VERIFY(shadesOn(m_main).isEmpty());
        }
    }

    void frameAnchorsOnActiveNamedWindow()
    {
        QWidget other;
        other.setGeometry(300, 200, 600, 400);
        other.show();
        // Registering other under the name main makes it the window a frame named main anchors on,
        // in place of the main window.
        DataCenter::cp_active_windows.append({QStringLiteral("main"), &other});

        auto *frame = new CommonAddWidget(nullptr, QStringLiteral("main"), true);
        frame->resize(200, 100);
        frame->setTitleAndShade(QStringLiteral("标题"), nullptr, QColor(0, 0, 0, 30), 1, true);
        QCOMPARE(shadesOn(&other).size(), 2);
        QVERIFY(shadesOn(m_main).isEmpty());
        // Centred on other: (600 - 200) / 2 = 200 and (400 - 100) / 2 = 150.
        QCOMPARE(frame->pos(), other.mapToGlobal(QPoint((600 - 200) / 2, (400 - 100) / 2)));

        // An explicit anchor gets the second shade; the first stays on the named window.
        QWidget anchor;
        anchor.setGeometry(10, 10, 300, 200);
        anchor.show();
        // Calling setTitleAndShade again with an explicit anchor moves the second shade onto the
        // anchor; the first stays on the named window.
        frame->setTitleAndShade(QStringLiteral("标题"), &anchor, QColor(0, 0, 0, 30), 1, false);
        QTRY_COMPARE(shadesOn(&other).size(), 1);
        QCOMPARE(shadesOn(&anchor).size(), 1);
        delete frame;
        QTRY_VERIFY(shadesOn(&other).isEmpty() && shadesOn(&anchor).isEmpty());
    }

    void frameEndingWithItsParentTakesTheShadesAlong()
    {
        auto *page = new QWidget;
        // The frame is a child of page, so deleting page deletes the frame too.
        auto *frame = new CommonAddWidget(page, QStringLiteral("main"), true);
        frame->setTitleAndShade(QStringLiteral("标题"), nullptr, QColor(0, 0, 0, 30), 1, true);
        QCOMPARE(shadesOn(m_main).size(), 2);
        delete page;
        // The shades lie on the main window, not on page, yet must still go when the frame ends
        // with its parent.
        QTRY_VERIFY(shadesOn(m_main).isEmpty());
    }

    void frameResizeContent_data()
    {
        QTest::addColumn<bool>("titleBar");
        QTest::addColumn<QSize>("expected");
        // Content of 450 by 360 gives a frame 12 wider and 52 taller with the title bar, or 12
        // taller without it.
        QTest::newRow("with title bar") << true << QSize(462, 412);
        QTest::newRow("without title bar") << false << QSize(462, 372);
    }
    void frameResizeContent()
    {
        QFETCH(bool, titleBar);
        QFETCH(QSize, expected);
        CommonAddWidget frame(nullptr, QStringLiteral("main"), true);
        // A frame on the stack must not delete itself on closing, or it would be deleted twice.
        frame.setAttribute(Qt::WA_DeleteOnClose, false);
        frame.setTitleBarVisible(titleBar);
        frame.resizeContent(450, 360);
        QCOMPARE(frame.size(), expected);
    }

    void frameContentIsGuardedAndRegisteredWithTheTheme()
    {
        QPointer<CommonAddWidget> frame = new CommonAddWidget(nullptr, QStringLiteral("main"), true);
        auto *first = new QLabel(QStringLiteral("first"));
        auto *second = new QLabel(QStringLiteral("second"));
        // A second content at index 0 is inserted before the first, and contentWidgetPtr follows
        // the latest.
        frame->setContentWidget(0, first);
        frame->setContentWidget(0, second);
        auto *layout = frame->findChild<QWidget *>(QStringLiteral("contentWidget"))->layout();
        QCOMPARE(layout->indexOf(second), 0);
        QCOMPARE(layout->indexOf(first), 1);
        QCOMPARE(frame->contentWidgetPtr(), second);
        // The frame is registered among the theme widgets under its name.
        QVERIFY(DataCenter::themeWidgets(QStringLiteral("main")).contains(frame.data()));

        delete first; // the earlier content's end no longer concerns the frame
        QCOMPARE(frame->contentWidgetPtr(), second);
        delete second;
        // Deleting the current content clears the frame's pointer to it.
        QVERIFY(!frame->contentWidgetPtr());

        frame->closeWidget();
        // closeWidget unregisters the frame at once, while its deletion comes later.
        QVERIFY(!DataCenter::themeWidgets(QStringLiteral("main")).contains(frame.data()));
        QTRY_VERIFY(frame.isNull());
    }

    void frameClosingTakesItsContentAlong()
    {
        QPointer<CommonAddWidget> frame = new CommonAddWidget(nullptr, QStringLiteral("main"), true);
        QPointer<QLabel> content = new QLabel(QStringLiteral("表单"));
        frame->setContentWidget(0, content);
        QSignalSpy closed(frame.data(), &CommonAddWidget::hasClose);
        frame->closeWidget();
        QCOMPARE(closed.count(), 1);
        QTRY_VERIFY(frame.isNull());
        // The content is deleted along with the frame that holds it.
        QVERIFY(content.isNull());
    }

    void frameChangeSizeCentresOnMainWindow_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("expectedPos");
        // main window at (100,80), 1000 x 700
        QTest::newRow("fits") << QSize(400, 300) << QPoint(100 + 300, 80 + 200);
        // Larger than the window both ways puts the frame at (0, 0).
        QTest::newRow("larger than the window") << QSize(1400, 1000) << QPoint(0, 0);
        // Wider than the window only: x falls to 0 while y is still centred.
        QTest::newRow("wider only") << QSize(1200, 300) << QPoint(0, 80 + 200);
    }
    void frameChangeSizeCentresOnMainWindow()
    {
        QFETCH(QSize, size);
        QFETCH(QPoint, expectedPos);
        auto *frame = new CommonAddWidget(nullptr, QStringLiteral("main"), false);
        frame->changeSize(size);
        QCOMPARE(frame->size(), size);
        // changeSize also fixes the maximum size to the new size.
        QCOMPARE(frame->maximumSize(), size);
        // Confirms the main window really sits at (100, 80), since the expected positions depend
        // on it.
        QCOMPARE(m_main->mapToGlobal(QPoint(0, 0)), QPoint(100, 80));
        QCOMPARE(frame->pos(), expectedPos);
        delete frame;
    }

    void frameTypeSelectorEmitsItsEntry()
    {
        auto *frame = new CommonAddWidget(nullptr, QStringLiteral("main"), true);
        auto *combo = frame->findChild<QComboBox *>(QStringLiteral("comboBox_type"));
        // The selector stays hidden until a type list is given.
        QVERIFY(combo->isHidden());
        QSignalSpy clicked(frame, &CommonAddWidget::boxClick);
        frame->dealComboboxClick(0); // nothing behind the selector yet
        QCOMPARE(clicked.count(), 0);

        const QList<QVariantMap> list{{{"name", "员工"}, {"type", 0}}, {{"name", "部门"}, {"type", 1}}};
        frame->setTypeList(list, QStringLiteral("name"));
        // Giving a list shows the selector, with entries labelled by the chosen key.
        QVERIFY(!combo->isHidden());
        QCOMPARE(combo->itemText(1), QStringLiteral("部门"));
        // Only index 1 is valid here; 2 is past the end and -1 is out of range, so exactly one
        // boxClick goes out, carrying the whole entry.
        frame->dealComboboxClick(1);
        frame->dealComboboxClick(2);
        frame->dealComboboxClick(-1);
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.at(0).at(0).toMap(), list.at(1));
        delete frame;
    }

    void frameDragsFromItsEdgesOnly_data()
    {
        QTest::addColumn<int>("pressY");
        QTest::addColumn<bool>("drags");
        // On a 400-pixel-high frame, a press at y 10 on the title bar or at y 390 near the bottom
        // edge starts a drag, while one at y 200 in the middle does not.
        QTest::newRow("title bar") << 10 << true;
        QTest::newRow("bottom edge") << 390 << true;
        QTest::newRow("middle") << 200 << false;
    }
    void frameDragsFromItsEdgesOnly()
    {
        QFETCH(int, pressY);
        QFETCH(bool, drags);
        auto *frame = new CommonAddWidget(nullptr, QStringLiteral("main"), true);
        frame->setGeometry(200, 200, 400, 400);
        frame->show();
        const QPoint start = frame->pos();
        sendMouse(frame, QEvent::MouseButtonPress, QPoint(100, pressY), Qt::LeftButton);
        // A drag shows the move cursor while the button is held.
        QCOMPARE(frame->cursor().shape(), drags ? Qt::SizeAllCursor : Qt::ArrowCursor);
        sendMouse(frame, QEvent::MouseMove, QPoint(130, pressY + 20), Qt::LeftButton);
        // A move of 30 by 20 pixels moves the frame by the same amount only while dragging.
        QCOMPARE(frame->pos(), drags ? start + QPoint(30, 20) : start);
        sendMouse(frame, QEvent::MouseButtonRelease, QPoint(130, pressY + 20), Qt::NoButton);
        // Releasing the button restores the arrow cursor.
        QCOMPARE(frame->cursor().shape(), Qt::ArrowCursor);
        const QPoint after = frame->pos();
        sendMouse(frame, QEvent::MouseMove, QPoint(160, pressY + 40), Qt::LeftButton);
        // After release, further moves leave the frame where it is.
        QCOMPARE(frame->pos(), after);
        delete frame;
    }

    // --- AlertWidget ------------------------------------------------------

    void alertKinds_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("icon");
        // Kind 0 is a warning, 1 an error and 2 a tip, each with its own title and icon style.
        QTest::newRow("warning") << 0 << "警告" << "image: url(:/res/icon_alert_warn.png);";
        QTest::newRow("error") << 1 << "错误" << "image: url(:/res/icon_alert_error.png);";
        QTest::newRow("tip") << 2 << "提示" << "image: url(:/res/icon_alert_club.png);";
    }
    void alertKinds()
    {
        QFETCH(int, kind);
        QFETCH(QString, title);
        QFETCH(QString, icon);
        AlertProbe probe;
        auto *alert = new AlertWidget;
        // Button set 0 is the single got-it button.
        alert->showMessage(QStringLiteral("消息"), kind, 0);
        QVERIFY(probe.waitForAlerts(1));
        const AlertProbe::Alert seen = probe.alerts().first();
        QCOMPARE(seen.title, title);
        QCOMPARE(seen.iconStyle, icon);
        QCOMPARE(seen.text, QStringLiteral("消息"));
    }

    void alertKeepsTitleSetBeforeItsKind()
    {
        AlertProbe probe;
        auto *alert = new AlertWidget;
        // A title set before showMessage survives the kind's default title, while the icon still
        // follows the kind.
        alert->setTitleText(QStringLiteral("删除确认"));
        alert->showMessage(QStringLiteral("出错了"), AlertWidget::Error, 0);
        QVERIFY(probe.waitForAlerts(1));
        QCOMPARE(probe.alerts().first().title, QStringLiteral("删除确认"));
        QCOMPARE(probe.alerts().first().iconStyle, QStringLiteral("image: url(:/res/icon_alert_error.png);"));
    }

    void alertButtonSets_data()
    {
        QTest::addColumn<int>("set");
        QTest::addColumn<QStringList>("buttons");
        // Set 0 has only knowButton, set 1 sure and cancel, set 2 all three.
        QTest::newRow("0: got it") << 0 << QStringList{"knowButton"};
        QTest::newRow("1: confirm and cancel") << 1 << QStringList{"sureBtn", "cancleBtn"};
        QTest::newRow("2: all three") << 2 << QStringList{"knowButton", "sureBtn", "cancleBtn"};
    }
    void alertButtonSets()
    {
        QFETCH(int, set);
        QFETCH(QStringList, buttons);
        // The alert is built again for each button in the set, so every button is pressed once.
        for (const QString &pressed : buttons) {
            QPointer<AlertWidget> alert = new AlertWidget;
            QSignalSpy know(alert.data(), &AlertWidget::knowClick);
            QSignalSpy sure(alert.data(), &AlertWidget::sureClick);
            QSignalSpy cancel(alert.data(), &AlertWidget::cancleClick);
            QSignalSpy closed(alert.data(), &AlertWidget::hasClosed);
            alert->showMessage(QStringLiteral("确定吗？"), AlertWidget::Tip, set);

            // AlertProbe::read inspects an alert directly, without a live probe.
            const AlertProbe::Alert seen = AlertProbe::read(alert);
            QCOMPARE(seen.buttons, buttons);
            // Buttons left out are gone, not merely hidden.
            QCOMPARE(alert->findChildren<QPushButton *>(QRegularExpression("^(knowButton|sureBtn|cancleBtn)$")).size(),
                     buttons.size());
            if (set == 0)
                QCOMPARE(alert->findChild<QPushButton *>("knowButton")->text(), QStringLiteral("我知道了"));

            // Answer from inside the modal loop, as a user would.
            QTimer::singleShot(200, alert.data(), [alert, pressed] {
                // The timer's lambda runs while the alert is modal, then presses the chosen
                // button.
                QVERIFY(alert->isModal() || alert->windowModality() != Qt::NonModal);
                alert->findChild<QPushButton *>(pressed)->click();
            });
            // Pressing any button deletes the alert, which the QPointer turns into null.
            QTRY_VERIFY(alert.isNull());
            QCOMPARE(know.count(), pressed == "knowButton" ? 1 : 0);
            QCOMPARE(sure.count(), pressed == "sureBtn" ? 1 : 0);
            QCOMPARE(cancel.count(), pressed == "cancleBtn" ? 1 : 0);
            QSignalSpy &hit = pressed == "knowButton" ? know : pressed == "sureBtn" ? sure : cancel;
            // Each answer signal carries false as its argument.
            QCOMPARE(hit.at(0).at(0).toBool(), false);
            QCOMPARE(closed.count(), 1);
        }
    }

    void alertCloseButtonClosesWithoutAnswer()
    {
        QPointer<AlertWidget> alert = new AlertWidget;
        QSignalSpy sure(alert.data(), &AlertWidget::sureClick);
        QSignalSpy cancel(alert.data(), &AlertWidget::cancleClick);
        QSignalSpy closed(alert.data(), &AlertWidget::hasClosed);
        alert->showMessage(QStringLiteral("确定吗？"), AlertWidget::Tip, 1);
        // The close button ends the alert without an answer: neither sure nor cancel fires, but
        // hasClosed does, once.
        QTimer::singleShot(200, alert.data(), [alert] { alert->findChild<QPushButton *>("closeBtn")->click(); });
        QTRY_VERIFY(alert.isNull());
        QCOMPARE(sure.count() + cancel.count(), 0);
        QCOMPARE(closed.count(), 1);
    }

    void alertAnsweredBeforeItsModalLoopStaysClosed()
    {
        // warn shows a parentless alert straight away.
        QPointer<AlertWidget> alert = AlertWidget::warn(QStringLiteral("请填写公司的名称！"));
        QVERIFY(alert->isVisible());
        QVERIFY(!alert->parent());
        QSignalSpy know(alert.data(), &AlertWidget::knowClick);
        alert->findChild<QPushButton *>("knowButton")->click(); // within the first 100 ms
        QCOMPARE(know.count(), 1);
        // A click answers and hides the alert at once.
        QVERIFY(!alert->isVisible());
        QTest::qWait(250); // past the moment the modal loop would have started
        // The alert is deleted, and no alert stays open.
        QVERIFY(alert.isNull());
        QVERIFY(AlertProbe::openAlerts().isEmpty());
    }

    void alertStaticsGiveKindAndGotItButton_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<int>("kind");
        // warn, error and tip give kinds 0, 1 and 2, and each shows only the got-it button.
        QTest::newRow("warn") << 0 << 0;
        QTest::newRow("error") << 1 << 1;
        QTest::newRow("tip") << 2 << 2;
    }
    void alertStaticsGiveKindAndGotItButton()
    {
        QFETCH(int, which);
        QFETCH(int, kind);
        AlertProbe probe(AlertProbe::Know);
        QPointer<AlertWidget> alert = which == 0 ? AlertWidget::warn(QStringLiteral("文字"))
                                      : which == 1 ? AlertWidget::error(QStringLiteral("文字"))
                                                   : AlertWidget::tip(QStringLiteral("文字"));
        QVERIFY(probe.waitForAlerts(1));
        QCOMPARE(probe.alerts().first().kind, kind);
        QCOMPARE(probe.alerts().first().buttons, QStringList{"knowButton"});
        QTRY_VERIFY(alert.isNull());
    }

    void alertButtonsTakeTextAndStyle()
    {
        auto *alert = new AlertWidget;
        // An empty style string changes the text but leaves the button's style as it was, while a
        // non-empty one replaces it.
        alert->setSureButton(QStringLiteral("删除"), QString());
        auto *sure = alert->findChild<QPushButton *>("sureBtn");
        const QString style = sure->styleSheet();
        QCOMPARE(sure->text(), QStringLiteral("删除"));
        QCOMPARE(sure->styleSheet(), style);
        alert->setCancelButton(QStringLiteral("再想想"), QStringLiteral("color:red;"));
        QCOMPARE(alert->findChild<QPushButton *>("cancleBtn")->text(), QStringLiteral("再想想"));
        QCOMPARE(alert->findChild<QPushButton *>("cancleBtn")->styleSheet(), QStringLiteral("color:red;"));
        delete alert;
    }

    void alertInputMode_data()
    {
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<bool>("grows");
        QTest::newRow("one line") << "请输入新的名称" << false;
        QTest::newRow("long prompt") << QString("很长的提示文字").repeated(12) << true;
    }
    void alertInputMode()
    {
        QFETCH(QString, prompt);
        QFETCH(bool, grows);
        auto *alert = new AlertWidget;
        // An alert starts at 382 by 182.
        QCOMPARE(alert->size(), QSize(382, 182));
        alert->setInputMode(prompt, QStringLiteral("名称"), QStringLiteral("旧名称"));
        auto *label = alert->findChild<QLabel *>("label");
        // The prompt's height is measured wrapped at 350 pixels; when it exceeds 40 the alert
        // becomes h + 142 high, and at h = 40 both formulas give 182.
        const int h = label->fontMetrics().boundingRect(QRect(0, 0, 350, 0), Qt::TextWordWrap, prompt).height();
        QCOMPARE(h > 40, grows);
        QCOMPARE(alert->size(), grows ? QSize(382, h + 142) : QSize(382, 182));
        QCOMPARE(alert->findChild<QLineEdit *>("lineEdit_content")->placeholderText(), QStringLiteral("名称"));
        QCOMPARE(alert->inputText(), QStringLiteral("旧名称"));

        QString typed;
        // The typed text is read when sure is clicked, before the alert goes away.
        connect(alert, &AlertWidget::sureClick, this, [alert, &typed] { typed = alert->inputText(); });
        AlertProbe probe(AlertProbe::Sure);
        // The probe types into the input before pressing sure.
        probe.setInputText(QStringLiteral("新名称"));
        // The message is empty because setInputMode already set the prompt.
        alert->showMessage(QString(), AlertWidget::Tip, 1);
        QVERIFY(probe.waitForAlerts(1));
        QVERIFY(probe.alerts().first().inputMode);
        QCOMPARE(typed, QStringLiteral("新名称"));
    }

    // --- AlertFlashWidget -------------------------------------------------

    void noticeSizing_data()
    {
        QTest::addColumn<int>("textWidth");
        QTest::addColumn<QSize>("expected"); // width 0: text width + 34
        // Short text is widened to the 200-pixel minimum on one 50-pixel line.
        QTest::newRow("short text is at least 200 wide") << 60 << QSize(200, 50);
        // Medium text gives a width of the measured text plus 34.
        QTest::newRow("medium text") << 300 << QSize(0, 50);
        QTest::newRow("1000 px wraps to three lines") << 1000 << QSize(450, 107);
        QTest::newRow("500 px wraps to two lines") << 500 << QSize(450, 77);
    }
    void noticeSizing()
    {
        QFETCH(int, textWidth);
        QFETCH(QSize, expected);
        // Measure in the success style's font, which is the one shown.
        auto *probeNotice = new AlertFlashWidget(QStringLiteral("x"), 1000);
        probeNotice->setLabelStyle(AlertFlashWidget::successStyle());
        const QString text = textOfWidth(probeNotice->label(), textWidth);
        const int measured = probeNotice->label()->fontMetrics().horizontalAdvance(text);
        // textOfWidth may fall short of the goal, so up to 12 pixels either way is accepted.
        QVERIFY2(qAbs(measured - textWidth) <= 12, qPrintable(QString::number(measured)));
        delete probeNotice;

        QPointer<AlertFlashWidget> notice = AlertFlashWidget::success(text, 5000, nullptr);
        if (expected.width() == 0)
            expected.setWidth(measured + 34);
        QCOMPARE(notice->size(), expected);
        // The label wraps only when the notice is taller than one line.
        QCOMPARE(notice->label()->wordWrap(), expected.height() > 50);
        delete notice;
    }

    void noticeWithoutTimeHasCloseButtonAndStays()
    {
        // A time of 0 gives a notice with a 20 by 20 close button in its top-right corner, and the
        // notice stays until that button is clicked.
        QPointer<AlertFlashWidget> notice = AlertFlashWidget::caution(QStringLiteral("请注意"), 0, nullptr);
        QPushButton *close = notice->closeButton();
        QVERIFY(close);
        QCOMPARE(close->size(), QSize(20, 20));
        QCOMPARE(close->geometry().topRight(), QPoint(notice->width() - 1, 0));
        QCOMPARE(close->cursor().shape(), Qt::PointingHandCursor);
        // Waiting 400 ms shows the notice does not close by itself.
        QTest::qWait(400);
        QVERIFY(notice && notice->isVisible());
        QTest::mouseClick(close, Qt::LeftButton);
        QTRY_VERIFY(notice.isNull());
    }

    void noticeWithTimeClosesItself()
    {
        // With a time set the notice has no close button, uses the success style and closes itself
        // after 150 ms.
        QPointer<AlertFlashWidget> notice = AlertFlashWidget::success(QStringLiteral("提交成功！"), 150, nullptr);
        QVERIFY(!notice->closeButton());
        QCOMPARE(notice->label()->styleSheet(), AlertFlashWidget::successStyle());
        QVERIFY(notice->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(notice.isNull(), 2000);
    }

    void noticePlacement()
    {
        QPointer<AlertFlashWidget> free = AlertFlashWidget::success(QStringLiteral("添加新员工成功！"), 5000, nullptr);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // Without an anchor the notice sits 30 pixels from the top and is centred horizontally on
        // the primary screen.
        QCOMPARE(free->y(), 30);
        QCOMPARE(free->x(), screen.x() + (screen.width() - free->width()) / 2);

        QWidget anchor(m_main);
        anchor.setGeometry(50, 60, 600, 300);
        anchor.show();
        QPointer<AlertFlashWidget> anchored = AlertFlashWidget::success(QStringLiteral("添加新员工成功！"), 5000, &anchor);
        const QPoint top = anchor.mapToGlobal(QPoint(0, 0));
        // With an anchor it sits on the anchor's top edge, centred across its 600-pixel width.
        QCOMPARE(anchored->y(), top.y());
        QCOMPARE(anchored->x(), top.x() + (600 - anchored->width()) / 2);
        delete free;
        delete anchored;
    }
};

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
