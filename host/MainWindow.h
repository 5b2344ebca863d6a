#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QVariant>

class CustomTabWidget;
#include "LoginDialog.h"
class ManagerModule;

// The host's main window: a menu and the tab container every plug-in
// opens its pages in.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    CustomTabWidget *tabs() const { return m_tabs; }
    // Menu entries that need the module stay disabled without it.
    void setModule(ManagerModule *module);

public slots:
    void openManagerCenter();
    void openCompanyHeyan();

    // The login dialog offered after a lost login, while it is open.
    LoginDialog *reloginDialog() const { return m_relogin; }

signals:
    // A new session replaced the lost one; open pages carry on with it.
    void sessionRenewed();

private:
    void onLostLogin(const QVariant &v);

    CustomTabWidget *m_tabs;
    ManagerModule *m_module = nullptr;
    QAction *m_managerAction = nullptr;
    QAction *m_heyanAction = nullptr;
    QPointer<LoginDialog> m_relogin;
};
