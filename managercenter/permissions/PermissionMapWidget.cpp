/*
 * Keeps one map per school-district house item, each tied to a fixed check box. The constructor
 * seeds every map with its item id and wires the boxes. A user click records "selected" in that
 * item's map and emits all three maps. setData replaces the maps from a job's content without
 * emitting anything.
 */
#include "PermissionMapWidget.h"
#include "ui_PermissionMapWidget.h"

#include <QSignalBlocker>

namespace {
const int kItemIds[3] = {133, 134, 135};
}

PermissionMapWidget::PermissionMapWidget(QWidget *parent) : QWidget(parent), ui(new Ui::PermissionMapWidget)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_StyledBackground);
    ui->help_add->setTipId(226);
    ui->help_edit->setTipId(227);
    ui->help_delete->setTipId(228);
    for (int i = 0; i < 3; ++i)
        m_maps[i].insert(QStringLiteral("id"), kItemIds[i]);
    // Connects the three boxes here; each further call would add one more connection per box.
    dealValueChange();
}

PermissionMapWidget::~PermissionMapWidget()
{
    delete ui;
}

QCheckBox *PermissionMapWidget::boxOf(int index) const
{
    switch (index) {
    case 0:
        return ui->checkBox_schoolHouse_add;
    case 1:
        return ui->checkBox_schoolHouse_edit;
    default:
        return ui->checkBox_schoolHouse_delete;
    }
}

QList<QVariantMap> PermissionMapWidget::items() const
{
    return {m_maps[0], m_maps[1], m_maps[2]};
}

void PermissionMapWidget::dealValueChange()
{
    for (int i = 0; i < 3; ++i) {
        // clicked fires only on user clicks, so the setChecked calls in setData never reach this
        // handler.
        connect(boxOf(i), &QCheckBox::clicked, this, [this, i](bool checked) {
            m_maps[i].insert(QStringLiteral("selected"), checked);
            emit valueChange(items());
        });
    }
}

void PermissionMapWidget::setData(const QVariantList &content)
{
    // Items the new job's set lacks must not keep the previous job's state;
    // they cannot be saved, so their boxes are off and disabled.
    bool present[3] = {false, false, false};
    // Reset to the bare id, so keys left from the previous job are dropped before the new content
    // is read.
    for (int i = 0; i < 3; ++i)
        m_maps[i] = QVariantMap{{QStringLiteral("id"), kItemIds[i]}};
    for (const QVariant &v : content) {
        const QVariantMap item = v.toMap();
        const int id = item.value(QStringLiteral("id")).toInt();
        for (int i = 0; i < 3; ++i) {
            if (id == kItemIds[i]) {
                // The whole item map is taken, so keys the page does not use are kept and emitted
                // back; if an id appears twice, the later entry wins.
                m_maps[i] = item;
                present[i] = true;
            }
        }
    }
    for (int i = 0; i < 3; ++i) {
        const QSignalBlocker block(boxOf(i));
        boxOf(i)->setChecked(present[i] && m_maps[i].value(QStringLiteral("selected")).toBool());
        boxOf(i)->setEnabled(present[i]);
    }
}
