// The small input widgets: search box, eliding label, combo boxes, wheel
// edit, date chooser and date-section chooser.
#include "AlertProbe.h"
#include "CommonAddWidget.h"
#include "CustomComboBox.h"
#include "CustomComboBoxLineEdit.h"
#include "CustomDateChooseWidghet.h"
#include "CustomLineEdit.h"
#include "DataCenter.h"
#include "HomePageDateChooseWidget.h"
#include "OmitLabel.h"
#include "WhleeLineEdit.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolTip>
#include <QtTest>

using DateSection = HomePageDateChooseWidget::DateSection;

class TestInputs : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls cleanup after every test function, and after each data row, so whatever
    // AlertProbe::closeAll clears is cleared before the next test starts.
    void cleanup() { AlertProbe::closeAll(); }

    void searchBoxReportsAfterPause();
    void searchBoxWaitsForComposition();
    void omitLabelElidesAndShowsFullText();
    void comboBoxesRecordAndToggle();
    void wheelEditReportsDelta();

    void monthDays_data();
    void monthDays();
    void formatHidesUnusedFields();
    void stepsWrap_data();
    void stepsWrap();
    void confirmAndReset();

    void quickSections_data();
    void quickSections();
    void customSectionChecksOrder();
    void customDateComesFromDialog();
};

// Sends one key click per character through toLatin1, so it suits Latin-1 text such as the "abc"
// used here; non-Latin text reaches the edit through input-method events in
// searchBoxWaitsForComposition instead.
static void typeText(QLineEdit &edit, const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(&edit, c.toLatin1());
}

// Expects valueChange to fire once, about one second after the last keystroke, carrying the whole
// text, and never on a repeating beat.
void TestInputs::searchBoxReportsAfterPause()
{
    CustomLineEdit edit;
    edit.show();
    QSignalSpy spy(&edit, &CustomLineEdit::valueChange);
    QElapsedTimer clock;
    typeText(edit, QStringLiteral("abc"));
    // The clock starts after typing ends, so the 950 ms floor is measured from the last key; it
    // sits below one second to allow for timer coarseness.
    clock.start();
    QVERIFY(spy.wait(2000));
    QVERIFY2(clock.elapsed() >= 950, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.last().at(0).toString(), QStringLiteral("abc"));

    // One more key restarts the pause: 500 ms later the count is still 1, and the next signal
    // carries "abcd".
    typeText(edit, QStringLiteral("d"));
    QTest::qWait(500);
    QCOMPARE(spy.count(), 1); // not before the pause is over
    QVERIFY(spy.wait(1500));
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.last().at(0).toString(), QStringLiteral("abcd"));
    // With no further typing, 1300 ms is longer than a second, so a timer that kept repeating
    // would have raised the count above 2.
    QTest::qWait(1300);
    QCOMPARE(spy.count(), 2); // once per pause, not every second
}

void TestInputs::searchBoxWaitsForComposition()
{
    CustomLineEdit edit;
    edit.show();
    // The edit is made the active window and focused before input-method events arrive;
    // QTRY_VERIFY polls because activation and focus can land only after the event loop runs.
    QApplication::setActiveWindow(&edit);
    edit.setFocus();
    QTRY_VERIFY(edit.hasFocus());
    QSignalSpy values(&edit, &CustomLineEdit::valueChange);
    QSignalSpy composing(&edit, &CustomLineEdit::comTxtEdit);

    // A preedit event with no attributes carries uncommitted text; comTxtEdit must report it and
    // compositionText must hold it.
    QInputMethodEvent preedit(QStringLiteral("beijing"), {});
    QApplication::sendEvent(&edit, &preedit);
    QCOMPARE(composing.last().at(0).toString(), QStringLiteral("beijing"));
    QCOMPARE(edit.compositionText(), QStringLiteral("beijing"));
    // 2300 ms is more than twice the pause, so if preedit text counted as a value, valueChange
    // would already have fired.
    QTest::qWait(2300);
    QCOMPARE(values.count(), 0);

    // An event with only a commit string ends the composition: compositionText empties and the
    // committed text is reported after the usual pause.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("北京"));
    QApplication::sendEvent(&edit, &commit);
    QCOMPARE(edit.compositionText(), QString());
    QVERIFY(values.wait(2000));
    QCOMPARE(values.count(), 1);
    QCOMPARE(values.last().at(0).toString(), QStringLiteral("北京"));
}

void TestInputs::omitLabelElidesAndShowsFullText()
{
    const QString full = QStringLiteral("上海市浦东新区世纪大道一百号环球金融中心七十层销售部");
    QWidget window;
    // At 120 px the long text cannot fit, so the label shows an elided copy ending in U+2026 while
    // fullText keeps the original and text() returns the shown copy.
    auto *label = new OmitLabel(&window);
    label->setGeometry(0, 0, 120, 24);
    label->setText(full);
    window.resize(300, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(label->fullText(), full);
    QVERIFY(label->shownText() != full);
    QVERIFY(label->shownText().endsWith(QChar(0x2026)));
    QCOMPARE(label->text(), label->shownText());
    // An Ignored horizontal policy lets a layout shrink the label below its text width; eliding
    // then takes care of the overflow.
    QCOMPARE(label->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);

    // Entering the label should show the full text as a tooltip wrapped in <p>, which makes
    // QToolTip treat it as rich text.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(label, &enter);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QStringLiteral("<p>%1</p>").arg(full));
    // The tooltip is hidden and awaited here so the check on the empty label later starts with no
    // tooltip showing.
    QToolTip::hideText();
    QTRY_VERIFY(!QToolTip::isVisible());

    // Growing shows more of the stored text; a reserved width takes room off.
    label->resize(1000, 24);
    QCOMPARE(label->shownText(), full);
    // A reserved width of 900 leaves 100 of the 1000 px for text, so the label elides again
    // without being resized.
    label->setReservedWidth(900);
    QVERIFY(label->shownText() != full);

    QSignalSpy click(label, &OmitLabel::click);
    // A press and release together count as one click signal.
    QTest::mouseClick(label, Qt::LeftButton);
    QCOMPARE(click.count(), 1);

    // A label with no text must not show a tooltip on enter; the 50 ms wait gives one time to
    // appear if it were shown.
    auto *empty = new OmitLabel(&window);
    empty->setGeometry(0, 40, 120, 24);
    empty->show();
    QApplication::sendEvent(empty, &enter);
    QTest::qWait(50);
    QVERIFY(!QToolTip::isVisible());
}

void TestInputs::comboBoxesRecordAndToggle()
{
    CustomComboBox box;
    box.addItems({QStringLiteral("全公司"), QStringLiteral("仅所在部门"), QStringLiteral("仅自己")});
    QCOMPARE(box.focusPolicy(), Qt::StrongFocus);
    QCOMPARE(box.cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(!box.hasChosen());
    box.setCurrentIndex(2);
    // setCurrentIndex does not emit activated in Qt, so the test emits it by hand to stand in for
    // a user choice; only then does hasChosen turn true with index 2 and its text.
    emit box.activated(2);
    QVERIFY(box.hasChosen());
    QCOMPARE(box.chosenIndex(), 2);
    QCOMPARE(box.chosenText(), QStringLiteral("仅自己"));

    // The second constructor argument shows up as the 14px font size in the style sheet.
    CustomComboBoxLineEdit edit(nullptr, 14);
    QVERIFY(edit.isReadOnly());
    QCOMPARE(edit.styleSheet(), QStringLiteral("border: 0px; font: 14px \"微软雅黑\"; color: rgb(40,40,40);"));
    QSignalSpy tap(&edit, &CustomComboBoxLineEdit::tapClick);
    // tapClick toggles its flag on each click, starting at true: two clicks give true, then false.
    QTest::mouseClick(&edit, Qt::LeftButton);
    QTest::mouseClick(&edit, Qt::LeftButton);
    QCOMPARE(tap.count(), 2);
    QCOMPARE(tap.at(0).at(0).toBool(), true);
    QCOMPARE(tap.at(1).at(0).toBool(), false);
}

void TestInputs::wheelEditReportsDelta()
{
    WhleeLineEdit edit;
    QSignalSpy spy(&edit, &WhleeLineEdit::wheelScroll);
    // Empty pixel delta and an angle delta of (0, 120), one standard notch upward; wheelScroll is
    // expected to pass the vertical 120 on unchanged.
    QWheelEvent up(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(&edit, &up);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first().at(0).toInt(), 120);
}

void TestInputs::monthDays_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("days");
    // Gregorian rules: 2000 is divisible by 400 and leap, 1900 is a century and not. Months
    // outside 1 to 12 are expected to give 30, the same as April.
    QTest::newRow("2000-2 (divisible by 400)") << 2000 << 2 << 29;
    QTest::newRow("1900-2 (century)") << 1900 << 2 << 28;
    QTest::newRow("2024-2 (leap)") << 2024 << 2 << 29;
    QTest::newRow("2023-2") << 2023 << 2 << 28;
    QTest::newRow("2023-13 (no such month)") << 2023 << 13 << 30;
    QTest::newRow("2023-0") << 2023 << 0 << 30;
    QTest::newRow("2023-4") << 2023 << 4 << 30;
    QTest::newRow("2023-12") << 2023 << 12 << 31;
}

void TestInputs::monthDays()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, days);
    CustomDateChooseWidghet chooser;
    int result = -1;
    // invokeMethod reaches getMonthDays by name, so it must be a slot or Q_INVOKABLE; a wrong name
    // or argument types make invokeMethod return false, which QVERIFY reports.
    QVERIFY(QMetaObject::invokeMethod(&chooser, "getMonthDays", Q_RETURN_ARG(int, result), Q_ARG(int, year),
                                      Q_ARG(int, month)));
    QCOMPARE(result, days);
}

void TestInputs::formatHidesUnusedFields()
{
    CustomDateChooseWidghet chooser;
    chooser.setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // Looks up section containers by object name, so these checks follow the form's object names,
    // not the widget classes.
    auto box = [&](const char *name) { return chooser.findChild<QWidget *>(QLatin1String(name)); };
    QVERIFY(!box("box_year")->isHidden());
    QVERIFY(!box("box_month")->isHidden());
    QVERIFY(!box("box_day")->isHidden());
    QVERIFY(box("box_hour")->isHidden());
    QVERIFY(box("box_minute")->isHidden());
    // Only hour and minute appear in "HH:mm", so the year box is hidden while hour and minute
    // boxes show.
    chooser.setDisplayFormat(QStringLiteral("HH:mm"));
    QVERIFY(box("box_year")->isHidden());
    QVERIFY(!box("box_hour")->isHidden());
    QVERIFY(!box("box_minute")->isHidden());
    // The unit labels read as the form shows them.
    QCOMPARE(chooser.findChild<QLabel *>(QStringLiteral("label_minute"))->text(), QStringLiteral("分"));
}

void TestInputs::stepsWrap_data()
{
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QString>("button"); // object name of the arrow pressed
    QTest::addColumn<QDateTime>("expected");
    // Each row presses one arrow once and expects the carry to ripple into higher fields, e.g.
    // hour 23 on 31 March 2024 plus one becomes 0:10 on 1 April.
    auto dt = [](int y, int mo, int d, int h, int mi) { return QDateTime(QDate(y, mo, d), QTime(h, mi)); };
    QTest::newRow("hour up from 23") << dt(2024, 3, 31, 23, 10) << "lineEdit_hour_add" << dt(2024, 4, 1, 0, 10);
    QTest::newRow("minute up from 59") << dt(2024, 3, 5, 9, 59) << "lineEdit_minute_add" << dt(2024, 3, 5, 10, 0);
    QTest::newRow("minute down at midnight new year")
        << dt(2024, 1, 1, 0, 0) << "lineEdit_minute_reduce" << dt(2023, 12, 31, 23, 59);
    // 2024 is leap, so stepping back from 1 March lands on 29 February; the 2023 row lands on the
    // 28th.
    QTest::newRow("day down from 1 March, leap") << dt(2024, 3, 1, 8, 0) << "lineEdit_day_reduce"
                                                 << dt(2024, 2, 29, 8, 0);
    QTest::newRow("day down from 1 March") << dt(2023, 3, 1, 8, 0) << "lineEdit_day_reduce" << dt(2023, 2, 28, 8, 0);
    QTest::newRow("day up from 30 April") << dt(2023, 4, 30, 8, 0) << "lineEdit_day_add" << dt(2023, 5, 1, 8, 0);
    QTest::newRow("month up from December") << dt(2023, 12, 5, 8, 0) << "lineEdit_month_add" << dt(2024, 1, 5, 8, 0);
    QTest::newRow("month down from January") << dt(2024, 1, 5, 8, 0) << "lineEdit_month_reduce"
                                             << dt(2023, 12, 5, 8, 0);
    // 31 January one month on stays a real date.
    QTest::newRow("month up from 31 January") << dt(2023, 1, 31, 8, 0) << "lineEdit_month_add"
                                              << dt(2023, 2, 28, 8, 0);
}

void TestInputs::stepsWrap()
{
    QFETCH(QDateTime, start);
    QFETCH(QString, button);
    QFETCH(QDateTime, expected);
    CustomDateChooseWidghet chooser;
    // The format names all five fields, and the same format shapes the string that resultDate
    // carries on submit.
    chooser.setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
    chooser.setDateTime(start);
    auto *arrow = chooser.findChild<QPushButton *>(button);
    QVERIFY(arrow);
    arrow->click();
    QCOMPARE(QDateTime(QDate(chooser.year(), chooser.month(), chooser.day()), QTime(chooser.hour(), chooser.minute())),
             expected);
    // The spy starts after the arrow click, so its first entry is the submit emission, not
    // anything the arrow may emit.
    QSignalSpy result(&chooser, &CustomDateChooseWidghet::resultDate);
    chooser.findChild<QPushButton *>(QStringLiteral("pushButton_submit"))->click();
    QCOMPARE(result.first().at(0).toString(), expected.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
}

void TestInputs::confirmAndReset()
{
    CustomDateChooseWidghet chooser;
    // "M" and "d" without padding give "2022-7-9" rather than zero-padded fields.
    chooser.setDisplayFormat(QStringLiteral("yyyy-M-d"));
    chooser.setDateTime(QDateTime(QDate(2022, 7, 9), QTime(14, 30)));
    QSignalSpy result(&chooser, &CustomDateChooseWidghet::resultDate);
    auto *submit = chooser.findChild<QPushButton *>(QStringLiteral("pushButton_submit"));
    auto *reset = chooser.findChild<QPushButton *>(QStringLiteral("pushButton_reset"));
    QCOMPARE(submit->text(), QStringLiteral("确定"));
    QCOMPARE(reset->text(), QStringLiteral("重置"));
    submit->click();
    QCOMPARE(result.last().at(0).toString(), QStringLiteral("2022-7-9"));
    reset->click();
    QCOMPARE(result.count(), 2);
    // Reset emits a second resultDate with an empty string instead of returning to the date set
    // before.
    QCOMPARE(result.last().at(0).toString(), QString()); // no date, not the preset

    // Typed values go through the same wrap rules; only digits are accepted.
    auto *hour = chooser.findChild<QLineEdit *>(QStringLiteral("lineEdit_hour"));
    hour->clear();
    // The letter is refused and only the digits are kept.
    QTest::keyClicks(hour, QStringLiteral("2x4"));
    QCOMPARE(hour->text(), QStringLiteral("24"));
    // editingFinished is emitted directly to apply the typed value: hour 24 wraps to 0 and carries
    // a day, so 9 July becomes 10 July.
    emit hour->editingFinished();
    QCOMPARE(chooser.hour(), 0);
    QCOMPARE(chooser.day(), 10);
}

void TestInputs::quickSections_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    // With today Wednesday 13 March 2024, weeks start Monday: the current week runs from 11 March
    // and the previous one is 4 to 10 March; the seven-day row counts today, 7 to 13 March, and
    // the month-back row starts 13 February.
    const QDate wed(2024, 3, 13); // a Wednesday in a leap year
    QTest::newRow("今天") << wed << "今天" << "2024-3-13" << "2024-3-13";
    QTest::newRow("昨天") << wed << "昨天" << "2024-3-12" << "2024-3-12";
    QTest::newRow("本周") << wed << "本周" << "2024-3-11" << "2024-3-13";
    QTest::newRow("上周") << wed << "上周" << "2024-3-4" << "2024-3-10";
    QTest::newRow("本月") << wed << "本月" << "2024-3-1" << "2024-3-13";
    QTest::newRow("上月") << wed << "上月" << "2024-2-1" << "2024-2-29";
    QTest::newRow("最近七天") << wed << "最近七天" << "2024-3-7" << "2024-3-13";
    QTest::newRow("最近一个月") << wed << "最近一个月" << "2024-2-13" << "2024-3-13";
    // Sunday 17 March still falls in the week that began Monday 11 March, so weeks do not start on
    // Sunday.
    const QDate sunday(2024, 3, 17);
    QTest::newRow("本周 on Sunday") << sunday << "本周" << "2024-3-11" << "2024-3-17";
    QTest::newRow("上周 on Sunday") << sunday << "上周" << "2024-3-4" << "2024-3-10";
    const QDate monday(2024, 3, 11);
    QTest::newRow("本周 on Monday") << monday << "本周" << "2024-3-11" << "2024-3-11";
    // In January the previous month is December of the prior year, and 1 January steps back across
    // the year too.
    const QDate january(2024, 1, 5);
    QTest::newRow("上月 in January") << january << "上月" << "2023-12-1" << "2023-12-31";
    QTest::newRow("昨天 on 1 January") << QDate(2024, 1, 1) << "昨天" << "2023-12-31" << "2023-12-31";
}

void TestInputs::quickSections()
{
    QFETCH(QDate, today);
    QFETCH(QString, label);
    QFETCH(QString, start);
    QFETCH(QString, end);
    HomePageDateChooseWidget chooser;
    chooser.setDateFormat(QStringLiteral("yyyy-M-d"));
    // A fixed today makes the expected ranges independent of the clock.
    chooser.setToday(today);
    QSignalSpy spy(&chooser, &HomePageDateChooseWidget::chooseData);
    QPushButton *button = nullptr;
    // Buttons are matched by their visible text, so the label doubles as the lookup key; with
    // duplicates the last match wins.
    for (QPushButton *b : chooser.findChildren<QPushButton *>()) {
        if (b->text() == label)
            button = b;
    }
    QVERIFY(button);
    button->click();
    QCOMPARE(spy.count(), 1);
    // QSignalSpy can only store the DateSection argument if the type is registered with Qt's
    // meta-type system.
    const auto section = spy.first().at(0).value<DateSection>();
    QCOMPARE(section.startDate, start);
    QCOMPARE(section.endDate, end);
    QCOMPARE(section.format, QStringLiteral("yyyy-M-d"));
    QCOMPARE(section.label, label);
}

void TestInputs::customSectionChecksOrder()
{
    // The probe collects the alerts raised while it exists, read back through alerts() and
    // waitForAlerts.
    AlertProbe probe(AlertProbe::Know);
    HomePageDateChooseWidget chooser;
    chooser.setDateFormat(QStringLiteral("yyyy-M-d"));
    QSignalSpy spy(&chooser, &HomePageDateChooseWidget::chooseData);
    QSignalSpy closed(&chooser, &HomePageDateChooseWidget::closeWidget);
    auto *sure = chooser.findChild<QPushButton *>(QStringLiteral("pushButton_sure"));

    // With the end date empty, confirming emits nothing.
    chooser.setCustomDates(QStringLiteral("2024-3-10"), QString());
    sure->click();
    QCOMPARE(spy.count(), 0); // both dates are needed

    chooser.setCustomDates(QStringLiteral("2024-3-10"), QStringLiteral("2024-3-9"));
    sure->click();
    // A reversed range raises one alert of kind 0 with the ordering message and still emits
    // nothing.
    QVERIFY(probe.waitForAlerts(1));
    QCOMPARE(probe.alerts().first().text, QStringLiteral("结束日期不能小于开始日期！"));
    QCOMPARE(probe.alerts().first().kind, 0);
    QCOMPARE(spy.count(), 0);

    // "2024-3-9" before "2024-3-10" must compare as dates, not as text.
    chooser.setCustomDates(QStringLiteral("2024-3-9"), QStringLiteral("2024-3-10"));
    sure->click();
    QCOMPARE(spy.count(), 1);
    const auto section = spy.first().at(0).value<DateSection>();
    QCOMPARE(section.startDate, QStringLiteral("2024-3-9"));
    QCOMPARE(section.endDate, QStringLiteral("2024-3-10"));
    // A custom range carries an empty label, unlike the quick sections.
    QCOMPARE(section.label, QString());

    // Clear empties both custom dates; cancel only emits closeWidget.
    chooser.findChild<QPushButton *>(QStringLiteral("pushButton_clear"))->click();
    QCOMPARE(chooser.customStart(), QString());
    QCOMPARE(chooser.customEnd(), QString());
    chooser.findChild<QPushButton *>(QStringLiteral("pushButton_cancel"))->click();
    QCOMPARE(closed.count(), 1);
}

void TestInputs::customDateComesFromDialog()
{
    QWidget main;
    main.resize(1000, 700);
    // The chooser's dialog relies on DataCenter::MainWindowWidget, so it is pointed at a live
    // window here and reset at the end, leaving no pointer to this stack widget for later tests.
    DataCenter::MainWindowWidget = &main;
    main.show();
    HomePageDateChooseWidget chooser(&main);
    chooser.setToday(QDate(2024, 3, 13));
    chooser.show();
    auto *start = chooser.findChild<QPushButton *>(QStringLiteral("pushButton_start"));
    // The start button opens a 462 by 262 CommonAddWidget holding a date chooser preset to today.
    start->click();
    CommonAddWidget *dialog = chooser.findChild<CommonAddWidget *>();
    QVERIFY(dialog);
    QCOMPARE(dialog->size(), QSize(462, 262));
    auto *dates = dialog->findChild<CustomDateChooseWidghet *>();
    QVERIFY(dates);
    QCOMPARE(dates->year(), 2024);
    QCOMPARE(dates->day(), 13);
    // One day back and submit writes "2024-3-12" into customStart and onto the start button.
    dates->findChild<QPushButton *>(QStringLiteral("lineEdit_day_reduce"))->click();
    dates->findChild<QPushButton *>(QStringLiteral("pushButton_submit"))->click();
    QCOMPARE(chooser.customStart(), QStringLiteral("2024-3-12"));
    QCOMPARE(start->text(), QStringLiteral("2024-3-12"));
    // QTRY_VERIFY polls because the dialog may be removed only once the event loop runs, as with
    // deleteLater.
    QTRY_VERIFY(!chooser.findChild<CommonAddWidget *>());
    DataCenter::MainWindowWidget = nullptr;
}

// QTEST_MAIN supplies main() with the application object the widgets need; the moc include after
// it builds the meta-object code for TestInputs, which is declared in this .cpp.
QTEST_MAIN(TestInputs)
#include "tst_inputs.moc"
