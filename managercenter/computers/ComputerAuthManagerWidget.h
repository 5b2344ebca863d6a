#pragma once

#include "ComputerRights.h"
#include "DepartmentDataList_Model.h"

#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <QWidget>

namespace Ui {
class ComputerAuthManagerWidget;
}
class ComputerAuthorizeListView;
class QTreeWidgetItem;

// The computers the company's accounts are bound to: the department tree
// on the left, the recorded computers of the selected department's staff
// on the right (twenty a page, searchable by staff name), and the company's
// switch that restricts logins to bound computers.
class ComputerAuthManagerWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int PageSize = 20;

    explicit ComputerAuthManagerWidget(QWidget *parent = nullptr);
    ~ComputerAuthManagerWidget() override;

    int currentDeptId() const { return m_deptId; }
    int currentPage() const { return m_page; }
    bool authState() const { return m_auth; }
    QList<QVariantMap> records() const { return m_records; }
    QList<ComputerAuthorizeListView *> rowViews() const;
    // The tree item of a department (nullptr when not loaded).
    QTreeWidgetItem *itemOf(int deptId) const;
    // Selects a department as a click on its tree item does.
    void selectDepartment(int deptId);
    // The search text as sent: all white space removed.
    QString searchKey() const;

public slots:
    void initCompanyName();
    void itemClickExpaned(QTreeWidgetItem *item);
    void downloadSonItemData(int id);
    void dealSonDepartmentMessage(QJsonValue value, QTreeWidgetItem *item);
    void bumenClick(DepartmentDataList_Model::ItemBindData before_model, DepartmentDataList_Model::ListData now_model);
    void updateRightView();
    void download_AuthComputerList(int id);
    void dealComputerListData(int id, QJsonValue resultValue);
    void showRightListView();
    void downLoad_switch();
    void dealSwitchData(QJsonValue resultValue);
    void authSwitch(bool open);
    void setOpen(bool open);
    void editRemark(QVariantMap map);

private:
    void lastPage();
    void nextPage();
    void searchChanged();
    void refresh();
    void removeRow(ComputerAuthorizeListView *row);
    void dropBindings(QTreeWidgetItem *item);
    void updatePageLine();

    Ui::ComputerAuthManagerWidget *ui;
    QHash<QTreeWidgetItem *, DepartmentDataList_Model::ItemBindData> m_bindings;
    QTreeWidgetItem *m_rootItem = nullptr;
    int m_deptId = -1;
    int m_page = 1;
    QList<QVariantMap> m_records;
    bool m_auth = false;
    ComputerRights m_rights;
    // The list request whose reply the page waits for.
    int m_listSerial = 0;
    int m_switchSerial = 0;
    // Bumped whenever the tree is rebuilt: replies for items of an older
    // tree are dropped.
    int m_treeGeneration = 0;
};
