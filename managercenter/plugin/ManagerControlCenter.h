#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QWidget>

#include <functional>

class CommonAddWidget;
class PersonManagerWidget;

// Answers the host's messages and opens the module's pages: main pages as
// tabs of DataCenter::KVTabBar (at most one each, kept in guarded pointers),
// detail views as full-size overlays on it that delete themselves on close.
class ManagerControlCenter : public QObject
{
    Q_OBJECT
public:
    explicit ManagerControlCenter(QObject *parent = nullptr);
    ~ManagerControlCenter() override;

    // The exported init: a control center owned by parent, listening on the bus.
    static ManagerControlCenter *install(QWidget *parent);
    // The exported companyHeyan: the company verification dialog.
    static CommonAddWidget *companyHeyan(QWidget *parent);

    // Joint-sale organization view: the company sells jointly and has a real id.
    static bool isJointSaleView();

    QWidget *mainPage() const { return m_mainPage; }
    QWidget *personManagerPage() const { return m_personManagerPage; }
    QWidget *computerPage() const { return m_computerPage; }
    QWidget *fieldManagerPage() const { return m_fieldManagerPage; }
    QWidget *logPage() const { return m_logPage; }
    QWidget *diaoYuLogPage() const { return m_diaoYuLogPage; }

public slots:
    void dealBaseMsg(QString key, QVariant v, QObject *obj);
    void addMainPage();
    void addPersonMangerPage();
    void showStaffDetail(int id, int yongid, QString name);
    void addComputerMangerPage();
    void showOtherCompanyDetail(int comid, int id);
    void loadFieldManager();
    void loadLog();
    void loadDiaoYuLog();
    void addField(int type, QString groupName, QString groupId);
    void editField(int type, QString groupName, QString groupId, QVariantMap map);
    void loadDeptDetail(int deptid);

protected:
    // One builder per page or overlay: each builds its view with parent as
    // Qt parent and connects the view's signals; nullptr means the page is
    // not available. Virtual so tests can stand in their own views.
    virtual QWidget *buildMainPage(QWidget *parent);
    virtual QWidget *buildPersonManagerPage(QWidget *parent, bool jointSale);
    virtual QWidget *buildComputerPage(QWidget *parent);
    virtual QWidget *buildFieldManagerPage(QWidget *parent);
    virtual QWidget *buildLogPage(QWidget *parent);
    virtual QWidget *buildDiaoYuLogPage(QWidget *parent);
    virtual QWidget *buildStaffDetail(QWidget *parent, int id, int yongid);
    virtual QWidget *buildOtherCompanyDetail(QWidget *parent, int comid, int id);
    virtual QWidget *buildDeptDetail(QWidget *parent, int deptid);
    virtual QWidget *buildFieldEditor(QWidget *parent, int type, const QString &groupName,
                                      const QString &groupId, const QVariantMap &map, bool isNew);
    // Content of the verification dialog, wired to its frame.
    static QWidget *buildHeyanEditor(QWidget *parent, CommonAddWidget *frame);

    // Steps shared by the builders.
    // closeWidget() of the view hides it and deletes it later.
    template <class View>
    void wireOverlayClose(View *view)
    {
        QPointer<View> guard(view);
        connect(view, &View::closeWidget, this, [guard] { closeOverlay(guard); });
    }
    static void closeOverlay(QWidget *view);
    // The organization page's refreshContent(), after setChooseDeptId(id)
    // unless id is NoDeptChange; skipped while the page is closed.
    enum { NoDeptChange = -2 };
    void refreshOrganization(int chooseDeptId = NoDeptChange);

private:
    void openMainPage(QPointer<QWidget> &page, const QString &title, const std::function<QWidget *()> &build);
    void openOverlay(QWidget *view);

    QPointer<QWidget> m_mainPage;
    QPointer<QWidget> m_personManagerPage;
    // The same page when it is the organization page (a builder may stand
    // in another view); null while the tab is closed.
    QPointer<PersonManagerWidget> m_organizationPage;
    QPointer<QWidget> m_computerPage;
    QPointer<QWidget> m_fieldManagerPage;
    QPointer<QWidget> m_logPage;
    QPointer<QWidget> m_diaoYuLogPage;
};
