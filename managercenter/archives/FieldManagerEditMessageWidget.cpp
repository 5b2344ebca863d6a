/*
 * A panel that slides in from the right to add or edit one field definition: its name, type, tip
 * text or select options, and required flag. setData() switches between new and edit mode. Edit
 * mode locks the type, locks what a system field may not change, and shows a field of unknown type
 * for viewing only. comboboxChange() shows the tip row for type index 0 and the options row for
 * index 1. Options are added through a small dialog whose text becomes a chip with a fresh numeric
 * value. saveData() validates, builds the JSON body and posts to the add or update URL chosen by
 * m_type, emitting closeWidget() then modifySuccess() on success.
 */
#include "FieldManagerEditMessageWidget.h"

#include "AddNewTagWidget.h"
#include "AlertWidget.h"
#include "ApplicationItemChooseView.h"
#include "ArchiveComponents.h"
#include "CommonAddWidget.h"
#include "CustomComboBox.h"
#include "NetRequestObjecet.h"
#include "PageRequest.h"
#include "PersonalFileMessage_Model.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
const int kPanelWidth = 520;
const QString kNameDisabledStyle =
    QStringLiteral("border: 1px solid rgb(231,231,231);border-radius: 4px;color:rgb(121,121,121);");
} // namespace

FieldManagerEditMessageWidget::FieldManagerEditMessageWidget(int type, QWidget *parent)
    : QWidget(parent), m_type(type == 1 ? 1 : 0)
{
    setObjectName(QStringLiteral("FieldManagerEditMessageWidget"));
    m_background = new QWidget(this);
    m_background->setObjectName(QStringLiteral("widget_background"));
    m_background->setAttribute(Qt::WA_StyledBackground, true);
    m_background->setStyleSheet(QStringLiteral("#widget_background{background-color:rgba(0,0,0,30);}"));
    // The shaded background is watched so that a press outside the panel can close the editor.
    m_background->installEventFilter(this);

    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("widget_panel"));
    m_panel->setAttribute(Qt::WA_StyledBackground, true);
    m_panel->setFixedWidth(kPanelWidth);
    m_panel->setStyleSheet(QStringLiteral(
        "#widget_panel{background:white;}"
        "QLabel{font:13px \"微软雅黑\";color:rgb(60,60,60);}"
        "QLineEdit{border:1px solid rgb(221,221,221);border-radius:4px;padding:0px 6px;font:13px \"微软雅黑\";}"
        "QLineEdit:disabled{border: 1px solid rgb(231,231,231);color:rgb(121,121,121);}"
        "QComboBox{border:1px solid rgb(221,221,221);border-radius:4px;padding:0px 6px;font:13px \"微软雅黑\";"
        "color:rgb(60,60,60);}"
        "QComboBox::drop-down{border:0px;width:20px;}"
        "QRadioButton{font:13px \"微软雅黑\";color:rgb(60,60,60);}"));
    auto *panel = new QVBoxLayout(m_panel);
    panel->setContentsMargins(30, 24, 30, 30);
    panel->setSpacing(18);

    m_title = new QLabel(m_panel);
    m_title->setObjectName(QStringLiteral("label_title"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setStyleSheet(QStringLiteral("QLabel{font:15px \"微软雅黑\";color:rgb(40,40,40);font-weight:bold;}"));
    panel->addWidget(m_title);

    // Name.
    auto *nameBox = new QWidget(m_panel);
    auto *nameCol = new QVBoxLayout(nameBox);
    nameCol->setContentsMargins(0, 0, 0, 0);
    nameCol->setSpacing(4);
    m_name = new QLineEdit(nameBox);
    m_name->setObjectName(QStringLiteral("lineEdit_name"));
    m_name->setPlaceholderText(QStringLiteral("请输入字段名称"));
    m_name->setFixedHeight(32);
    m_name->setMaxLength(30);
    ArchiveComponents::greyPlaceholder(m_name);
    m_nameNote = new QLabel(QStringLiteral("系统字段，不支持修改名称"), nameBox);
    m_nameNote->setObjectName(QStringLiteral("label_nameNote"));
    m_nameNote->setStyleSheet(QStringLiteral("QLabel{color:rgb(150,150,150);font:12px \"微软雅黑\";}"));
    nameCol->addWidget(m_name);
    nameCol->addWidget(m_nameNote);
    panel->addWidget(makeRow(QStringLiteral("字段名称："), true, nameBox));

    // Type.
    auto *typeBox = new QWidget(m_panel);
    auto *typeCol = new QVBoxLayout(typeBox);
    typeCol->setContentsMargins(0, 0, 0, 0);
    typeCol->setSpacing(4);
    m_combo = new CustomComboBox(typeBox);
    m_combo->setObjectName(QStringLiteral("comboBox_type"));
    m_combo->setFixedHeight(32);
    // The combo's index order follows typeTexts(). The rest of the class treats index 0 as the
    // text type and index 1 as the select type, and maps indexes to codes through typeOfIndex()
    // and indexOfType().
    m_combo->addItems(FieldManagerList_Model::typeTexts());
    m_typeNote = new QLabel(typeBox);
    m_typeNote->setObjectName(QStringLiteral("label_typeNote"));
    m_typeNote->setTextFormat(Qt::PlainText);
    m_typeNote->setWordWrap(true);
    m_typeNote->setStyleSheet(QStringLiteral("QLabel{color:rgb(255,0,0);font:12px \"微软雅黑\";}"));
    typeCol->addWidget(m_combo);
    typeCol->addWidget(m_typeNote);
    panel->addWidget(makeRow(QStringLiteral("字段类型："), true, typeBox));

    // Tip text.
    m_tip = new QLineEdit(m_panel);
    m_tip->setObjectName(QStringLiteral("lineEdit_tip"));
    m_tip->setPlaceholderText(QStringLiteral("请输入字段备注，以便员工理解如何录入"));
    m_tip->setFixedHeight(32);
    m_tip->setMaxLength(100);
    ArchiveComponents::greyPlaceholder(m_tip);
    m_tipRow = makeRow(QStringLiteral("提示文字："), false, m_tip);
    panel->addWidget(m_tipRow);

    // Options.
    auto *optBox = new QWidget(m_panel);
    auto *optCol = new QVBoxLayout(optBox);
    optCol->setContentsMargins(0, 6, 0, 0);
    optCol->setSpacing(8);
    m_options = new ApplicationItemChooseView(optBox);
    m_options->setObjectName(QStringLiteral("optionView"));
    m_addOption = new QLabel(QStringLiteral("添加>"), optBox);
    m_addOption->setObjectName(QStringLiteral("label_addOption"));
    m_addOption->setCursor(Qt::PointingHandCursor);
    m_addOption->setStyleSheet(QStringLiteral("QLabel{color:rgb(12,147,235);font:13px \"微软雅黑\";}"));
    // The label acts as a link: its presses reach eventFilter(), which opens the add-option
    // dialog.
    m_addOption->installEventFilter(this);
    m_optionsNote = new QLabel(QStringLiteral("系统字段，不支持修改选项内容"), optBox);
    m_optionsNote->setObjectName(QStringLiteral("label_optionsNote"));
    m_optionsNote->setStyleSheet(QStringLiteral("QLabel{color:rgb(150,150,150);font:12px \"微软雅黑\";}"));
    optCol->addWidget(m_options);
    optCol->addWidget(m_addOption, 0, Qt::AlignLeft);
    optCol->addWidget(m_optionsNote);
    m_optionsRow = makeRow(QStringLiteral("选择项："), false, optBox);
    panel->addWidget(m_optionsRow);

    // Required.
    auto *radioBox = new QWidget(m_panel);
    auto *radios = new QHBoxLayout(radioBox);
    radios->setContentsMargins(0, 0, 0, 0);
    radios->setSpacing(30);
    m_optional = new QRadioButton(QStringLiteral("选填"), radioBox);
    m_optional->setObjectName(QStringLiteral("radioButton_optional"));
    m_required = new QRadioButton(QStringLiteral("必填"), radioBox);
    m_required->setObjectName(QStringLiteral("radioButton_required"));
    // The button group makes the two radios exclusive. In new mode neither is checked, so a field
    // saved without a choice is sent as optional (required 0).
    auto *group = new QButtonGroup(this);
    group->addButton(m_optional);
    group->addButton(m_required);
    radios->addWidget(m_optional);
    radios->addWidget(m_required);
    radios->addStretch();
    panel->addWidget(makeRow(QStringLiteral("是否必填 ："), false, radioBox));
    panel->addStretch();

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(20);
    buttons->addStretch();
    m_save = new QPushButton(QStringLiteral("保存"), m_panel);
    m_save->setObjectName(QStringLiteral("pushButton_save"));
    m_save->setStyleSheet(QStringLiteral("QPushButton{border:0px;border-radius:4px;background:rgb(12,147,235);"
                                         "color:white;font:14px \"微软雅黑\";}"
                                         "QPushButton:hover{background:rgb(10,130,215);}"
                                         "QPushButton:disabled{background:rgb(180,180,180);}"));
    m_cancel = new QPushButton(QStringLiteral("取消"), m_panel);
    m_cancel->setObjectName(QStringLiteral("pushButton_cancel"));
    m_cancel->setStyleSheet(QStringLiteral("QPushButton{border:1px solid rgb(221,221,221);border-radius:4px;"
                                           "background:white;color:rgb(80,80,80);font:14px \"微软雅黑\";}"));
    for (QPushButton *b : {m_save, m_cancel}) {
        b->setFixedSize(100, 34);
        b->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    panel->addLayout(buttons);

    // The notes stay hidden until setData() finds a system field or setReadOnly() finds an unknown
    // type.
    m_nameNote->hide();
    m_optionsNote->hide();
    m_typeNote->hide();
    connect(m_cancel, &QPushButton::clicked, this, &FieldManagerEditMessageWidget::closeWidget);
    // activated fires only on a user's choice, not on setCurrentIndex(). setData() therefore calls
    // comboboxChange() itself after changing the index.
    connect(m_combo, QOverload<int>::of(&QComboBox::activated), this, &FieldManagerEditMessageWidget::comboboxChange);
    connect(m_save, &QPushButton::clicked, this, &FieldManagerEditMessageWidget::saveData);
    // Sets the rows for the combo's starting index, so a new field opens with only the rows that
    // index needs.
    comboboxChange();
}

QWidget *FieldManagerEditMessageWidget::makeRow(const QString &caption, bool star, QWidget *field)
{
    auto *row = new QWidget(m_panel);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    auto *label = new QLabel(row);
    label->setFixedWidth(90);
    label->setAlignment(Qt::AlignRight | Qt::AlignTop);
    label->setContentsMargins(0, 7, 0, 0);
    // Only the star is markup. The caption is inserted as given, and every caller passes a fixed
    // literal.
    label->setText(star ? QStringLiteral("<span style=\"color:#ff0000;\">*</span>%1").arg(caption) : caption);
    h->addWidget(label, 0, Qt::AlignTop);
    h->addWidget(field, 1);
    return row;
}

void FieldManagerEditMessageWidget::setData(bool isNew, const FieldGroupId &groupId, const FieldGroupName &groupName,
                                            const QVariantMap &map)
{
    m_isNew = isNew;
    m_groupId = groupId.value;
    m_item = FieldManagerList_Model::fromMap(map);
    if (isNew) {
        // A new field only gets its title, cut to 40 characters of the group name. The combo stays
        // enabled and the other inputs keep their blank defaults.
        m_title->setText(QStringLiteral("新增%1字段").arg(groupName.value.left(40)));
        return;
    }
    m_title->setText(QStringLiteral("编辑%1字段").arg(m_item.fieldName.left(40)));
    m_name->setText(m_item.fieldName);
    // indexOfType() gives a negative index for a type the combo does not list. The combo is then
    // left as it is, and setReadOnly() runs at the end.
    const int index = FieldManagerList_Model::indexOfType(m_item.fieldType);
    if (index >= 0)
        m_combo->setCurrentIndex(index);
    if (index == 0) {
        m_tip->setText(m_item.optionText);
    } else if (index == 1) {
        // Options count as locked for a system field that may not modify them. Each chip carries
        // that flag under "defalut", and "modify" is false for every chip.
        const bool locked = m_item.systemFlag && !m_item.modifyOptions;
        QList<QVariantMap> chips;
        for (const QVariantMap &o : PersonalFileMessage_Model::options(m_item.optionText)) {
            const QString label = o.value(QStringLiteral("label")).toString();
            chips.append({{QStringLiteral("label"), label},
                          {QStringLiteral("value"), o.value(QStringLiteral("value"))},
                          {QStringLiteral("title"), label},
                          {QStringLiteral("defalut"), locked},
                          {QStringLiteral("modify"), false}});
        }
        m_options->setHouseBookItem(chips, 4);
    }
    // Needed because setCurrentIndex() above does not emit activated, so the rows would otherwise
    // still match the old index.
    comboboxChange();
    (m_item.required == 1 ? m_required : m_optional)->setChecked(true);
    // An edit cannot change the type; saveData() sends m_item.fieldType whatever the combo shows.
    m_combo->setEnabled(false);
    // The grey text rule is put in front of the combo's existing style sheet, so the disabled
    // combo reads as inactive.
    m_combo->setStyleSheet(QStringLiteral("QComboBox {color: rgb(121, 121, 121);}") + m_combo->styleSheet());
    if (m_item.systemFlag) {
        m_nameNote->show();
        m_name->setEnabled(false);
        m_name->setStyleSheet(kNameDisabledStyle);
        if (!m_item.modifyOptions) {
            m_addOption->hide();
            m_optionsNote->show();
        }
    }
    // setReadOnly() runs last so its hiding wins over the visibility comboboxChange() set just
    // above.
    if (index < 0)
        setReadOnly(m_item.fieldType);
}

void FieldManagerEditMessageWidget::setReadOnly(const QString &fieldType)
{
    // Saving would have to send some type; sending a wrong one would
    // overwrite the field, so a type we do not know is shown only.
    m_editable = false;
    m_combo->hide();
    // The readable type name is preferred, with the raw code as the fallback, and the note is cut
    // to 40 characters.
    const QString shownType = m_item.typeName.isEmpty() ? fieldType : m_item.typeName;
    m_typeNote->setText(QStringLiteral("该字段的类型（%1）暂不支持在此编辑，仅供查看").arg(shownType.left(40)));
    m_typeNote->show();
    m_name->setEnabled(false);
    m_tipRow->hide();
    m_optionsRow->hide();
    m_optional->setEnabled(false);
    m_required->setEnabled(false);
    m_save->setEnabled(false);
}

QList<QVariantMap> FieldManagerEditMessageWidget::options() const
{
    return m_options->items();
}

void FieldManagerEditMessageWidget::comboboxChange()
{
    const int index = m_combo->currentIndex();
    // Once m_editable is false, both rows stay hidden whatever the index. This keeps a read-only
    // field from showing them again.
    m_tipRow->setVisible(m_editable && index == 0);
    m_optionsRow->setVisible(m_editable && index == 1);
}

void FieldManagerEditMessageWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // m_shown makes the slide run only on the first show. Later shows keep the panel where
    // resizeEvent() last placed it.
    if (m_shown)
        return;
    m_shown = true;
    // The panel starts just beyond the right edge, at x equal to the widget's width, so it slides
    // in from out of view.
    m_panel->setGeometry(width(), 0, m_panel->width(), height());
    m_panel->show();
    showMsg();
}

void FieldManagerEditMessageWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_background->setGeometry(rect());
    m_panel->setFixedHeight(height());
    // While the slide is running, its positions are left alone. Otherwise the panel is pinned
    // flush right once shown, or kept off-screen before that. Example: a width of 1200 with the
    // 520-wide panel puts it at x 680.
    if (!m_animation || m_animation->state() != QAbstractAnimation::Running)
        m_panel->move(m_shown ? width() - m_panel->width() : width(), 0);
}

void FieldManagerEditMessageWidget::showMsg()
{
    const int w = width();
    const int pw = m_panel->width();
    // The animation drives the panel's pos property. DeleteWhenStopped frees it when it finishes,
    // and resizeEvent() checks m_animation's state to avoid fighting it.
    auto *anim = new QPropertyAnimation(m_panel, "pos", this);
    anim->setDuration(1000);
    anim->setLoopCount(1);
    anim->setStartValue(QPoint(w, 0));
    for (int i = 1; i <= 9; ++i)
        anim->setKeyValueAt(i / 10.0, QPoint(w - pw / 10 * 10, 0));
    // The slide ends with the panel's right edge at the widget's right edge.
    anim->setEndValue(QPoint(w - pw, 0));
    m_animation = anim;
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

bool FieldManagerEditMessageWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        auto *me = static_cast<QMouseEvent *>(event);
        // The background covers the whole widget under the panel, so only presses left of the
        // panel's width count as outside and close the editor.
        if (watched == m_background && me->pos().x() < m_background->width() - m_panel->width()) {
            emit closeWidget();
            return true;
        }
        // Only a left-button press on the add label opens the dialog; other buttons pass on to the
        // default handling.
        if (watched == m_addOption && me->button() == Qt::LeftButton) {
            add_options();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FieldManagerEditMessageWidget::add_options()
{
    // While m_optionDialog is set, further clicks open no second dialog.
    if (m_optionDialog)
        return;
    auto *frame = new CommonAddWidget(nullptr, QStringLiteral("main"), true);
    frame->resizeContent(240, 130);
    frame->setTitleAndShade(QStringLiteral("添加选项"), nullptr, QColor(0, 0, 0, 30), 1, true);
    auto *tag = new AddNewTagWidget(nullptr);
    frame->setContentWidget(0, tag);
    QPointer<CommonAddWidget> guard(frame);
    // The dialog closes only when addOptionText() accepts the text. Rejected text leaves it open
    // after the warning, so the user can correct it.
    connect(tag, &AddNewTagWidget::sureClick, this, [this, tag, guard] {
        if (addOptionText(tag->text()) && guard)
            guard->closeWidget();
    });
    connect(tag, &AddNewTagWidget::closeWidget, frame, [guard] {
        if (guard)
            guard->closeWidget();
    });
    // Destroying the editor also closes an open option dialog, which has no parent of its own.
    connect(this, &QObject::destroyed, frame, [guard] {
        if (guard)
            guard->closeWidget();
    });
    m_optionDialog = frame;
    frame->show();
}

bool FieldManagerEditMessageWidget::addOptionText(const QString &typed)
{
    // Blanks are removed before any check, so text made only of spaces counts as empty.
    const QString text = NetRequestObjecet::removeBlank(typed);
    if (text.isEmpty()) {
        AlertWidget::warn(QStringLiteral("请填写内容"));
        return false;
    }
    // The length limit applies to the text after blank removal.
    if (text.size() > kMaxOptionLength) {
        AlertWidget::warn(QStringLiteral("选项字符字数不能超过10，请修改内容！"));
        return false;
    }
    m_options->insertHouseBookItemMap({{QStringLiteral("title"), text},
                                       {QStringLiteral("label"), text},
                                       {QStringLiteral("value"), getValue()},
                                       {QStringLiteral("modify"), false}});
    return true;
}

QString FieldManagerEditMessageWidget::nextValue(const QList<QVariantMap> &options)
{
    // Finds the largest numeric option value. Non-numbers are ignored, and the maximum qint64 is
    // excluded so adding 1 cannot overflow.
    qint64 largest = 0;
    for (const QVariantMap &o : options) {
        bool ok = false;
        const qint64 v = o.value(QStringLiteral("value")).toString().trimmed().toLongLong(&ok);
        if (ok && v > largest && v < std::numeric_limits<qint64>::max())
            largest = v;
    }
    // The result is never below 10001. Example: the values "10001", "10003" and "abc" give
    // "10004", and an empty list gives "10001".
    return QString::number(qMax<qint64>(largest, 10000) + 1);
}

QString FieldManagerEditMessageWidget::getValue()
{
    return nextValue(m_options->items());
}

void FieldManagerEditMessageWidget::saveData()
{
    if (!m_editable) {
        AlertWidget::warn(QStringLiteral("该字段的类型暂不支持编辑！"));
        return;
    }
    const QString name = NetRequestObjecet::removeBlank(m_name->text());
    // An edit keeps the field's own type, whatever the combo shows.
    const QString code = m_isNew ? FieldManagerList_Model::typeOfIndex(m_combo->currentIndex()) : m_item.fieldType;
    QString optionText;
    if (code == QLatin1String("TextField")) {
        optionText = m_tip->text();
    } else if (code == QLatin1String("DDSelectField")) {
        QVariantList list;
        for (const QVariantMap &o : m_options->items())
            list.append(QVariantMap{{QStringLiteral("label"), o.value(QStringLiteral("label")).toString()},
                                    {QStringLiteral("value"), o.value(QStringLiteral("value")).toString()}});
        // A select field needs at least two options; with fewer, the save stops here with a
        // warning.
        if (list.size() < 2) {
            AlertWidget::warn(QStringLiteral("请至少添加两项待选项目"));
            return;
        }
        // The options are sent as JSON text of label and value pairs. Every other type sends its
        // tip text, or an empty optionText.
        optionText = NetRequestObjecet::listToJson(list);
    }
    const int required = m_required->isChecked() ? 1 : 0;
    // The name is checked after the type-specific checks. So an empty name on a select field with
    // one option gets the options warning first.
    if (name.isEmpty()) {
        AlertWidget::warn(QStringLiteral("请填写字段名称"));
        return;
    }
    QVariantMap body{{QStringLiteral("groupId"), m_groupId},
                     {QStringLiteral("fieldName"), name},
                     {QStringLiteral("required"), required},
                     {QStringLiteral("fieldType"), code},
                     {QStringLiteral("optionText"), optionText}};
    // An edit also sends systemFlag, fieldCode and key so that the existing field is updated.
    if (!m_isNew) {
        body.insert(QStringLiteral("systemFlag"), m_item.systemFlag ? 1 : 0);
        body.insert(QStringLiteral("fieldCode"), m_item.fieldCode);
        body.insert(QStringLiteral("key"), m_item.key);
    }
    // The save button stays disabled until loadFinish turns it back on, which blocks double posts
    // while a request is pending.
    m_save->setEnabled(false);
    NetRequestObjecet *request = PageRequest::create(
        this,
        [this](const QJsonValue &) {
            emit closeWidget();
            emit modifySuccess();
        },
        PageRequest::dark(this));
    connect(request, &NetRequestObjecet::loadFinish, m_save, [this] { m_save->setEnabled(true); });
    // m_type picks between the two URL sets, and the last argument is true only when m_type is 1.
    request->request(m_isNew ? FieldManagerList_Model::addUrl(m_type) : FieldManagerList_Model::updateUrl(m_type), body,
                     NetRequestObjecet::Post, NetRequestObjecet::Json, m_type == 1);
}
