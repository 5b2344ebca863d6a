#pragma once

#include "DepartmentDataList_Model.h"
#include "StaffDataList_Model.h"

#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QVariantMap>
#include <QWidget>

#include "CommonAddWidget.h"
class CustomLineEdit;
class HelpQuestionWidget;
class OmitLabel;
class PersonDepartmentListItemView;
class PersonManagerLeftSearchStaffItemView;
class PersonManagerStaffListItemView;
class QBoxLayout;
class QLabel;
class QProgressIndicator;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

// The organization of an ordinary company: the department tree on the left
// (loaded level by level), the selected department on the right with its
// sub-departments and its staff in pages of ten.
class PersonalMangerBuMenStaffWidget : public QWidget
{
    Q_OBJECT
public:
    // jointCompanyId > 0: the joint-sale scope of that (the logged-in)
    // company; the tree then spans the alliance and every level and staff
    // list is asked for with the company of its item.
    explicit PersonalMangerBuMenStaffWidget(QWidget *parent = nullptr, int jointCompanyId = 0);
    ~PersonalMangerBuMenStaffWidget() override;

    // State, for the page's owner and for checks.
    QTreeWidget *tree() const { return m_tree; }
    QTreeWidgetItem *rootItem() const { return m_rootItem; }
    QTreeWidgetItem *itemOf(int deptId) const;
    DepartmentDataList_Model::ItemBindData bindingOf(QTreeWidgetItem *item) const { return m_bindings.value(item); }
    int companyStaffCount() const { return m_companyStaffCount; }
    int pageIndex() const { return m_pageIndex; }
    int pageCount() const { return m_pageCount; }
    int staffDeptId() const { return m_staffDeptId; }
    int selectedId() const { return m_selectedId; }
    QList<int> expandedIds() const { return m_expandedIds; }
    QList<PersonDepartmentListItemView *> deptRows() const { return m_deptRows; }
    QList<PersonManagerStaffListItemView *> staffRows() const { return m_staffRows; }
    QList<PersonManagerLeftSearchStaffItemView *> searchRows() const { return m_searchRows; }
    QList<StaffDataList_Model::ItemData> staffData() const { return m_staffData; }
    bool isSearchPageShown() const;
    CommonAddWidget *openDialog() const { return m_dialog; }
    int jointCompany() const { return m_jointCompany; }
    // The company an item belongs to: its record's, else its parent's, else
    // the logged-in company.
    int companyOf(QTreeWidgetItem *item) const;
    QTreeWidgetItem *selectedItem() const;
    // Hooks for the joint-sale page's own buttons.
    QBoxLayout *panelButtonRow() const { return m_panelButtons; }
    QBoxLayout *leftPanelLayout() const { return m_leftLayout; }

signals:
    void staffDetail(int id, int yongid, QString name);
    void changeToStoreStaff();
    void deptDetail(int id);
    // Joint-sale scope only: a staff row or hit of company comid was opened.
    void companyStaffDetail(int comid, int id, QString name);
    // The right-hand panel now shows deptId of companyid.
    void panelShown(int companyid, int deptId, bool mayManage);

public slots:
    void setChooseDeptId(int id);
    void refreshContent();
    void refreshItemId(int id);
    void nextPage();
    void previousPage();
    void addDepartment();
    void addStaff();

private slots:
    void downloadCompanyStaffCount();
    void dealCompanyStaffCountData(QJsonValue value);
    void initCompanyName();
    void itemClickExpaned(QTreeWidgetItem *item);
    void itemClickCollapsed(QTreeWidgetItem *item);
    void downloadSonItemData(int id);
    void dealSonDepartmentMessage(QJsonValue value, QTreeWidgetItem *item);
    void bumenClick(DepartmentDataList_Model::ItemBindData before_model, DepartmentDataList_Model::ListData now_model);
    void updateRightView();
    void download_searchData();
    void dealSearchData(QJsonValue value);
    void showDeptDetail();
    void importDeptData();
    void downloadImportData();
    void dealImportData(QJsonValue value);

protected:
    // Asks where to save the export; empty cancels. Tests answer it.
    virtual QString chooseExportFile(const QString &proposal);

private:
    void buildForm();
    void loadStaff(int deptId);
    void dealStaffData(int deptId, int serial, const QJsonValue &value);
    void removeChildItems(QTreeWidgetItem *item);
    void clearSearchRows();
    void searchHitClicked(const QVariantMap &hit);
    QString companyName() const;
    bool mayManage(int deptId) const;
    bool mayExport() const;
    int hitCompany(const QVariantMap &hit) const;
    CommonAddWidget *openFrame(const QString &title, int w, int h, QWidget *content);

    // Widgets of the form.
    CustomLineEdit *m_search = nullptr;
    QStackedWidget *m_leftStack = nullptr;
    QTreeWidget *m_tree = nullptr;
    QWidget *m_searchPage = nullptr;
    QVBoxLayout *m_searchLayout = nullptr;
    QWidget *m_switchRow = nullptr;
    QPushButton *m_bumenButton = nullptr;
    QPushButton *m_storeButton = nullptr;
    OmitLabel *m_title = nullptr;
    QPushButton *m_editButton = nullptr;
    QPushButton *m_addDeptButton = nullptr;
    QPushButton *m_addStaffButton = nullptr;
    QPushButton *m_exportButton = nullptr;
    QLabel *m_noPermission = nullptr;
    QWidget *m_deptList = nullptr;
    QVBoxLayout *m_deptLayout = nullptr;
    QWidget *m_staffList = nullptr;
    QVBoxLayout *m_staffLayout = nullptr;
    QLabel *m_pageLabel = nullptr;
    QPushButton *m_prevButton = nullptr;
    QPushButton *m_nextButton = nullptr;
    QBoxLayout *m_panelButtons = nullptr;
    QBoxLayout *m_leftLayout = nullptr;

    // Page state.
    QTreeWidgetItem *m_rootItem = nullptr;
    int m_companyStaffCount = 0;
    QMap<QTreeWidgetItem *, DepartmentDataList_Model::ItemBindData> m_bindings;
    QList<PersonDepartmentListItemView *> m_deptRows;
    QList<PersonManagerStaffListItemView *> m_staffRows;
    QList<PersonManagerLeftSearchStaffItemView *> m_searchRows;
    QList<StaffDataList_Model::ItemData> m_staffData;
    int m_pageIndex = 1;
    int m_pageSize = 10;
    int m_pageCount = 0;
    int m_staffDeptId = 0;
    int m_staffCompanyId = 0;
    int m_jointCompany = 0;
    bool m_rowsOpen = false;
    QList<int> m_expandedIds{-1};
    int m_selectedId = -1;
    QPointer<QProgressIndicator> m_busyOverlay;

    // Only the newest reply of each department level, of the staff list and
    // of the search is used; older ones are dropped.
    QHash<int, int> m_levelSerial;
    QSet<int> m_levelAsked;
    int m_serial = 0;
    int m_staffSerial = 0;
    QString m_searchKey;
    QPointer<CommonAddWidget> m_dialog;
};
