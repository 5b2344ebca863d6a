/*
 * Exercises the archive field manager, the form components and the archive editors against a local
 * FakeServer, checking both widget state and the JSON that each save posts. Every slot starts from
 * a reset DataCenter session, with the fake server switched on for all bases through
 * useForAllBases, its scripted replies and recorded requests cleared, and a fresh AlertProbe that
 * records alert texts. Tests script replies with m_server.on before acting. They then read back
 * requests by path to check the method, headers and body. Data-driven slots take their rows from a
 * matching _data function. Generated pictures are JPG files in one temporary directory that lasts
 * the whole run.
 */
#include "AlertProbe.h"
#include "ApplicationItemChooseView.h"
#include "ArchiveEditWidget.h"
#include "ChoosePeople_Item.h"
#include "CustomComboBox.h"
#include "DataCenter.h"
#include "FakeServer.h"
#include "FieldManagerBigItemView.h"
#include "FieldManagerEditMessageWidget.h"
#include "FieldManagerItemView.h"
#include "FieldManagerStackWidget.h"
#include "HostSettings.h"
#include "StaffFileComponentCombinationItemView.h"
#include "StaffFileComponent_Combobox.h"
#include "StaffFileComponent_LineEdit.h"
#include "StaffFileComponent_PhotoItem.h"
#include "StaffFileComponent_Photos.h"
#include "StaffFileFieldMangerWidget.h"

#include <QGridLayout>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

using Item = PersonalFileMessage_Model::ItemData;
using Group = PersonalFileMessage_Model::GroupData;

namespace {

// Builds an item in group sys01 with the given code, name and type. By default it has an empty
// value, is not required (0), is a system field and has no option text. Tests that care about
// group membership overwrite groupId afterwards.
Item field(const QString &code, const QString &name, const QString &type, const QString &value = QString(),
           int required = 0, bool system = true, const QString &optionText = QString())
{
    Item i;
    // Every helper item starts in sys01. This is why plainSaveUploadsPictures expects groupId
    // sys01 in a custom field entry even though its group is sys02.
    i.groupId = QStringLiteral("sys01");
    i.fieldCode = code;
    i.fieldName = name;
    i.fieldType = type;
    i.value = value;
    i.required = required;
    i.systemFlag = system;
    i.optionText = optionText;
    return i;
}

// A JSON option list in the label/value form that select fields keep in optionText, with values
// 10001 to 10003. The value 10009 used elsewhere matches none of them.
QString threeOptions()
{
    return QStringLiteral(R"([{"label":"销售岗","value":"10001"},{"label":"管理岗","value":"10002"},)"
                          R"({"label":"职能岗","value":"10003"}])");
}

// What a label of automatic format shows for a text.
QString shown(const QString &text)
{
    // Text that Qt does not judge to be rich is returned unchanged. Otherwise it is parsed as HTML
    // and reduced to plain text, so an escaped &lt;b&gt; comes back as <b>. This lets tests
    // compare what a user actually reads.
    if (!Qt::mightBeRichText(text))
        return text;
    QTextDocument doc;
    doc.setHtml(text);
    return doc.toPlainText();
}

// A body that does not parse as a JSON object gives an empty object, so the value checks that
// follow fail instead of crashing.
QJsonObject bodyOf(const FakeServer::Request &r)
{
    return QJsonDocument::fromJson(r.body).object();
}

} // namespace

// Qt Test fixture. QTEST_MAIN runs initTestCase once, then each private slot wrapped in init and
// cleanup.
class TestArchives : public QObject
{
    Q_OBJECT

private:
    // Shared by every slot. It is started once, and its script and request log are wiped in init.
    FakeServer m_server;
    // Created in init and deleted in cleanup, so each slot counts only its own alerts. It is null
    // between slots.
    AlertProbe *m_probe = nullptr;
    // Lives as long as the fixture, so pictures written by one slot remain on disk for later ones.
    // A reused name overwrites the earlier file.
    QTemporaryDir m_dir;

    // Writes a solid 120×80 image as JPG under the temporary directory and returns its path. The
    // small size matters because choosingPictures expects small files to be passed through without
    // compression.
    QString picture(const QString &name, const QColor &color = QColor(30, 120, 200))
    {
        QImage img(120, 80, QImage::Format_RGB32);
        img.fill(color);
        const QString path = m_dir.filePath(name);
        img.save(path, "JPG");
        return path;
    }

private slots:
    void initTestCase()
    {
        // A failed check here aborts every test, since nothing can run without the server or the
        // picture directory.
        QVERIFY(m_server.start());
        QVERIFY(m_dir.isValid());
    }
    void init()
    {
        // The session is reset before the server is reconfigured, so no state from the previous
        // slot survives into this one.
        DataCenter::resetSession();
        m_server.useForAllBases();
        m_server.clearScript();
        m_server.clearRequests();
        // Each slot gets a new probe with the Know answer. pageTabsAndDelete switches it to Sure
        // to confirm a deletion.
        m_probe = new AlertProbe(AlertProbe::Know, this);
    }
    void cleanup()
    {
        delete m_probe;
        m_probe = nullptr;
        // Alerts still open after a slot are closed so they cannot be counted by the next slot.
        AlertProbe::closeAll();
        // Undoes any host setting a slot changed, so slot order does not matter.
        HostSettings::resetDefaults();
    }

    // ---- field manager --------------------------------------------------

    void nextOptionValue_data()
    {
        // The next value is one more than the largest numeric value if that is at least 10000, and
        // 10001 otherwise. Non-numeric values are ignored. For example, 10001, 10050 and 10003
        // give 10051, while 3 and 9999 give 10001. The last row needs more than 32-bit int range:
        // 5000000000 gives 5000000001.
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("next");
        QTest::newRow("empty list") << QStringList() << "10001";
        QTest::newRow("after 10050") << QStringList{"10001", "10050", "10003"} << "10051";
        QTest::newRow("all below 10000") << QStringList{"3", "9999"} << "10001";
        QTest::newRow("not numbers") << QStringList{"abc", ""} << "10001";
        QTest::newRow("beyond int") << QStringList{"5000000000"} << "5000000001";
    }
    void nextOptionValue()
    {
        QFETCH(QStringList, values);
        QFETCH(QString, next);
        QList<QVariantMap> options;
        // Each option uses the same string as both label and value, so only the value matters for
        // numbering.
        for (const QString &v : values)
            options.append({{"label", v}, {"value", v}});
        // The static helper and the editor's own numbering are checked against the same
        // expectation.
        QCOMPARE(FieldManagerEditMessageWidget::nextValue(options), next);

        // The editor numbers the options it adds the same way.
        FieldManagerEditMessageWidget editor(0);
        // Loads the same options into the editor's option view. getValue must then agree with
        // nextValue.
        editor.optionView()->setHouseBookItem(options, 4);
        QCOMPARE(editor.getValue(), next);
    }

    void optionLength_data()
    {
        // Ten characters are accepted and eleven are rejected with the length alert. Spaces are
        // removed before counting, so the third row (ten non-space characters) passes. Text that
        // is only spaces leaves nothing, which gives the fill-in alert instead.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("alert");
        QTest::newRow("10 characters") << "一二三四五六七八九十" << true << "";
        QTest::newRow("11 characters") << "一二三四五六七八九十一" << false << "选项字符字数不能超过10，请修改内容！";
        QTest::newRow("spaces removed first") << " 一二三 四五六七八九十 " << true << "";
        QTest::newRow("only spaces") << "   " << false << "请填写内容";
    }
    void optionLength()
    {
        QFETCH(QString, typed);
        QFETCH(bool, taken);
        QFETCH(QString, alert);
        FieldManagerEditMessageWidget editor(0);
        editor.setData(true, FieldGroupId("sys01"), FieldGroupName("岗位信息"), {});
        QCOMPARE(editor.addOptionText(typed), taken);
        // A rejected text adds no option. An accepted text adds exactly one.
        QCOMPARE(editor.options().size(), taken ? 1 : 0);
        if (taken) {
            // The stored label is the typed text with every space removed. Since the list was
            // empty, the value is 10001, matching the first row of nextOptionValue.
            QCOMPARE(editor.options().first().value("label").toString(), QString(typed).remove(' '));
            QCOMPARE(editor.options().first().value("value").toString(), QStringLiteral("10001"));
        } else {
            // A rejection is reported by exactly one alert, which carries the row's text.
            QVERIFY(m_probe->waitForAlerts(1));
            QCOMPARE(m_probe->alertTexts(), QStringList{alert});
        }
    }

    void rowsShowOnlyWhatTheFieldAllows_data()
    {
        QTest::addColumn<bool>("system");
        QTest::addColumn<int>("required");
        // The system row is also required, to check the tick mark. The custom row is optional, to
        // check that the label stays empty.
        QTest::newRow("system field") << true << 1;
        QTest::newRow("custom field") << false << 0;
    }
    void rowsShowOnlyWhatTheFieldAllows()
    {
        QFETCH(bool, system);
        QFETCH(int, required);
        FieldManagerList_Model::GroupData group;
        group.groupName = QStringLiteral("个人信息");
        group.groupId = QStringLiteral("sys02");
        // fieldadd is set to the opposite of system, so the add button is expected exactly when
        // the field is custom.
        group.fieldadd = !system;
        FieldManagerList_Model::ItemData item;
        item.fieldName = QStringLiteral("籍贯");
        item.typeName = QStringLiteral("文本");
        item.key = QStringLiteral("k1");
        item.systemFlag = system;
        item.required = required;
        group.fieldList << item;

        FieldManagerBigItemView block;
        block.setGroupData(group);
        // The block is shown because isVisible is false for any widget whose window is hidden,
        // which would make the visibility checks meaningless.
        block.show();
        QCOMPARE(block.addButton()->isVisible(), !system);
        QCOMPARE(block.rows().size(), 1);
        FieldManagerItemView *row = block.rows().first();
        QCOMPARE(row->deleteButton()->isVisible(), !system);
        QCOMPARE(row->customTag()->isVisible(), !system);
        QVERIFY(row->editButton()->isVisible());
        // The required label shows a tick only for required == 1. Otherwise its text is empty.
        QCOMPARE(row->requiredLabel()->text(), required == 1 ? QStringLiteral("√") : QString());

        QSignalSpy edit(&block, &FieldManagerBigItemView::editClick);
        row->editButton()->click();
        QCOMPARE(edit.count(), 1);
        // The editClick arguments checked here are the group id in position 1 and the item as a
        // map in position 2, which must carry the row's key and system flag.
        QCOMPARE(edit.first().at(1).toString(), QStringLiteral("sys02"));
        QCOMPARE(edit.first().at(2).toMap().value("key").toString(), QStringLiteral("k1"));
        QCOMPARE(edit.first().at(2).toMap().value("systemFlag").toBool(), system);
    }

    void systemSelectOptionsLock_data()
    {
        // modifyOptions alone decides whether the options of a system select field can be changed.
        // Every other check must hold in both rows.
        QTest::addColumn<bool>("modifyOptions");
        QTest::newRow("options locked") << false;
        QTest::newRow("options open") << true;
    }
    void systemSelectOptionsLock()
    {
        QFETCH(bool, modifyOptions);
        FieldManagerEditMessageWidget editor(0);
        const QVariantMap map{{"fieldName", "岗位类别"},
                              {"fieldType", "DDSelectField"},
                              {"optionText", threeOptions()},
                              {"fieldCode", "gangwei"},
                              {"key", "k7"},
                              {"required", 1},
                              {"systemFlag", true},
                              {"modifyOptions", modifyOptions}};
        // Opens an existing field (first argument false). The title is built from the field name,
        // and the name and type controls are locked because the field is a system field.
        editor.setData(false, FieldGroupId("sys01"), FieldGroupName("岗位信息"), map);
        // The editor is sized and shown so the visibility checks reflect a real layout.
        editor.resize(1000, 700);
        editor.show();
        QCOMPARE(editor.titleLabel()->text(), QStringLiteral("编辑岗位类别字段"));
        QVERIFY(!editor.typeCombo()->isEnabled());
        QVERIFY(editor.nameNote()->isVisible());
        QVERIFY(!editor.nameEdit()->isEnabled());
        QVERIFY(editor.optionsRow()->isVisible());
        // A select field shows its options row and hides the tip row that text fields use.
        QVERIFY(!editor.tipRow()->isVisible());
        QVERIFY(editor.requiredButton()->isChecked());
        QCOMPARE(editor.addOptionLabel()->isVisible(), modifyOptions);
        QCOMPARE(editor.optionsNote()->isVisible(), !modifyOptions);
        const QList<ChoosePeople_Item *> chips = editor.optionView()->chips();
        QCOMPARE(chips.size(), 3);
        for (ChoosePeople_Item *chip : chips) {
            // When options are locked, chips are marked as defaults and have no close buttons.
            // When options are open, it is the other way round.
            QCOMPARE(chip->isDefault(), !modifyOptions);
            QCOMPARE(chip->closeButton()->isVisible(), modifyOptions);
        }
        if (modifyOptions) {
            // Closing one chip removes its option from the editor's list, so three options become
            // two.
            chips.first()->closeButton()->click();
            QCOMPARE(editor.options().size(), 2);
        }
    }

    // An edit sends the field's own type, key, code and flag; a field name
    // typed with spaces is sent without them.
    void editKeepsTheFieldsIdentity()
    {
        // Editor kind 0 saves under the archives prefix. Kind 1 uses the omp prefix, as
        // addSelectFieldBody shows.
        m_server.on("archives/customFieldSetting/updateFieldWithContact", FakeServer::envelope(QJsonValue()));
        FieldManagerEditMessageWidget editor(0);
        QSignalSpy closed(&editor, &FieldManagerEditMessageWidget::closeWidget);
        QSignalSpy saved(&editor, &FieldManagerEditMessageWidget::modifySuccess);
        editor.setData(false, FieldGroupId("sys02"), FieldGroupName("个人信息"),
                       {{"fieldName", "籍贯"},
                        {"fieldType", "TextField"},
                        {"optionText", "省市县"},
                        {"fieldCode", "custom_jiguan"},
                        {"key", "k9"},
                        {"required", 0},
                        {"systemFlag", false}});
        // For a text field, optionText is shown as the tip rather than as options.
        QCOMPARE(editor.tipEdit()->text(), QStringLiteral("省市县"));
        // The name typed with spaces must reach the server as the same name with every space
        // removed.
        editor.nameEdit()->setText(QStringLiteral(" 出 生 地 "));
        editor.saveButton()->click();
        // The reply arrives asynchronously. By the time modifySuccess has fired, closeWidget must
        // have fired once too.
        QTRY_COMPARE(saved.count(), 1);
        QCOMPARE(closed.count(), 1);
        const QJsonObject body =
            bodyOf(m_server.requestsTo("archives/customFieldSetting/updateFieldWithContact").first());
        QCOMPARE(body.value("fieldName").toString(), QStringLiteral("出生地"));
        QCOMPARE(body.value("fieldType").toString(), QStringLiteral("TextField"));
        QCOMPARE(body.value("key").toString(), QStringLiteral("k9"));
        QCOMPARE(body.value("fieldCode").toString(), QStringLiteral("custom_jiguan"));
        // The system flag is sent as an integer, 0 for a custom field, and not as a JSON boolean.
        QCOMPARE(body.value("systemFlag").toInt(), 0);
        QCOMPARE(body.value("groupId").toString(), QStringLiteral("sys02"));
        QCOMPARE(body.value("optionText").toString(), QStringLiteral("省市县"));
    }

    // A type the editor does not know is shown for reading: saving it would
    // overwrite the field's type with "TextField".
    void unknownTypeOpensReadOnly()
    {
        FieldManagerEditMessageWidget editor(0);
        editor.setData(false, FieldGroupId("sys02"), FieldGroupName("个人信息"),
                       {{"fieldName", "年龄"}, {"fieldType", "DDNumberField"}, {"key", "k3"}, {"systemFlag", true}});
        editor.resize(1000, 700);
        editor.show();
        QVERIFY(!editor.isEditable());
        QVERIFY(editor.typeNote()->isVisible());
        QVERIFY(editor.typeNote()->text().contains(QStringLiteral("DDNumberField")));
        QVERIFY(!editor.saveButton()->isEnabled());
        // saveData is called directly, going around the disabled button, to show that the save
        // path itself refuses with an alert.
        editor.saveData();
        QVERIFY(m_probe->waitForAlerts(1));
        // The wait gives any stray request time to arrive before the count is checked.
        QTest::qWait(100);
        QCOMPARE(m_server.requests().size(), 0);
    }

    void addValidationOrder_data()
    {
        // Type index 1 is the select type, as addSelectFieldBody confirms via DDSelectField, and
        // index 0 is text. For a select field the option count is checked before the name: one
        // option with no name gives the option alert, and two options give the name alert. A name
        // of only spaces counts as empty.
        QTest::addColumn<int>("typeIndex");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("optionCount");
        QTest::addColumn<QString>("alert");
        QTest::newRow("one option, no name") << 1 << "" << 1 << "请至少添加两项待选项目";
        QTest::newRow("two options, no name") << 1 << "" << 2 << "请填写字段名称";
        QTest::newRow("text, no name") << 0 << "  " << 0 << "请填写字段名称";
    }
    void addValidationOrder()
    {
        QFETCH(int, typeIndex);
        QFETCH(QString, name);
        QFETCH(int, optionCount);
        QFETCH(QString, alert);
        FieldManagerEditMessageWidget editor(1);
        editor.setData(true, FieldGroupId("sys01"), FieldGroupName("门店信息"), {});
        // The title of a new field is built from the group name passed to setData.
        QCOMPARE(editor.titleLabel()->text(), QStringLiteral("新增门店信息字段"));
        editor.typeCombo()->setCurrentIndex(typeIndex);
        // The type change is applied explicitly before the name and options are filled in.
        editor.comboboxChange();
        editor.nameEdit()->setText(name);
        for (int i = 0; i < optionCount; ++i)
            QVERIFY(editor.addOptionText(QStringLiteral("项%1").arg(i)));
        editor.saveData();
        QVERIFY(m_probe->waitForAlerts(1));
        QCOMPARE(m_probe->alertTexts(), QStringList{alert});
        QCOMPARE(m_server.requests().size(), 0);
    }

    void addSelectFieldBody()
    {
        // The adding endpoint is scripted to succeed. The body is then checked for type, required
        // flag, group and options.
        m_server.on("omp/customFieldSetting/addFieldWithContact", FakeServer::envelope(QJsonValue()));
        FieldManagerEditMessageWidget editor(1);
        QSignalSpy saved(&editor, &FieldManagerEditMessageWidget::modifySuccess);
        editor.setData(true, FieldGroupId("sys02"), FieldGroupName("财务信息"), {});
        editor.typeCombo()->setCurrentIndex(1);
        editor.comboboxChange();
        editor.nameEdit()->setText(QStringLiteral("结算周期"));
        editor.requiredButton()->setChecked(true);
        QVERIFY(editor.addOptionText(QStringLiteral("月结")));
        QVERIFY(editor.addOptionText(QStringLiteral("季结")));
        editor.saveData();
        QTRY_COMPARE(saved.count(), 1);
        const QJsonObject body = bodyOf(m_server.requestsTo("omp/customFieldSetting/addFieldWithContact").first());
        QCOMPARE(body.value("fieldType").toString(), QStringLiteral("DDSelectField"));
        QCOMPARE(body.value("required").toInt(), 1);
        QCOMPARE(body.value("groupId").toString(), QStringLiteral("sys02"));
        // Options are sent as compact JSON, in the order they were added, with values 10001 and
        // 10002 numbered from an empty list.
        QCOMPARE(body.value("optionText").toString(),
                 QStringLiteral(R"([{"label":"月结","value":"10001"},{"label":"季结","value":"10002"}])"));
        // A new field is sent without a key. Only an edit sends one, as editKeepsTheFieldsIdentity
        // shows.
        QVERIFY(!body.contains("key"));
    }

    // The page: tabs built once, the list asked from the endpoint of its kind,
    // deleting asks first and reloads after.
    void pageTabsAndDelete()
    {
        // The staff reply holds one group whose field list has a valid field and a non-object
        // entry. The non-object entry must be skipped, leaving one row. The field name contains
        // markup, to check how the confirmation shows it.
        const QJsonArray groups{QJsonObject{{"groupName", "个人信息"},
                                            {"groupId", "sys02"},
                                            {"fieldadd", true},
                                            {"fieldList", QJsonArray{QJsonObject{{"fieldName", "<b>籍贯</b>"},
                                                                                 {"fieldType", "TextField"},
                                                                                 {"key", "k5"},
                                                                                 {"systemFlag", false},
                                                                                 {"typeName", "文本"}},
                                                                     QJsonValue("not an object")}}}};
        m_server.on("archives/customFieldSetting/getFieldListV2", FakeServer::envelope(groups));
        m_server.on("omp/customFieldSetting/getFieldListV2", FakeServer::envelope(QJsonArray()));
        m_server.on("archives/customFieldSetting/deleteFieldWithContact", FakeServer::envelope(QJsonValue()));
        FieldManagerStackWidget page;
        QSignalSpy add(&page, &FieldManagerStackWidget::addItem);
        // The page opens on index 1 with the staff content built. The dept content is not built
        // until its tab is chosen.
        QCOMPARE(page.currentIndex(), 1);
        QVERIFY(page.staffContent());
        QVERIFY(!page.deptContent());
        QTRY_COMPARE(page.staffContent()->blocks().size(), 1);
        QCOMPARE(page.staffContent()->blocks().first()->rows().size(), 1);

        page.staffContent()->blocks().first()->addButton()->click();
        QCOMPARE(add.count(), 1);
        // addItem carries 0, then the group name and the group id of the block whose add button
        // was clicked.
        QCOMPARE(add.first(), (QVariantList{0, "个人信息", "sys02"}));

        // Switching to index 2 builds the dept content, which asks the omp list endpoint exactly
        // once.
        page.setCurrentIndex(2);
        QVERIFY(page.deptContent());
        QTRY_COMPARE(m_server.count("omp/customFieldSetting/getFieldListV2"), 1);
        // Switching back and forth must not fetch again. The short wait gives any extra request
        // time to be recorded before the staff count is checked.
        page.setCurrentIndex(1);
        page.setCurrentIndex(2);
        QTest::qWait(50);
        QCOMPARE(m_server.count("archives/customFieldSetting/getFieldListV2"), 1); // switching never reloads

        page.setCurrentIndex(1);
        // With the Sure answer the confirmation goes ahead. Two alerts are expected: the
        // confirmation, then the success message.
        m_probe->setAnswer(AlertProbe::Sure);
        page.staffContent()->blocks().first()->rows().first()->deleteButton()->click();
        QVERIFY(m_probe->waitForAlerts(2));
        // The name shows as typed, not as markup.
        QCOMPARE(shown(m_probe->alertTexts().first()),
                 QStringLiteral("您确定要删除【个人信息】中的字段<<b>籍贯</b>>吗？"));
        QCOMPARE(m_probe->alertTexts().at(1), QStringLiteral("删除字段成功！"));
        const QJsonObject body =
            bodyOf(m_server.requestsTo("archives/customFieldSetting/deleteFieldWithContact").first());
        // The delete body is exactly the group id and the field key, with nothing else.
        QCOMPARE(body, (QJsonObject{{"groupId", "sys02"}, {"key", "k5"}}));
        // A successful delete reloads the staff list, raising its request count from one to two.
        QTRY_COMPARE(m_server.count("archives/customFieldSetting/getFieldListV2"), 2);
    }

    // ---- form components -------------------------------------------------

    void selectNeverInventsAValue_data()
    {
        // A stored value is kept only if it matches one of the options. Otherwise it is cleared,
        // whether or not the field is required. The caption shows the matching label, or nothing.
        QTest::addColumn<int>("required");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("optional, match") << 0 << "10002"
                                         << "10002"
                                         << "管理岗";
        QTest::newRow("optional, no match") << 0 << "10009"
                                            << ""
                                            << "";
        QTest::newRow("optional, empty") << 0 << ""
                                         << ""
                                         << "";
        QTest::newRow("required, match") << 1 << "10003"
                                         << "10003"
                                         << "职能岗";
        QTest::newRow("required, no match") << 1 << "10009"
                                            << ""
                                            << "";
        QTest::newRow("required, empty") << 1 << ""
                                         << ""
                                         << "";
    }
    void selectNeverInventsAValue()
    {
        QFETCH(int, required);
        QFETCH(QString, stored);
        QFETCH(QString, value);
        QFETCH(QString, shown);
        StaffFileComponent_Combobox box;
        box.setItemData(field("gangwei", "岗位类别", "DDSelectField", stored, required, true, threeOptions()));
        QCOMPARE(box.itemData().value, value);
        // The combo text must be the label of the kept value, or empty when the value was cleared.
        QCOMPARE(box.comboBox()->currentText(), shown);

        // The archive pages show the same caption.
        QCOMPARE(PersonalFileMessage_Model::displayText(box.itemData()), shown);

        // Picking the last option stores its value; the empty entry clears.
        box.comboBox()->setCurrentIndex(box.comboBox()->count() - 1);
        // The choice is applied explicitly after the index is set, and the last entry must hold
        // 10003.
        box.comboboxChange();
        QCOMPARE(box.itemData().value, QStringLiteral("10003"));
        // Only a box that offers an empty entry at index 0 is checked for clearing.
        if (box.hasEmptyEntry()) {
            box.comboBox()->setCurrentIndex(0);
            box.comboboxChange();
            QCOMPARE(box.itemData().value, QString());
        }
    }

    void captions_data()
    {
        // A required name becomes a rich-text caption with a red asterisk, and the name is
        // HTML-escaped, so <b>A&B</b> becomes &lt;b&gt;A&amp;B&lt;/b&gt;. An optional name stays
        // plain text followed by one space, so markup in it shows literally.
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("required");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("format");
        QTest::newRow("required")
            << "工号" << 1 << "<html><head/><body><p>工号<span style=\" color:#ff0000;\">*</span></p></body></html>"
            << int(Qt::RichText);
        QTest::newRow("required, markup in name") << "<b>A&B</b>" << 1
                                                  << "<html><head/><body><p>&lt;b&gt;A&amp;B&lt;/b&gt;<span style=\" "
                                                     "color:#ff0000;\">*</span></p></body></html>"
                                                  << int(Qt::RichText);
        QTest::newRow("optional") << "<i>x</i>" << 0 << "<i>x</i> " << int(Qt::PlainText);
    }
    void captions()
    {
        QFETCH(QString, name);
        QFETCH(int, required);
        QFETCH(QString, caption);
        QFETCH(int, format);
        StaffFileComponent_LineEdit edit;
        edit.setItemData(field("c", name, "TextField", QString(), required));
        QCOMPARE(edit.nameLabel()->text(), caption);
        // The enum is compared as an int, matching the column type of the data row.
        QCOMPARE(int(edit.nameLabel()->textFormat()), format);
    }

    void storedPictures_data()
    {
        // Flag 0 is a one-picture field and flag 1 a several-picture field. Stored values may
        // separate addresses with <qzt> or with a comma, and empty pieces are dropped. A
        // one-picture field keeps only the first address.
        QTest::addColumn<int>("flag");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("photos");
        QTest::addColumn<int>("tiles");
        // Addresses on a loopback port that answers nothing: no name lookups.
        const QString a = "http://127.0.0.1:9/a.jpg", b = "http://127.0.0.1:9/b.jpg";
        QTest::newRow("single keeps the first (<qzt>)") << 0 << a + "<qzt>" + b << QStringList{a} << 1;
        QTest::newRow("single keeps the first (,)") << 0 << a + "," + b << QStringList{a} << 1;
        // Two pictures plus the add tile give three tiles in a several-picture field.
        QTest::newRow("several, comma") << 1 << a + "," + b << QStringList{a, b} << 3;
        QTest::newRow("several, both and empties") << 1 << "<qzt>" + a + "<qzt>," + b + "," << QStringList{a, b} << 3;
        // A one-picture field always has one tile, which is empty when nothing is stored.
        QTest::newRow("single, empty") << 0 << "" << QStringList{} << 1;
    }
    void storedPictures()
    {
        QFETCH(int, flag);
        QFETCH(QString, stored);
        QFETCH(QStringList, photos);
        QFETCH(int, tiles);
        StaffFileComponent_Photos c(flag);
        c.setItemData(field("p", "照片", flag ? "MDPhotoField" : "DDPhotoField", stored));
        QCOMPARE(c.photos(), photos);
        // Whatever separators were stored, the value is rewritten with the pictures joined by
        // <qzt>.
        QCOMPARE(c.itemData().value, photos.join("<qzt>"));
        QCOMPARE(c.tiles().size(), tiles);
        // The last tile holds a picture only in a one-picture field that has one. In a
        // several-picture field it is the add tile.
        QCOMPARE(c.tiles().last()->hasPhoto(), flag == 0 && !photos.isEmpty());
    }

    void choosingPictures_data()
    {
        QTest::addColumn<int>("flag");
        QTest::addColumn<int>("expected");
        QTest::newRow("one-picture field keeps the first") << 0 << 1;
        QTest::newRow("several-pictures field takes all") << 1 << 4;
    }
    void choosingPictures()
    {
        QFETCH(int, flag);
        QFETCH(int, expected);
        StaffFileComponent_Photos c(flag);
        c.setItemData(field("p", "照片", flag ? "MDPhotoField" : "DDPhotoField",
                            flag ? m_server.baseUrl() + "img/old.jpg" : QString()));
        const QStringList files{picture("first_long_name_abc.jpg"), picture("second.jpg"), picture("third.jpg")};
        c.addPhotoFiles(files);
        // Added files are processed asynchronously, so the test waits until none are pending.
        QTRY_COMPARE(c.pendingCount(), 0);
        // One picture for flag 0. For flag 1, the existing picture plus the three added files give
        // four.
        QCOMPARE(c.photos().size(), expected);
        if (flag == 0)
            QCOMPARE(c.photos().first(), files.first()); // small files pass through uncompressed
        else {
            // Results join in the order the compressions finish.
            QStringList added = c.photos().mid(1);
            // Both lists are sorted because the added pictures join in whatever order their
            // compression finishes.
            added.sort();
            QStringList sorted = files;
            sorted.sort();
            QCOMPARE(added, sorted);
            // The existing server picture stays first, ahead of everything added.
            QCOMPARE(c.photos().first(), m_server.baseUrl() + "img/old.jpg");
        }
        // Deleting a picture that stands twice removes both.
        if (flag == 1) {
            // The first file is stored twice, with the second file between the two copies.
            c.setItemData(
                field("p", "照片", "MDPhotoField", files.at(0) + "<qzt>" + files.at(1) + "<qzt>" + files.at(0)));
            StaffFileComponent_PhotoItem *tile = c.tiles().first();
            // Deleting the first tile removes every copy of its path, leaving only the second
            // file.
            c.deletePhoto(tile);
            QCOMPARE(c.photos(), QStringList{files.at(1)});
        }
    }

    void fivePicturesThenTheAddTile()
    {
        StaffFileComponent_Photos c(1);
        QStringList five;
        for (int i = 0; i < 5; ++i)
            five << QStringLiteral("http://127.0.0.1:9/%1.jpg").arg(i);
        // Five addresses separated by commas, to fill a whole row of the grid.
        c.setItemData(field("p", "照片", "MDPhotoField", five.join(',')));
        // Five picture tiles plus the add tile make six.
        QCOMPARE(c.tiles().size(), 6);
        int row = -1, col = -1, span = 0;
        // Row span and column span are both written into span, which is not used afterwards.
        c.grid()->getItemPosition(c.grid()->indexOf(c.tiles().last()), &row, &col, &span, &span);
        // The add tile is the sixth tile and lands at row 1, column 0, which fits five tiles to a
        // row.
        QCOMPARE(row, 1);
        QCOMPARE(col, 0);
        QVERIFY(!c.tiles().last()->hasPhoto());
    }

    // ---- editors ----------------------------------------------------------

    void endpointByGroup_data()
    {
        // Groups sys01 to sys08 map by position to the two path tables. Staff paths start with p/
        // and dept paths with omp/. An empty entry, such as dept sys07 and sys08, means saving is
        // not supported. So do a custom group id, sys09 and an empty id.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("groupId");
        QTest::addColumn<QString>("path");
        const QString none;
        const char *staff[] = {"p/archives/updateJobInfoV2",    "p/archives/updatePersonalInfo",
                               "p/empProfile/updateRosterInfo", "p/archives/updateBankInfo",
                               "p/archives/updateContractInfo", "p/empProfile/updateRosterInfo",
                               "p/empProfile/updateRosterInfo", "p/archives/updateMaterialInfo"};
        const char *dept[] = {"omp/archives/updateStoreInfo",
                              "omp/archives/updateFinanceInfo",
                              "omp/archives/updateRosterInfo",
                              "omp/archives/updateMaterialInfo",
                              "omp/archives/updateJiamengInfo",
                              "omp/archives/updateRosterInfo",
                              "",
                              ""};
        for (int i = 0; i < 8; ++i) {
            // Group ids are numbered from one, so i = 0 gives sys01.
            const QString g = QStringLiteral("sys0%1").arg(i + 1);
            QTest::newRow(qPrintable("staff " + g)) << 0 << g << QString::fromLatin1(staff[i]);
            QTest::newRow(qPrintable("dept " + g)) << 1 << g << QString::fromLatin1(dept[i]);
        }
        QTest::newRow("staff custom group") << 0 << "g100" << none;
        QTest::newRow("dept sys09") << 1 << "sys09" << none;
        QTest::newRow("empty id") << 0 << "" << none;
    }
    void endpointByGroup()
    {
        QFETCH(int, kind);
        QFETCH(QString, groupId);
        QFETCH(QString, path);
        const auto k = PersonalFileMessage_Model::ArchiveKind(kind);
        const QString url = PersonalFileMessage_Model::saveUrl(k, groupId);
        // saveUrl returns the full address on the server's base. The base is stripped to compare
        // the path, and an empty address stays empty.
        QCOMPARE(url.isEmpty() ? QString() : url.mid(m_server.baseUrl().size()), path);

        // The editor posts there, as JSON with the owner under its key, or
        // says why it cannot.
        Group group;
        group.name = QStringLiteral("分组");
        group.groupId = groupId;
        group.items << field("gonghao", "工号", "TextField", "A1");
        // The item's own group is set to x when the group id is empty, so the item's group is
        // never left empty.
        group.items.first().groupId = groupId.isEmpty() ? QStringLiteral("x") : groupId;
        // The editor is created for the kind and the owner id 42, and it is destroyed when the
        // slot returns.
        std::unique_ptr<ArchiveEditWidget> editor(ArchiveEditWidget::create(k, group, 42));
        if (!path.isEmpty())
            m_server.on(path, FakeServer::envelope(QJsonValue()));
        QSignalSpy saved(editor.get(), &ArchiveEditWidget::modifySuccess);
        editor->saveButton()->click();
        // An unsupported group produces exactly one alert and sends nothing.
        if (path.isEmpty()) {
            QVERIFY(m_probe->waitForAlerts(1));
            QCOMPARE(m_probe->alertTexts(), QStringList{QStringLiteral("该分组暂不支持保存！")});
            QCOMPARE(m_server.requests().size(), 0);
            return;
        }
        QTRY_COMPARE(saved.count(), 1);
        const FakeServer::Request sent = m_server.requestsTo(path).first();
        QCOMPARE(sent.method, QStringLiteral("POST"));
        QVERIFY(sent.header("Content-Type").contains("json"));
        const QJsonObject body = bodyOf(sent);
        // The owner id goes under userid for staff archives and under deptid for dept archives.
        QCOMPARE(body.value(kind == 0 ? "userid" : "deptid").toInt(), 42);
        QCOMPARE(body.value("gonghao").toString(), QStringLiteral("A1"));
        // The only field is a system field, so customFields must compare equal to an empty array.
        QCOMPARE(body.value("customFields").toArray(), QJsonArray());
    }

    void requiredFieldsInFormOrder()
    {
        Group group;
        group.name = QStringLiteral("个人信息");
        group.groupId = QStringLiteral("sys02");
        // The ID-number field has a value. The select field's 10009 matches no option, so it is
        // cleared. The date and number fields are empty. All four are required.
        group.items << field("a", "身份证号", "TextField", "51010419880506", 1)
                    << field("b", "性别", "DDSelectField", "10009", 1, true, threeOptions())
                    << field("c", "出生日期", "DDDateField", "", 1)
                    << field("n", "年龄", "DDNumberField", "", 1); // not in the form
        group.items[1].groupId.clear();                            // a field without a group is left out of the check
        StaffFileMessageEditWidget editor;
        editor.setData(group, 7);
        // The number field gets no component, leaving three.
        QCOMPARE(editor.components().size(), 3);
        editor.saveData();
        QVERIFY(m_probe->waitForAlerts(1));
        // With the select field outside any group, the date field is the first empty required
        // field that is checked.
        QCOMPARE(m_probe->alertTexts(), QStringList{QStringLiteral("请填写（出生日期）信息")});

        // With the group on the select field, it comes first in form order.
        group.items[1].groupId = QStringLiteral("sys02");
        editor.setData(group, 7);
        m_probe->clear();
        editor.saveData();
        QVERIFY(m_probe->waitForAlerts(1));
        QCOMPARE(m_probe->alertTexts(), QStringList{QStringLiteral("请填写（性别）信息")});

        // A name that looks like markup is shown as typed.
        group.items[1].fieldName = QStringLiteral("<b>性别</b>");
        // Calling setData again rebuilds the form from the changed group.
        editor.setData(group, 7);
        m_probe->clear();
        editor.saveData();
        QVERIFY(m_probe->waitForAlerts(1));
        QCOMPARE(shown(m_probe->alertTexts().first()), QStringLiteral("请填写（<b>性别</b>）信息"));
        QTest::qWait(50);
        // None of the three refused saves may have sent a request.
        QCOMPARE(m_server.requests().size(), 0);
    }

    // Custom fields go to "customFields"; pictures are uploaded as type 11
    // and sent as server addresses joined by ",".
    void plainSaveUploadsPictures()
    {
        int uploads = 0;
        // Counts uploads and answers each with a reply whose third argument carries a numbered
        // address, so each uploaded picture can be told apart.
        m_server.on("app/upphoto", [&uploads](const FakeServer::Request &r) {
            ++uploads;
            Q_UNUSED(r)
            return FakeServer::envelope(QJsonValue(), 200, QStringLiteral("127.0.0.1:9/up/%1.jpg").arg(uploads));
        });
        m_server.on("p/archives/updatePersonalInfo", FakeServer::envelope(QJsonValue()));
        const QString local = picture("card.jpg");
        Group group;
        group.name = QStringLiteral("个人信息");
        group.groupId = QStringLiteral("sys02");
        // The ID-card field mixes a picture already on a server with a local file. Only the local
        // file should be uploaded.
        group.items << field("shenfenzhengzhao", "身份证照片", "MDPhotoField",
                             "http://127.0.0.1:9/old.jpg<qzt>" + local)
                    << field("custom_geren", "个人照片", "DDPhotoField", local, 0, false)
                    << field("custom_jiguan", "籍贯", "TextField", "成都", 0, false);
        // The custom text field's index must be passed through into its customFields entry.
        group.items[2].index = 3;
        StaffFileMessageEditWidget editor;
        QSignalSpy saved(&editor, &ArchiveEditWidget::modifySuccess);
        editor.setData(group, 500001);
        editor.saveData();
        QTRY_COMPARE(saved.count(), 1);
        const QList<FakeServer::Request> ups = m_server.requestsTo("app/upphoto");
        // Two local pictures, one in the ID-card field and one in the custom photo field, give
        // exactly two uploads. Every upload is sent with type 11.
        QCOMPARE(ups.size(), 2);
        for (const FakeServer::Request &u : ups)
            QCOMPARE(u.parts.value("type").content, QByteArray("11"));
        const QJsonObject body = bodyOf(m_server.requestsTo("p/archives/updatePersonalInfo").first());
        QCOMPARE(body.value("userid").toInt(), 500001);
        const QString idCards = body.value("shenfenzhengzhao").toString();
        // The existing address comes first and the uploaded one second, joined by a single comma.
        QVERIFY(idCards.startsWith("http://127.0.0.1:9/old.jpg,http://127.0.0.1:9/up/"));
        QCOMPARE(idCards.count(','), 1);
        const QJsonArray custom = body.value("customFields").toArray();
        // The system field goes at the top level under its code. The two custom fields (the photo,
        // then the text) go into customFields.
        QCOMPARE(custom.size(), 2);
        QVERIFY(custom.at(0).toObject().value("value").toString().startsWith("http://127.0.0.1:9/up/"));
        // The entry's groupId is sys01, taken from the helper's default item group, not from the
        // group's sys02.
        QCOMPARE(custom.at(1).toObject(), (QJsonObject{{"groupId", "sys01"},
                                                       {"fieldCode", "custom_jiguan"},
                                                       {"fieldName", "籍贯"},
                                                       {"value", "成都"},
                                                       {"index", 3}}));
    }

    void failedUploadSendsNothing()
    {
        // Every upload is answered with status 500, so the save must stop after the first upload
        // attempt.
        m_server.on("app/upphoto", FakeServer::envelope(QJsonValue(), 500, QStringLiteral("存储已满")));
        Group group;
        group.name = QStringLiteral("银行卡信息");
        group.groupId = QStringLiteral("sys04");
        group.items << field("yinhangkazhao", "银行卡照片", "DDPhotoField", picture("bank.jpg"));
        StaffFileMessageEditWidget editor;
        QSignalSpy saved(&editor, &ArchiveEditWidget::modifySuccess);
        editor.setData(group, 9);
        editor.saveData();
        // The wait is on the upload attempt first, so the alert and the missing save request are
        // checked only after the failure.
        QTRY_COMPARE(m_server.count("app/upphoto"), 1);
        QVERIFY(m_probe->waitForAlerts(1));
        QVERIFY(m_probe->alertTexts().contains(QStringLiteral("图片上传失败，请重新保存！")));
        QTest::qWait(100);
        // No save request may follow a failed upload, and modifySuccess must not fire.
        QCOMPARE(m_server.count("p/archives/updateBankInfo"), 0);
        QCOMPARE(saved.count(), 0);
        QVERIFY(editor.saveButton()->isEnabled()); // the form stays for another try
    }

    // Combination groups: the first record adds blank copies, others remove
    // themselves; the body lists the records in row order.
    void combinationRecords()
    {
        m_server.on("p/archives/updateContractInfo", FakeServer::envelope(QJsonValue()));
        const QString options =
            QStringLiteral(R"([{"label":"劳动合同","value":"10001"},{"label":"实习协议","value":"10002"}])");
        // Both records are required in both fields. Their select values map to different options.
        QList<Item> first{field("bianhao", "合同编号", "TextField", "HT-1", 1),
                          field("leixing", "合同类型", "DDSelectField", "10002", 1, true, options)};
        QList<Item> second{field("bianhao", "合同编号", "TextField", "HT-2", 1),
                           field("leixing", "合同类型", "DDSelectField", "10001", 1, true, options)};
        Group group;
        group.name = QStringLiteral("合同信息");
        group.groupId = QStringLiteral("sys05");
        group.combination = true;
        group.records << first << second;
        StaffFileCombinationMessageEditWidget editor;
        QSignalSpy saved(&editor, &ArchiveEditWidget::modifySuccess);
        editor.setData(group, 77);
        QCOMPARE(editor.rows().size(), 2);
        // Only the first row shows an add button and has no delete button. The second row has no
        // add button.
        QVERIFY(!editor.rows().at(0)->addButton()->isHidden());
        QVERIFY(editor.rows().at(0)->deleteButton()->isHidden());
        QVERIFY(editor.rows().at(1)->addButton()->isHidden());

        // Adding appends a blank record at the end, as row 2, whose first component is the empty
        // number field.
        editor.rows().at(0)->addButton()->click();
        QCOMPARE(editor.rows().size(), 3);
        const auto *blank = qobject_cast<StaffFileComponent_LineEdit *>(editor.rows().at(2)->components().first());
        QVERIFY(blank);
        QVERIFY(blank->lineEdit()->text().isEmpty());

        // The blank record asks for its required number first.
        editor.saveData();
        QVERIFY(m_probe->waitForAlerts(1));
        QCOMPARE(m_probe->alertTexts(), QStringList{QStringLiteral("请填写（合同编号）信息")});
        blank->lineEdit()->setText(QStringLiteral("HT-3"));
        m_probe->clear();
        editor.saveData();
        QVERIFY(m_probe->waitForAlerts(1));
        // After the blank number is filled in, the same record's empty required type is reported
        // next.
        QCOMPARE(m_probe->alertTexts(), QStringList{QStringLiteral("请填写（合同类型）信息")});

        // Deleting row 1 removes the HT-2 record, so the filled-in blank record moves up to row 1.
        editor.rows().at(1)->deleteButton()->click();
        QCOMPARE(editor.rows().size(), 2);
        auto *type = qobject_cast<StaffFileComponent_Combobox *>(editor.rows().at(1)->components().at(1));
        // Index 1 must select 10001, as the expected body shows, which fits an empty entry at
        // index 0.
        type->comboBox()->setCurrentIndex(1);
        type->comboboxChange();
        editor.saveData();
        QTRY_COMPARE(saved.count(), 1);
        const QJsonObject body = bodyOf(m_server.requestsTo("p/archives/updateContractInfo").first());
        QCOMPARE(body.value("groupId").toString(), QStringLiteral("sys05"));
        QCOMPARE(body.value("userid").toInt(), 77);
        // sections lists each record as a map from field code to value, in row order after the
        // deletion.
        QCOMPARE(body.value("sections").toArray(),
                 (QJsonArray{QJsonObject{{"bianhao", "HT-1"}, {"leixing", "10002"}},
                             QJsonObject{{"bianhao", "HT-3"}, {"leixing", "10001"}}}));
    }

    // The detail pages read the archive reply into groups.
    void parseArchiveReply()
    {
        // The reply has two groups and a non-object entry that must be dropped. The first group's
        // sectionList holds objects, plus a number that is skipped. The second group's sectionList
        // holds arrays, one per record.
        const QJsonArray reply{
            QJsonObject{
                {"name", "岗位信息"},
                {"groupId", "sys01"},
                {"sectionList",
                 QJsonArray{QJsonObject{{"fieldCode", "gonghao"}, {"value", "A1"}, {"required", 1}}, QJsonValue(3)}}},
            QJsonObject{{"name", "合同信息"},
                        {"groupId", "sys05"},
                        {"sectionList", QJsonArray{QJsonArray{QJsonObject{{"fieldCode", "b"}, {"index", 0}}},
                                                   QJsonArray{QJsonObject{{"fieldCode", "b"}, {"index", 1}}}}}},
            QJsonValue("noise")};
        const QList<Group> groups = PersonalFileMessage_Model::parseGroups(reply);
        QCOMPARE(groups.size(), 2);
        // A sectionList of objects gives a plain group of items. A sectionList of arrays gives a
        // combination group of records.
        QVERIFY(!groups.at(0).combination);
        QCOMPARE(groups.at(0).items.size(), 1);
        QCOMPARE(groups.at(0).items.first().required, 1);
        QVERIFY(groups.at(1).combination);
        QCOMPARE(groups.at(1).records.size(), 2);
        // Each item's index is read from the reply, so the second record's first item has index 1.
        QCOMPARE(groups.at(1).records.at(1).first().index, 1);
    }
};

// Creates the application object that the widgets need, then runs every slot of the fixture.
QTEST_MAIN(TestArchives)
#include "tst_archives.moc"
