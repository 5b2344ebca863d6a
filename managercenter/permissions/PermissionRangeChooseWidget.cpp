/*
 * Maps data-range codes to combo texts and back, and shows a stored range without emitting through
 * setData. A user choice arrives through comboboxCilck, which emits backChoose with the range code
 * and the chosen departments as JSON. Choosing "指定部门" opens a dialog holding a
 * person-or-department chooser. When that dialog closes, showChosen updates the label and emits
 * again. m_chosen holds the departments between these steps.
 */
#include "PermissionRangeChooseWidget.h"
#include "ui_PermissionRangeChooseWidget.h"

#include "CommonAddWidget.h"
#include "CustomComboBox.h"
#include "DataCenter.h"
#include "JointSale_PersonOrDepartmentChooseWidget.h"
#include "NetRequestObjecet.h"
#include "PersonOrDepartmentChooseWidget.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
const char *const kWholeCompany = "全公司";
const char *const kDefaultRange = "默认范围";
const char *const kOwnStore = "仅所在门店";
const char *const kSelf = "仅自己";
const char *const kManagedArea = "所在管理区域";
const char *const kDeptAndBelow = "所在部门及下级部门";
const char *const kChosenDepts = "指定部门";
const char *const kOwnDept = "仅所在部门";

// The range texts are stored as UTF-8 bytes; every comparison and display goes through this
// conversion.
QString t(const char *s)
{
    return QString::fromUtf8(s);
}
} // namespace

PermissionRangeChooseWidget::PermissionRangeChooseWidget(QWidget *parent)
    : QWidget(parent), ui(new Ui::PermissionRangeChooseWidget)
{
    ui->setupUi(this);
    // Five choices by default; setFourChoices rebuilds the list without "仅自己".
    ui->comboBox_range->addItems({t(kWholeCompany), t(kDeptAndBelow), t(kOwnDept), t(kChosenDepts), t(kSelf)});
    CustomComboBox::applyRowHeight(ui->comboBox_range, 30);
    ui->label_bumens->hide();
    // activated is emitted only for user choices, not for setCurrentIndex, so setData stays
    // silent.
    connect(ui->comboBox_range, QOverload<int>::of(&QComboBox::activated), this,
            &PermissionRangeChooseWidget::comboboxCilck);
    // Clicking the department label opens the chooser again with the current choice ticked.
    connect(ui->label_bumens, &OmitLabel::click, this, &PermissionRangeChooseWidget::chooseBuMen);
}

PermissionRangeChooseWidget::~PermissionRangeChooseWidget()
{
    delete ui;
}

void PermissionRangeChooseWidget::setFourChoices()
{
    // Clearing resets the current index, so after this the first choice, "全公司", is shown.
    ui->comboBox_range->clear();
    ui->comboBox_range->addItems({t(kWholeCompany), t(kDeptAndBelow), t(kOwnDept), t(kChosenDepts)});
    CustomComboBox::applyRowHeight(ui->comboBox_range, 30);
}

QString PermissionRangeChooseWidget::textForCode(int code, int itemId)
{
    switch (code) {
    case 0:
        // Neither list built in this file contains "默认范围", so for item 132 with code 0, setData
        // finds no index and leaves the combo as it was.
        return itemId == 132 ? t(kDefaultRange) : t(kWholeCompany);
    case 1:
        return t(kOwnDept);
    case 2:
        return t(kSelf);
    case 3:
        return t(kDeptAndBelow);
    // Codes 3 and 4 share one text, and codeForText turns that text into 4.
    case 4:
        return t(kDeptAndBelow);
    case 5:
        return t(kChosenDepts);
    case 6:
        return t(kOwnDept);
    default:
        return t(kWholeCompany);
    }
}

int PermissionRangeChooseWidget::codeForText(const QString &text)
{
    // "仅所在门店" and "所在管理区域" are not among the combo's choices here, so from the combo these codes
    // are never produced.
    if (text == t(kOwnStore))
        return 1;
    if (text == t(kSelf))
        return 2;
    if (text == t(kManagedArea))
        return 3;
    if (text == t(kDeptAndBelow))
        return 4;
    if (text == t(kChosenDepts))
        return 5;
    if (text == t(kOwnDept))
        return 6;
    return 0; // "全公司", "默认范围" and anything else
}

QString PermissionRangeChooseWidget::departmentsText(const QList<QVariantMap> &chosen)
{
    QStringList parts;
    for (const QVariantMap &d : chosen) {
        if (d.value(QStringLiteral("hideData")).toBool())
            continue;
        // Names are cut to 40 characters before the "(含以下)" suffix is added.
        QString name = d.value(QStringLiteral("dept_name")).toString().left(40);
        if (d.value(QStringLiteral("with_down")).toBool())
            name += QStringLiteral("(含以下)");
        parts << name;
    }
    return parts.join(QLatin1Char(';'));
}

QString PermissionRangeChooseWidget::toJsonText(const QList<QVariantMap> &chosen)
{
    QJsonArray a;
    for (const QVariantMap &d : chosen)
        a.append(QJsonObject::fromVariantMap(d));
    // Each map becomes one JSON object in a compact array; an empty list gives "[]".
    return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
}

int PermissionRangeChooseWidget::currentCode() const
{
    return codeForText(ui->comboBox_range->currentText());
}

QString PermissionRangeChooseWidget::currentText() const
{
    return ui->comboBox_range->currentText();
}

void PermissionRangeChooseWidget::setData(int range, const QString &bumens, int itemId)
{
    m_itemId = itemId;
    // Every set starts clean: the departments of the job shown before must
    // neither stay listed nor be offered to the chooser again.
    m_chosen.clear();
    ui->label_bumens->setText(QString());
    ui->label_bumens->hide();
    // For example, code 3 gives "所在部门及下级部门", which is index 1 in the five-choice list.
    const int index = ui->comboBox_range->findText(textForCode(range, itemId));
    if (index >= 0)
        ui->comboBox_range->setCurrentIndex(index);
    // The departments are read only when the stored range resolves to "指定部门"; otherwise the label
    // stays empty and hidden.
    if (ui->comboBox_range->currentText() != t(kChosenDepts) || index < 0)
        return;
    m_chosen = NetRequestObjecet::jsonToMapList(bumens);
    ui->label_bumens->setText(departmentsText(m_chosen));
    ui->label_bumens->show();
}

void PermissionRangeChooseWidget::comboboxCilck()
{
    const int code = currentCode();
    // Code 5 is "指定部门".
    if (code == 5) {
        ui->label_bumens->show();
        // The dialog opens, and backChoose below is still emitted at once with the current
        // m_chosen; showChosen emits again when the dialog closes.
        chooseBuMen();
    } else {
        m_chosen.clear();
        ui->label_bumens->setText(QString());
        ui->label_bumens->hide();
    }
    // Emitted on every activation, including reselecting the same choice.
    emit backChoose(code, toJsonText(m_chosen));
}

void PermissionRangeChooseWidget::chooseBuMen()
{
    // m_dialog is a QPointer and goes null once the dialog is destroyed; a click while the dialog
    // is open does nothing.
    if (m_dialog)
        return;
    bool idOk = false;
    const qlonglong companyId = DataCenter::CompanyID.toLongLong(&idOk);
    // The joint-sale chooser is used only when the company id parses to a positive number equal to
    // the joint-sale company id.
    const bool jointSale = idOk && companyId > 0 && DataCenter::JointSaleCompanyId == DataCenter::CompanyID;
    PersonOrDepartmentChooseBase *chooser = nullptr;
    if (jointSale)
        chooser = new JointSale_PersonOrDepartmentChooseWidget(nullptr, true);
    else
        chooser = new PersonOrDepartmentChooseWidget(nullptr, true);

    auto *dialog = new CommonAddWidget(this, QStringLiteral("main"), true);
    m_dialog = dialog;
    dialog->resizeContent(700, 550);
    dialog->setTitleAndShade(QStringLiteral("选择指定部门"), nullptr, QColor(0, 0, 0, 30), 1, true);
    dialog->setContentWidget(0, chooser);
    // Only a confirmed choice replaces m_chosen; cancelling closes the dialog and leaves the
    // previous choice.
    connect(chooser, &PersonOrDepartmentChooseBase::backChoose, this, [this, dialog](QList<QVariantMap> list, QString) {
        m_chosen = list;
        dialog->closeWidget();
    });
    connect(chooser, &PersonOrDepartmentChooseBase::closeWidget, dialog, &CommonAddWidget::closeWidget);
    // Confirm and cancel both end in showChosen.
    connect(dialog, &CommonAddWidget::hasClose, this, &PermissionRangeChooseWidget::showChosen);
    // The previous departments are pre-ticked. Type 0 with multiple set allows several departments
    // and no people (see isCheckableRow).
    chooser->setHadChooseData(m_chosen);
    chooser->setChooseType(0, true, 0);
    dialog->show();
}

void PermissionRangeChooseWidget::showChosen()
{
    // An empty choice falls back to "全公司", so the range never stays "指定部门" with no departments;
    // setCurrentText does not emit activated.
    if (m_chosen.isEmpty()) {
        ui->comboBox_range->setCurrentText(t(kWholeCompany));
        ui->label_bumens->setText(QString());
        ui->label_bumens->hide();
    } else {
        ui->label_bumens->setText(departmentsText(m_chosen));
        ui->label_bumens->show();
    }
    emit backChoose(currentCode(), toJsonText(m_chosen));
}
