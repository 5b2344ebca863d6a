#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include "CommonAddWidget.h"

namespace Ui {
class PermissionRangeChooseWidget;
}

// The data-range chooser beside a permission item: a combo of range choices
// and, for "指定部门", a clickable label listing the chosen departments
// (picked in the person-or-department chooser).
class PermissionRangeChooseWidget : public QWidget
{
    Q_OBJECT
public:
    explicit PermissionRangeChooseWidget(QWidget *parent = nullptr);
    ~PermissionRangeChooseWidget() override;

    // The choices "全公司", "所在部门及下级部门", "仅所在部门", "指定部门".
    void setFourChoices();
    // Shows a stored range; nothing is emitted.
    void setData(int range, const QString &bumens, int itemId);

    // Range code -> combo text and combo text -> range code. Fixed tables:
    // codes 1 and 3 are shown under the texts of 6 and 4 and so come back
    // as 6 and 4; stored sets and the other applications rely on that.
    static QString textForCode(int code, int itemId = 0);
    static int codeForText(const QString &text);
    // The label's text: chosen names joined by ";", "(含以下)" after those
    // with sub-departments, entries with hideData left out.
    static QString departmentsText(const QList<QVariantMap> &chosen);
    static QString toJsonText(const QList<QVariantMap> &chosen);

    QList<QVariantMap> chosenDepartments() const { return m_chosen; }
    int itemId() const { return m_itemId; }
    int currentCode() const;
    QString currentText() const;
    // The open department dialog, if any.
    CommonAddWidget *departmentDialog() const { return m_dialog; }

signals:
    void backChoose(int range, QString bumens);

public slots:
    void comboboxCilck();
    void chooseBuMen();

private:
    void showChosen();

    Ui::PermissionRangeChooseWidget *ui;
    QList<QVariantMap> m_chosen;
    int m_itemId = 0;
    QPointer<CommonAddWidget> m_dialog;
};
