/*
 * Keeps the state of seven fixed permission items as one QVariantMap each in m_maps, indexed by
 * each item's position in itemIds(). Check boxes and range choosers write into those maps through
 * lambdas that are connected once in the constructor, and each change emits the whole list through
 * valueChange. setData overwrites the maps from a job's set and brings the widgets in line. Item 1
 * also owns a grid of job boxes whose checked job names are kept as a comma-joined "sons" string.
 * Unchecking item 1 clears those boxes and the string, and hides the grid.
 */
#include "PermissionBaseWidget.h"
#include "ui_PermissionBaseWidget.h"

#include "BaseMessage_SqlTable.h"
#include "PermissionRangeChooseWidget.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QSignalBlocker>

namespace {
// The job name a job box stands for (its shown text may differ: "&").
const char *const kJobName = "kv_job_name";
} // namespace

// The order here fixes the m_maps index, so indexOf(id) is both page position and map index. Every
// id here needs a box in itemBox, because dealValueChange and setData use the box without a null
// check.
const QList<int> &PermissionBaseWidget::itemIds()
{
    static const QList<int> ids = {1, 3, 5, 137, 143, 170, 175};
    return ids;
}

PermissionBaseWidget::PermissionBaseWidget(QWidget *parent) : QWidget(parent), ui(new Ui::PermissionBaseWidget)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_StyledBackground);
    // Seeds one map per item holding only its id, so m_maps[i] exists for every index before any
    // signal arrives.
    for (int id : itemIds())
        m_maps << QVariantMap{{QStringLiteral("id"), id}};
    ui->help_acount->setTipId(107);
    ui->help_computer->setTipId(108);
    ui->help_pay->setTipId(109);
    ui->help_quit_company->setTipId(231);
    ui->help_forbidModify_name->setTipId(237);
    ui->help_log_see->setTipId(265);
    ui->help_mgrBusinessSchoolVideo->setTipId(270);
    // The three range choosers line up in one column.
    for (int id : {1, 3, 170})
        itemBox(id)->setMinimumWidth(120);
    ui->range_acount->setFourChoices();
    ui->range_computer->setFourChoices();
    // The connections are made once, here. A second call would connect each box again and emit
    // twice per click.
    dealValueChange();

    m_jobLayout = ui->gridLayout_jobs;
    m_jobWidget = ui->widget_jobs;
    BaseMessage_SqlTable jobs;
    // Job boxes are built from the local job-name table. Their container starts hidden until item
    // 1 is selected.
    addBoxs(m_jobBoxes, m_jobLayout, 1, jobs.jobNames());
    ui->widget_jobs->hide();
}

PermissionBaseWidget::~PermissionBaseWidget()
{
    delete ui;
}

QList<QVariantMap> PermissionBaseWidget::items() const
{
    return m_maps;
}

int PermissionBaseWidget::indexOf(int itemId) const
{
    // Gives -1 for an id that is not one of the seven.
    return itemIds().indexOf(itemId);
}

QCheckBox *PermissionBaseWidget::itemBox(int itemId) const
{
    switch (itemId) {
    case 1:
        return ui->checkBox_acount;
    case 3:
        return ui->checkBox_computer;
    case 5:
        return ui->checkBox_pay;
    case 137:
        return ui->checkBox_quit_company;
    case 143:
        return ui->checkBox_forbidModify_name;
    case 170:
        return ui->checkBox_log_see;
    case 175:
        return ui->checkBox_mgrBusinessSchoolVideo;
    default:
        return nullptr;
    }
}

PermissionRangeChooseWidget *PermissionBaseWidget::rangeChooser(int itemId) const
{
    // Null for ids 5, 137, 143 and 175, which have no data range. The callers use the null to skip
    // range handling.
    switch (itemId) {
    case 1:
        return ui->range_acount;
    case 3:
        return ui->range_computer;
    case 170:
        return ui->range_log_see;
    default:
        return nullptr;
    }
}

QWidget *PermissionBaseWidget::jobContainer() const
{
    return ui->widget_jobs;
}

void PermissionBaseWidget::emitChange()
{
    emit valueChange(m_maps);
}

void PermissionBaseWidget::dealValueChange()
{
    for (int id : itemIds()) {
        const int i = indexOf(id);
        // The index i is captured when the connection is made; it stays right because itemIds
        // never changes. A click on item 1 also shows the job grid, or on uncheck clears the job
        // boxes and "sons", before the list is emitted.
        connect(itemBox(id), &QCheckBox::clicked, this, [this, id, i](bool checked) {
            m_maps[i].insert(QStringLiteral("selected"), checked);
            if (id == 1)
                changeFollow(m_jobWidget, m_jobBoxes, m_maps[i], checked);
            emitChange();
        });
        if (PermissionRangeChooseWidget *range = rangeChooser(id)) {
            // A range choice stores both the code and the department string in the item's map,
            // then sends the whole seven-item list.
            connect(range, &PermissionRangeChooseWidget::backChoose, this, [this, i](int code, QString bumens) {
                m_maps[i].insert(QStringLiteral("range"), code);
                m_maps[i].insert(QStringLiteral("bumens"), bumens);
                emitChange();
            });
        }
    }
}

void PermissionBaseWidget::setData(const QVariantList &content)
{
    // Items the new job's set lacks are reset rather than left showing the
    // previous job's state; they cannot be saved, so they are disabled.
    QList<bool> present;
    // Example: content holding only id 3 leaves item 3's map as sent, resets the other six to just
    // their id, and unchecks and disables their boxes.
    for (int id : itemIds()) {
        m_maps[indexOf(id)] = QVariantMap{{QStringLiteral("id"), id}};
        present << false;
    }
    for (const QVariant &v : content) {
        const QVariantMap item = v.toMap();
        const int i = indexOf(item.value(QStringLiteral("id")).toInt());
        // Entries with an id not on the page are skipped. A later entry with the same id replaces
        // an earlier one.
        if (i < 0 || item.isEmpty())
            continue;
        m_maps[i] = item;
        present[i] = true;
    }
    for (int id : itemIds()) {
        const int i = indexOf(id);
        QVariantMap &map = m_maps[i];
        const bool selected = present[i] && map.value(QStringLiteral("selected")).toBool();
        QCheckBox *box = itemBox(id);
        {
            // The box's own signals are held off while the loaded state is applied.
            const QSignalBlocker block(box);
            box->setChecked(selected);
        }
        box->setEnabled(present[i]);
        if (PermissionRangeChooseWidget *range = rangeChooser(id)) {
            // The range widget is set even for an absent item. It then gets range 0 and an empty
            // department string rather than keeping the previous job's values.
            range->setData(map.value(QStringLiteral("range")).toInt(), map.value(QStringLiteral("bumens")).toString(),
                           id);
            range->setEnabled(present[i]);
        }
        // A selected item 1 gets its job boxes checked from "sons" and its grid shown. A present
        // but unselected item 1 has its boxes and "sons" cleared. An absent one has its boxes
        // cleared and its grid hidden, and its map is left alone.
        if (id == 1) {
            if (selected)
                setDeHaveChoose(map.value(QStringLiteral("sons")).toString(), m_jobBoxes);
            if (present[i])
                changeFollow(m_jobWidget, m_jobBoxes, map, selected);
            else {
                setDeHaveChoose(QString(), m_jobBoxes);
                m_jobWidget->hide();
            }
        }
    }
}

void PermissionBaseWidget::setDeHaveChoose(QString allSons, QList<QCheckBox *> list)
{
    // Matching uses the full job name kept in the property, not the shown text, which may be cut
    // or have doubled '&'. Example: "a,,b" splits into a and b; boxes named a or b are checked and
    // all others unchecked.
    const QStringList parts = allSons.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (QCheckBox *box : list)
        box->setChecked(parts.contains(box->property(kJobName).toString()));
}

void PermissionBaseWidget::addBoxs(QList<QCheckBox *> &boxList, QGridLayout *&layout, int type, QStringList allList)
{
    Q_UNUSED(type)
    for (const QString &name : allList) {
        auto *box = new QCheckBox(layout->parentWidget());
        // The text is cut to 20 characters and '&' is doubled so it is not taken as a mnemonic.
        // The tooltip and the property keep the full name.
        QString shown = name.left(20);
        box->setText(shown.replace(QLatin1Char('&'), QStringLiteral("&&")));
        box->setToolTip(name.toHtmlEscaped());
        box->setProperty(kJobName, name);
        box->setObjectName(QStringLiteral("checkBox_job_%1").arg(boxList.size()));
        box->setMinimumHeight(30);
        box->setCursor(Qt::PointingHandCursor);
        const int i = boxList.size();
        // Four boxes per row. The sixth box (i = 5) goes to row 1, column 1.
        layout->addWidget(box, i / 4, i % 4);
        boxList << box;
        connect(box, &QCheckBox::clicked, this, [this, box](bool checked) {
            // Each click writes into item 1's map, looked up by its index at click time.
            sonBoxsChoose(m_maps[indexOf(1)], box->property(kJobName).toString(), checked);
        });
    }
}

void PermissionBaseWidget::sonBoxsChoose(QVariantMap &data_map, QString txt, bool checked)
{
    // Checking appends with no duplicate check, and unchecking removes every copy. Example: "A,B"
    // with B unchecked becomes "A"; checking C then gives "A,C".
    QStringList parts = data_map.value(QStringLiteral("sons")).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (checked)
        parts << txt;
    else
        parts.removeAll(txt);
    data_map.insert(QStringLiteral("sons"), parts.join(QLatin1Char(',')));
    emitChange();
}

void PermissionBaseWidget::changeFollow(QWidget *&widget, QList<QCheckBox *> &boxList, QVariantMap &data_map,
                                        bool choose)
{
    // Showing leaves "sons" as it is. Hiding unchecks every job box and empties "sons", so a
    // deselected item 1 carries no jobs. Nothing is emitted here; the callers do that.
    if (choose) {
        widget->show();
        return;
    }
    for (QCheckBox *box : boxList)
        box->setChecked(false);
    data_map.insert(QStringLiteral("sons"), QString());
    widget->hide();
}
