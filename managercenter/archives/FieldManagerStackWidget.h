/*
 * Declares the two-tab field settings page, the accessors that reach its parts, and the signals
 * that carry a staff (0) or department (1) type along with a group's name and id.
 */
#pragma once

#include <QPointer>
#include <QVariantMap>
#include <QWidget>

class ImageShowLabel;
class ManagerCenterTopOperateView;
class QStackedWidget;
#include "StaffFileFieldMangerWidget.h"

// The archive settings page ("字段管理"): the staff and the department
// field catalogues on two tabs.
class FieldManagerStackWidget : public QWidget
{
    Q_OBJECT
public:
    explicit FieldManagerStackWidget(QWidget *parent = nullptr);

    int currentIndex() const { return m_index; }
    // Null until the staff tab has been opened, and again after its widget is deleted; the
    // department accessor below behaves the same way.
    StaffFileFieldMangerWidget *staffContent() const { return m_staff; }
    StaffFileFieldMangerWidget *deptContent() const { return m_dept; }
    ImageShowLabel *staffLabel() const { return m_staffLabel; }
    ImageShowLabel *deptLabel() const { return m_deptLabel; }
    ManagerCenterTopOperateView *topView() const { return m_top; }

    // After a save: the tab shown downloads its groups again.
    void refresh();

    static QString selectedStyle();

signals:
    // type is 0 for the staff tab and 1 for the department tab.
    void addItem(int type, QString groupName, QString groupId);
    void editClick(int type, QString groupName, QString groupId, QVariantMap map);

public slots:
    void setCurrentIndex(int index);

private:
    // Stays 0 until the constructor selects tab 1.
    int m_index = 0;
    ManagerCenterTopOperateView *m_top = nullptr;
    ImageShowLabel *m_staffLabel = nullptr;
    ImageShowLabel *m_deptLabel = nullptr;
    QStackedWidget *m_stack = nullptr;
    QPointer<StaffFileFieldMangerWidget> m_staff;
    QPointer<StaffFileFieldMangerWidget> m_dept;
};
