/*
 * Drives the permission pages through Qt Test. One group covers the range chooser's mapping
 * between stored code, shown text and returned code, its department label and dialog, and the
 * backChoose signal that comboboxCilck fires on confirm. Another covers pages refilled by setData
 * for the next job and what they report through valueChange. initTestCase starts one shared
 * FakeServer for the whole run. init then clears its recorded requests and opens a session with
 * four jobs, and cleanup closes alerts and visible CommonAddWidget frames before removing that
 * session.
 */
#include "AlertProbe.h"
#include "CommonAddWidget.h"
#include "FakeServer.h"
#include "NetRequestObjecet.h"
#include "OmitLabel.h"
#include "PermTestUtil.h"
#include "PermissionBaseWidget.h"
#include "PermissionMapWidget.h"
#include "PermissionRangeChooseWidget.h"
#include "PersonOrDepartmentChooseBase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSignalSpy>
#include <QtTest>

namespace {
void closeFrames()
{
    // Walks every top-level widget so a frame left open by one test is closed before the next test
    // starts.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        // Frames that are not visible are skipped; only visible CommonAddWidget instances get
        // closeWidget.
        if (auto *f = qobject_cast<CommonAddWidget *>(w); f && f->isVisible())
            f->closeWidget();
    }
}

// Three departments. The first has with_down true and is listed with a suffix, the second has it
// false, and the third is flagged hideData, which chosenDepartmentsListed expects to stay in the
// set but be left off the label.
const QString kTwoDepts = QStringLiteral(R"([{"dept_id":101,"dept_name":"成都事业部","with_down":true},)"
                                         R"({"dept_id":102,"dept_name":"高新大区","with_down":false},)"
                                         R"({"dept_id":103,"dept_name":"隐藏部门","hideData":true}])");

// Returns the first map whose "id" converts to the given id. When nothing matches it returns an
// empty map, so a missing item fails the later comparisons instead of crashing.
QVariantMap itemOf(const QList<QVariantMap> &items, int id)
{
    for (const QVariantMap &m : items) {
        if (m.value("id").toInt() == id)
            return m;
    }
    return {};
}
} // namespace

class TestPages : public QObject
{
    Q_OBJECT
private:
    // One server for the whole run, started once in initTestCase.
    FakeServer m_server;
    // Per-test session: begun in init and removed in cleanup.
    PermSession m_session;

private slots:
    void initTestCase()
    {
        QVERIFY(m_server.start());
        // Points every base address at the local server, so no test sends requests elsewhere.
        m_server.useForAllBases();
    }

    void init()
    {
        m_server.clearRequests();
        // Job order here fixes the order of jobBoxes(): index 1 is the second name and index 3 is
        // the one containing "&". Qt treats a single & in a checkbox text as a mnemonic marker, so
        // it must appear as "&&".
        m_session.begin(QJsonArray{job(1, QStringLiteral("总经理")), job(2, QStringLiteral("店长")),
                                   job(3, QStringLiteral("置业顾问")), job(4, QStringLiteral("A&B"))});
    }

    void cleanup()
    {
        AlertProbe::closeAll();
        closeFrames();
        // Spins the event loop briefly so close events and deferred deletions from the closed
        // frames run before the session goes away.
        QTest::qWait(20);
        m_session.remove();
    }

    // Stored code -> shown text -> code sent back when the user confirms
    // that text. Codes 1 and 3 come back as 6 and 4: stored sets and the
    // other applications read them that way.
    void rangeCodeRoundTrip_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("itemId");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("back");
        QTest::newRow("0 whole company") << 0 << 1 << QStringLiteral("全公司") << 0;
        QTest::newRow("0 default range of item 132") << 0 << 132 << QStringLiteral("默认范围") << 0;
        // Worked case: stored 1 shows the own-department text, and codeForText maps that text to
        // 6, so confirming without a change sends 6 back in place of 1.
        QTest::newRow("1 shown as own department") << 1 << 1 << QStringLiteral("仅所在部门") << 6;
        // Code 2 is paired with item 170, which later tests also give range 2.
        QTest::newRow("2 oneself") << 2 << 170 << QStringLiteral("仅自己") << 2;
        QTest::newRow("3 shown as department and below") << 3 << 1 << QStringLiteral("所在部门及下级部门") << 4;
        QTest::newRow("4 department and below") << 4 << 1 << QStringLiteral("所在部门及下级部门") << 4;
        QTest::newRow("5 chosen departments") << 5 << 1 << QStringLiteral("指定部门") << 5;
        QTest::newRow("6 own department") << 6 << 3 << QStringLiteral("仅所在部门") << 6;
        // Codes outside the known set fall back to the whole-company text, which maps back to 0.
        QTest::newRow("7 unknown") << 7 << 1 << QStringLiteral("全公司") << 0;
        QTest::newRow("-1 unknown") << -1 << 1 << QStringLiteral("全公司") << 0;
    }

    void rangeCodeRoundTrip()
    {
        QFETCH(int, code);
        QFETCH(int, itemId);
        QFETCH(QString, text);
        QFETCH(int, back);
        // These two checks are static and need no widget.
        QCOMPARE(PermissionRangeChooseWidget::textForCode(code, itemId), text);
        QCOMPARE(PermissionRangeChooseWidget::codeForText(text), back);
        // Item 132 stops after the static checks; no widget is built for it.
        if (itemId == 132)
            return; // that item's page belongs to another module
        PermissionRangeChooseWidget w;
        QSignalSpy spy(&w, &PermissionRangeChooseWidget::backChoose);
        // setData only displays the stored range; the spy check below shows it emits nothing.
        w.setData(code, QStringLiteral("[]"), itemId);
        QCOMPARE(w.currentText(), text);
        QCOMPARE(spy.count(), 0);
        if (code == 5)
            return; // confirming opens the department dialog (below)
        // Confirming emits backChoose exactly once, with the code mapped from the shown text and
        // the departments string passed through unchanged.
        w.comboboxCilck();
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.first().at(0).toInt(), back);
        QCOMPARE(spy.first().at(1).toString(), QStringLiteral("[]"));
    }

    void comboOnlyTextsHaveTheirCodes()
    {
        // These texts exist only in other items' combos and map straight to 1 and 3. That differs
        // from the texts shown for codes 1 and 3, which map to 6 and 4.
        QCOMPARE(PermissionRangeChooseWidget::codeForText(QStringLiteral("仅所在门店")), 1);
        QCOMPARE(PermissionRangeChooseWidget::codeForText(QStringLiteral("所在管理区域")), 3);
        QCOMPARE(PermissionRangeChooseWidget::codeForText(QStringLiteral("默认范围")), 0);
        // Any unrecognised text maps to 0.
        QCOMPARE(PermissionRangeChooseWidget::codeForText(QStringLiteral("随便什么")), 0);
    }

    void fourChoicesKeepTextForOneself()
    {
        PermissionRangeChooseWidget w;
        // Four-choice mode drops the "oneself" option from the combo.
        w.setFourChoices();
        auto *combo = w.findChild<QComboBox *>(QStringLiteral("comboBox_range"));
        QCOMPARE(combo->count(), 4);
        QCOMPARE(combo->findText(QStringLiteral("仅自己")), -1);
        w.setData(6, QStringLiteral("[]"), 1);
        // Code 2 has no entry in this mode, so the text set by the previous call for code 6 stays
        // shown.
        w.setData(2, QStringLiteral("[]"), 1);
        QCOMPARE(w.currentText(), QStringLiteral("仅所在部门"));
    }

    void chosenDepartmentsListed()
    {
        PermissionRangeChooseWidget w;
        w.setData(5, kTwoDepts, 1);
        // Widgets are found by object name, so renaming them in the form breaks these tests.
        auto *label = w.findChild<OmitLabel *>(QStringLiteral("label_bumens"));
        QVERIFY(!label->isHidden());
        // Entries with with_down get the suffix, entries are joined with ";", and the hideData
        // entry is omitted.
        QCOMPARE(label->fullText(), QStringLiteral("成都事业部(含以下);高新大区"));
        // The hidden entry is not listed but stays in the set.
        QCOMPARE(w.chosenDepartments().size(), 3);
    }

    // The next job's range must not inherit the departments shown before,
    // neither on the label nor as the chooser's starting choice.
    void nextSetClearsDepartments()
    {
        PermissionRangeChooseWidget w;
        w.setData(5, kTwoDepts, 1);
        // The same JSON is passed again, yet a code other than 5 must still hide the label and
        // drop the departments.
        w.setData(0, kTwoDepts, 1);
        auto *label = w.findChild<OmitLabel *>(QStringLiteral("label_bumens"));
        QVERIFY(label->isHidden());
        QCOMPARE(label->fullText(), QString());
        QVERIFY(w.chosenDepartments().isEmpty());

        w.findChild<QComboBox *>(QStringLiteral("comboBox_range"))->setCurrentText(QStringLiteral("指定部门"));
        // Confirming the chosen-departments text opens the dialog instead of emitting.
        w.comboboxCilck();
        QVERIFY(w.departmentDialog());
        auto *chooser = w.departmentDialog()->findChild<PersonOrDepartmentChooseBase *>();
        QVERIFY(chooser);
        QVERIFY(chooser->chosenItems().isEmpty());
        // A fresh chooser starts with nothing chosen and its sub box shown.
        QVERIFY(chooser->isSubBoxShown());
    }

    void closingTheDialogWithoutChoiceFallsBack()
    {
        PermissionRangeChooseWidget w;
        QSignalSpy spy(&w, &PermissionRangeChooseWidget::backChoose);
        w.findChild<QComboBox *>(QStringLiteral("comboBox_range"))->setCurrentText(QStringLiteral("指定部门"));
        w.comboboxCilck();
        QVERIFY(w.departmentDialog());
        // Closing without a choice reverts to the whole-company text, hides the label and emits 0
        // with "[]".
        w.departmentDialog()->closeWidget();
        QCOMPARE(w.currentText(), QStringLiteral("全公司"));
        QVERIFY(w.findChild<OmitLabel *>(QStringLiteral("label_bumens"))->isHidden());
        QCOMPARE(spy.last().at(0).toInt(), 0);
        QCOMPARE(spy.last().at(1).toString(), QStringLiteral("[]"));
    }

    void chosenDepartmentsComeBackAsJson()
    {
        PermissionRangeChooseWidget w;
        QSignalSpy spy(&w, &PermissionRangeChooseWidget::backChoose);
        w.findChild<QComboBox *>(QStringLiteral("comboBox_range"))->setCurrentText(QStringLiteral("指定部门"));
        w.comboboxCilck();
        auto *chooser = w.departmentDialog()->findChild<PersonOrDepartmentChooseBase *>();
        const QList<QVariantMap> picked{
            QVariantMap{{"dept_id", 150}, {"dept_name", QStringLiteral("筹备组")}, {"with_down", true}}};
        // Emitting the chooser's own signal drives the same path a choice in the dialog takes.
        emit chooser->backChoose(picked, QString());
        QCOMPARE(w.findChild<OmitLabel *>(QStringLiteral("label_bumens"))->fullText(),
                 QStringLiteral("筹备组(含以下)"));
        QCOMPARE(spy.last().at(0).toInt(), 5);
        // The JSON string sent back parses to exactly the picked list, with id, name and with_down
        // intact.
        QCOMPARE(NetRequestObjecet::jsonToMapList(spy.last().at(1).toString()), picked);
    }

    // A page reused for the next job: items that job lacks are reset and
    // cannot be ticked; items it has show its own state.
    void basePageResetsItemsTheJobLacks()
    {
        PermissionBaseWidget page;
        // Item 1 is selected with range 5 and two job names in "sons", which ticks job boxes 1 and
        // 3. Items 5 and 170 are also selected.
        page.setData(QVariantList{QVariantMap{{"id", 1},
                                              {"selected", true},
                                              {"range", 5},
                                              {"bumens", kTwoDepts},
                                              {"sons", QStringLiteral("店长,A&B")}},
                                  QVariantMap{{"id", 5}, {"selected", true}},
                                  QVariantMap{{"id", 170}, {"selected", true}, {"range", 2}, {"bumens", "[]"}}});
        QVERIFY(page.itemBox(5)->isChecked());
        // One box per job in the session.
        QCOMPARE(page.jobBoxes().size(), 4);
        QVERIFY(page.jobBoxes().at(1)->isChecked());
        QVERIFY(page.jobBoxes().at(3)->isChecked());
        QCOMPARE(page.jobBoxes().at(3)->text(), QStringLiteral("A&&B"));
        QVERIFY(!page.rangeChooser(1)->chosenDepartments().isEmpty());

        // This job lacks items 5 and 170, and item 1 is unselected with an empty "sons".
        page.setData(
            QVariantList{QVariantMap{{"id", 1}, {"selected", false}, {"range", 0}, {"bumens", "[]"}, {"sons", ""}},
                         QVariantMap{{"id", 3}, {"selected", true}, {"range", 4}, {"bumens", "[]"}}});
        QVERIFY(!page.itemBox(5)->isChecked());
        // Items absent from the current job are unticked and disabled, along with their range
        // chooser.
        QVERIFY(!page.itemBox(5)->isEnabled());
        QVERIFY(!page.itemBox(170)->isChecked());
        QVERIFY(!page.rangeChooser(170)->isEnabled());
        QVERIFY(page.itemBox(3)->isChecked() && page.itemBox(3)->isEnabled());
        // The job container follows item 1's selection, so it is hidden and every box cleared.
        QVERIFY(page.jobContainer()->isHidden());
        for (QCheckBox *b : page.jobBoxes())
            QVERIFY(!b->isChecked());
        // The departments from the first call do not survive into this job's range.
        QVERIFY(page.rangeChooser(1)->chosenDepartments().isEmpty());
        // items() returns seven entries here; item 5, absent from this job, is reduced to a map
        // holding only its id.
        QCOMPARE(page.items().size(), 7);
        QCOMPARE(page.items().at(2), (QVariantMap{{"id", 5}}));
    }

    void jobBoxesFollowTheAccountItem()
    {
        PermissionBaseWidget page;
        // Shown so isVisible() reflects the container's own state; isHidden() alone would not need
        // this.
        page.show();
        page.setData(QVariantList{QVariantMap{
            {"id", 1}, {"selected", true}, {"range", 0}, {"bumens", "[]"}, {"sons", QStringLiteral("店长")}}});
        QSignalSpy spy(&page, &PermissionBaseWidget::valueChange);
        QVERIFY(page.jobContainer()->isVisible());

        // Ticking a box appends its job name after the existing ones, comma separated, and
        // valueChange carries the updated list.
        page.jobBoxes().at(3)->click();
        QCOMPARE(itemOf(spy.last().first().value<QList<QVariantMap>>(), 1).value("sons").toString(),
                 QStringLiteral("店长,A&B"));
        // Unticking removes only that name, leaving "A&B".
        page.jobBoxes().at(1)->click();
        QCOMPARE(itemOf(page.items(), 1).value("sons").toString(), QStringLiteral("A&B"));

        // Turning the item off hides the container, clears every box, empties "sons" and sets
        // "selected" false.
        page.itemBox(1)->click(); // off
        QVERIFY(page.jobContainer()->isHidden());
        for (QCheckBox *b : page.jobBoxes())
            QVERIFY(!b->isChecked());
        QVariantMap account = itemOf(page.items(), 1);
        QCOMPARE(account.value("sons").toString(), QString());
        QCOMPARE(account.value("selected").toBool(), false);
        // Turning it back on shows the container but restores none of the earlier ticks.
        page.itemBox(1)->click(); // on again, nothing ticked
        QVERIFY(page.jobContainer()->isVisible());
        for (QCheckBox *b : page.jobBoxes())
            QVERIFY(!b->isChecked());
        const QList<QVariantMap> last = spy.last().first().value<QList<QVariantMap>>();
        QCOMPARE(last.size(), 7);
        QList<int> ids;
        for (const QVariantMap &m : last)
            ids << m.value("id").toInt();
        // The reported list follows itemIds() order, one entry per id.
        QCOMPARE(ids, PermissionBaseWidget::itemIds());
    }

    void rangeChangeReported()
    {
        PermissionBaseWidget page;
        page.setData(
            QVariantList{QVariantMap{{"id", 3}, {"selected", true}, {"range", 0}, {"bumens", "[]"}, {"x", "kept"}}});
        QSignalSpy spy(&page, &PermissionBaseWidget::valueChange);
        auto *combo = page.rangeChooser(3)->findChild<QComboBox *>(QStringLiteral("comboBox_range"));
        combo->setCurrentText(QStringLiteral("仅所在部门"));
        // Confirming emits valueChange once; the own-department text is stored as code 6, not 1.
        page.rangeChooser(3)->comboboxCilck();
        QCOMPARE(spy.count(), 1);
        const QVariantMap computer = itemOf(spy.last().first().value<QList<QVariantMap>>(), 3);
        QCOMPARE(computer.value("range").toInt(), 6);
        QCOMPARE(computer.value("bumens").toString(), QStringLiteral("[]"));
        QCOMPARE(computer.value("x").toString(), QStringLiteral("kept"));
    }

    void mapPageReusedAcrossJobs()
    {
        PermissionMapWidget page;
        // Items 133, 134 and 135 drive the add, edit and delete boxes; item 9 does not appear in
        // the reported list below.
        page.setData(
            QVariantList{QVariantMap{{"id", 133}, {"selected", true}}, QVariantMap{{"id", 134}, {"selected", false}},
                         QVariantMap{{"id", 135}, {"selected", true}}, QVariantMap{{"id", 9}, {"selected", true}}});
        auto *add = page.findChild<QCheckBox *>(QStringLiteral("checkBox_schoolHouse_add"));
        auto *edit = page.findChild<QCheckBox *>(QStringLiteral("checkBox_schoolHouse_edit"));
        auto *del = page.findChild<QCheckBox *>(QStringLiteral("checkBox_schoolHouse_delete"));
        QVERIFY(add->isChecked() && !edit->isChecked() && del->isChecked());
        // The next job has only item 134. The add and delete boxes come back unticked, and add is
        // also disabled.
        page.setData(QVariantList{QVariantMap{{"id", 134}, {"selected", true}}});
        QVERIFY(!add->isChecked() && !add->isEnabled());
        QVERIFY(edit->isChecked() && !del->isChecked());
        QSignalSpy spy(&page, &PermissionMapWidget::valueChange);
        // Clicking edit unticks it and emits a single valueChange.
        edit->click();
        QCOMPARE(spy.count(), 1);
        const QList<QVariantMap> items = spy.first().first().value<QList<QVariantMap>>();
        // Three items in id order; the one clicked carries exactly its id and the new selected
        // state.
        QCOMPARE(items.size(), 3);
        QCOMPARE(items.at(0).value("id").toInt(), 133);
        QCOMPARE(items.at(1), (QVariantMap{{"id", 134}, {"selected", false}}));
        QCOMPARE(items.at(2).value("id").toInt(), 135);
    }
};

// QTEST_MAIN creates the application object the widgets need and runs every private slot as a
// test.
QTEST_MAIN(TestPages)
#include "tst_pages.moc"
