#pragma once

#include <QJsonValue>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QWidget>

class NetRequestObjecet;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace Ui {
class PermissionManageWidget;
}

// The permission editor: the company's jobs, the applications of the chosen
// job and the permission page of the chosen application. The whole set of
// the job is kept here, every change a page reports is merged into it, and
// "保存设置" sends it whole.
class PermissionManageWidget : public QWidget
{
    Q_OBJECT
public:
    PermissionManageWidget(QWidget *parent, int index);
    ~PermissionManageWidget() override;

    static const int FirstAppId = 1;
    static const int LastAppId = 18;

    QList<QVariantMap> authSet() const { return authList; }
    int currentJobId() const { return jobId; }
    int currentJobIndex() const { return jobIndex; }
    // Id of the job whose set authList holds; 0 while none has loaded.
    int loadedJobId() const { return m_loadedJobId; }
    QList<QPushButton *> jobButtons() const { return m_jobButtons; }
    QList<QPushButton *> appButtonList() const { return appButtons; }
    QPushButton *highlightedJob() const { return currentJobButton; }
    QPushButton *highlightedApp() const { return currentAppButton; }
    QPushButton *saveButton() const;
    QStackedWidget *pageArea() const;
    // The page of an application (null until first shown).
    QWidget *page(int appId) const;

    // Which module file and export serve an application's page; empty for
    // applications 1 and 8 (this module) and for unknown ids.
    static QString moduleFileOf(int appId);
    static QByteArray entryPointOf(int appId);
    // The change callback handed to the module of an application.
    using ChangeCallback = void (*)(QString, void *);
    static ChangeCallback callbackOf(int appId);

    static QString jobButtonStyle(bool highlighted);
    static QString appButtonStyle(bool highlighted);

signals:
    void closeThisWidget();
    void jobManager();

public slots:
    void loadJobList(int index);
    void allAppList();
    void downloadAuthOfJob(int jobId);
    void changeCurrentStackPage(QVariantMap map);
    void dealBackValue(int appId, QList<QVariantMap> list);
    void submitModify();
    void deal_downloadJobAuth(QJsonValue);

private:
    void selectJob(int index, QPushButton *button, int id, const QString &name);
    void showModulePage(int appId, const QVariantList &content);

    Ui::PermissionManageWidget *ui;
    QList<QVariantMap> authList;
    QList<QPushButton *> appButtons;
    QPushButton *currentJobButton = nullptr;
    QPushButton *currentAppButton = nullptr;
    int jobId = 0;
    int jobIndex = 0;
    QWidget *m_pages[LastAppId + 1] = {};
    QList<QPushButton *> m_jobButtons;
    QString m_jobName;
    int m_loadedJobId = 0;
    QPointer<NetRequestObjecet> m_authRequest;
};
