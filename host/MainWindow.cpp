/*
 * Sets up the main window around a CustomTabWidget and a 系统 menu whose two module entries start
 * disabled. It also installs a queued handler for the bus's lostLogin notice. setModule enables
 * those entries only for a loaded module. The manager entry posts APP_ManagerCenter on the bus,
 * while the heyan entry calls the module directly. The constructor publishes the tab widget and
 * window in DataCenter, and the destructor withdraws them only if they still point here. A lost
 * login opens at most one relogin dialog at a time; accepting it applies the new session and emits
 * sessionRenewed.
 */
#include "MainWindow.h"

#include "CommonSignalTool.h"
#include "CustomTabWidget.h"
#include "DataCenter.h"
#include "HostSettings.h"
#include "HouseDetailWindow.h"
#include "LoginClient.h"
#include "LoginDialog.h"
#include "ManagerModule.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , m_tabs(new CustomTabWidget(this))
{
    setWindowTitle(QStringLiteral("房产经纪客户端"));
    resize(1280, 800);
    setCentralWidget(m_tabs);
    menuBar()->setStyleSheet(QStringLiteral("QMenuBar{font:13px \"微软雅黑\";background:rgb(244,245,246);"
                                            "border-bottom:1px solid rgb(221,221,221);}"
                                            "QMenu{font:13px \"微软雅黑\";}"));

    QMenu *menu = menuBar()->addMenu(QStringLiteral("系统"));
    m_managerAction = menu->addAction(QStringLiteral("管理中心"));
    m_heyanAction = menu->addAction(QStringLiteral("申请公司核验资质"));
    menu->addSeparator();
    QAction *quit = menu->addAction(QStringLiteral("退出"));
    m_managerAction->setEnabled(false);
    m_heyanAction->setEnabled(false);

    connect(m_managerAction, &QAction::triggered, this, &MainWindow::openManagerCenter);
    connect(m_heyanAction, &QAction::triggered, this, &MainWindow::openCompanyHeyan);
    connect(quit, &QAction::triggered, qApp, &QApplication::quit);
    // Queued: the notice comes from inside a reply handler, and the dialog
    // must not run under it.
    connect(
        CommonSignalTool::Instance(), &CommonSignalTool::lostLogin, this,
        [this](const QVariant &v, QObject *) { onLostLogin(v); }, Qt::QueuedConnection);

    HouseDetailWindow::listen(this);

    DataCenter::KVTabBar = m_tabs;
    DataCenter::MainWindowWidget = this;
}

MainWindow::~MainWindow()
{
    // Checked before clearing, so pointers already replaced by another window are left alone.
    if (DataCenter::KVTabBar == m_tabs)
        DataCenter::KVTabBar = nullptr;
    if (DataCenter::MainWindowWidget == this)
        DataCenter::MainWindowWidget = nullptr;
}

void MainWindow::setModule(ManagerModule *module)
{
    // A module that failed to load counts as none: setModule(&m) with m.isLoaded() false stores
    // null and disables both entries.
    m_module = module && module->isLoaded() ? module : nullptr;
    m_managerAction->setEnabled(m_module != nullptr);
    m_heyanAction->setEnabled(m_module != nullptr);
}

void MainWindow::openManagerCenter()
{
    CommonSignalTool::Instance()->send_reviceMsg(QStringLiteral("APP_ManagerCenter"), QVariant(), this);
}

void MainWindow::openCompanyHeyan()
{
    if (m_module)
        m_module->companyHeyan(this);
}

void MainWindow::onLostLogin(const QVariant &v)
{
    // Several requests may fail at once; one dialog is enough.
    if (m_relogin) {
        m_relogin->raise();
        m_relogin->activateWindow();
        return;
    }
    const QString reason = v.toMap().value(QStringLiteral("message")).toString();
    auto *dialog = new LoginDialog(HostSettings::AppServerBase, DataCenter::UserPhoneNumber, this);
    // The dialog deletes itself once closed; m_relogin is a QPointer, so it turns null then and
    // the next lost login opens a fresh dialog.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("重新登录"));
    // Open pages belong to this account: another one may not take them over.
    dialog->setPhoneLocked(!DataCenter::UserPhoneNumber.isEmpty());
    dialog->showError(reason.isEmpty() ? QStringLiteral("登录已失效，请重新登录。") : reason);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        // Every request reads the session when it is sent, so the open tabs
        // simply carry on with the new one.
        LoginClient::applySession(dialog->loginData(), HostSettings::AppServerBase);
        emit sessionRenewed();
    });
    m_relogin = dialog;
    // open() shows the dialog window-modal and returns at once, so this handler does not wait for
    // the user.
    dialog->open();
}
