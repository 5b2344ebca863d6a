#pragma once

#include "DepartmentChoose_Model.h"

#include <QJsonValue>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>

class PersonOrDepartmentItemView;
class PersonOrDepartmentHadChooseItemView;
class NetRequestObjecet;

namespace Ui {
class PersonOrDepartmentChooseForm;
}

// The form and the walk shared by the ordinary and the joint-sale
// person-or-department chooser. The two differ only in their endpoints,
// the company named in every request and their row classes.
//
// Choose types: 0 departments, 1 departments and people, 2 people only.
// Option 1 turns on the statistics check (departments kept out of the
// business statistics cannot be ticked).
// Hands rows read on a worker back to the chooser (queued).
class ItemsRelay : public QObject
{
    Q_OBJECT
signals:
    void ready(QList<DepartmentChoose_Model::ItemData> items);
};

class PersonOrDepartmentChooseBase : public QWidget
{
    Q_OBJECT
public:
    using ItemData = DepartmentChoose_Model::ItemData;
    using NavTabData = DepartmentChoose_Model::NavTabData;

    ~PersonOrDepartmentChooseBase() override;

    // Entries chosen before (maps as the chooser returns them); shown in
    // the right list. Call before setChooseType.
    void setHadChooseData(const QList<QVariantMap> &entries);
    // Starts the chooser (initCompany()).
    void setChooseType(int type, bool multiple, int option);
    // Departments or people that cannot be chosen (a department as its own
    // parent, a leaver as the receiver of his own listings).
    void setDisableChooseData(const QList<QVariantMap> &entries);
    // When not empty, only these departments can be chosen.
    void setCanChooseDeptData(const QList<QVariantMap> &entries);

    int chooseType() const { return m_chooseType; }
    bool isMultiple() const { return m_multiple; }
    int option() const { return m_option; }
    bool isSubBoxShown() const { return m_showSubBox; }
    QList<NavTabData> navTabs() const { return m_navTabs; }
    QList<ItemData> items() const { return m_items; }
    QList<ItemData> chosenItems() const { return m_chosen; }
    QString searchText() const { return m_searchText; }
    // The tag of the level whose reply is awaited (see dealData).
    QString currentTag() const { return m_currentTag; }
    // Rows currently listed (left) and chosen rows shown (right).
    QList<PersonOrDepartmentItemView *> itemViews() const;
    QList<PersonOrDepartmentHadChooseItemView *> chosenViews() const;
    // The error shown over the list when a level could not be loaded
    // (empty while none is shown).
    QString loadErrorText() const;
    // Whether sub-departments go with the chosen departments.
    bool withDown() const;
    // The statistics check applies under option 1.
    bool statisticsCheckEnabled() const { return m_option == 1; }

    static QString rootTabName();
    // Rows are built this many at a time.
    static constexpr int kRowBatch = 40;
    // Replies with more rows than this are read on a worker thread.
    static constexpr int kSyncRows = 2000;
    // Longest stretch spent building rows before the event loop runs again.
    static constexpr int kSliceMs = 30;

signals:
    void closeWidget();
    void backChoose(QList<QVariantMap> entries, QString des);
    void backSingleChoose(QVariantMap entry, QString des);

public slots:
    void initCompany();
    // index: 0 first label, 1 second, 2 third.
    void navTabClick(int index);
    void dealData(QString tag, QJsonValue value);
    void updateNavTab(DepartmentChoose_Model::NavTabData chooseNav);
    void showListView();
    void allChoose();
    void checkChange(bool check, DepartmentChoose_Model::ItemData model, PersonOrDepartmentItemView *view);
    void showRightChooseView();
    void deleteHasChoose(DepartmentChoose_Model::ItemData model);
    QVariantMap changeDataFrom(DepartmentChoose_Model::ItemData model);
    DepartmentChoose_Model::ItemData changeDataFrom(QVariantMap map);
    void submitData();
    QString getDes();
    void downloadDownAllData(QVariantList ids);
    void dealDownAllData(QJsonValue value);

protected:
    PersonOrDepartmentChooseBase(QWidget *parent, bool showSubBox, bool jointSale);

    // Sends the list request of one level (its tab); the reply goes to
    // dealData with tagOf(tab).
    void requestLevel(const NavTabData &tab);
    void pushNavTab(const NavTabData &tab);
    QString tagOf(const NavTabData &tab) const;

    bool eventFilter(QObject *watched, QEvent *event) override;

    virtual QString levelUrl() const = 0;
    virtual QString subUrl() const = 0;
    virtual PersonOrDepartmentItemView *createItemView() = 0;
    virtual PersonOrDepartmentHadChooseItemView *createChosenView() = 0;

    Ui::PersonOrDepartmentChooseForm *ui;

private:
    void refreshNavLabels();
    QList<int> visibleTabIndexes() const;
    bool mayChoose(const ItemData &item) const;
    bool isCheckableRow(const ItemData &item) const;
    void appendRows(int count);
    void buildSomeRows();
    void takeItems(const QString &tag, const QList<ItemData> &items);
    void appendChosenRows(int count);
    bool applyCheck(bool check, const ItemData &item, PersonOrDepartmentItemView *view, bool quiet);
    void clearSearch();
    void emitChoice(const QList<QVariantMap> &extra);
    int appId() const { return m_chooseType != 0 ? 1 : 0; }

    bool m_jointSale = false;
    int m_chooseType = 0;
    bool m_multiple = true;
    int m_option = 0;
    bool m_showSubBox = false;
    QList<NavTabData> m_navTabs;
    QList<ItemData> m_items;
    QList<ItemData> m_chosen;
    QList<ItemData> m_disabled;
    QList<ItemData> m_limited;
    QString m_searchText;
    QString m_currentTag;
    QPointer<NetRequestObjecet> m_subRequest;
    int m_shownRows = 0;
    int m_rowsWanted = 0;
    bool m_buildQueued = false;
    int m_shownChosen = 0;
};
