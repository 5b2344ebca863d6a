#include "MainWindow.h"

#include "CommonSignalTool.h"
#include "CustomTabWidget.h"
#include "DataCenter.h"
#include "HouseDetailWindow.h"
#include "ManagerModule.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>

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
    connect(CommonSignalTool::Instance(), &CommonSignalTool::lostLogin, this, [this] { onLostLogin(); });

    HouseDetailWindow::listen(this);

    DataCenter::KVTabBar = m_tabs;
    DataCenter::MainWindowWidget = this;
}

MainWindow::~MainWindow()
{
    if (DataCenter::KVTabBar == m_tabs)
        DataCenter::KVTabBar = nullptr;
    if (DataCenter::MainWindowWidget == this)
        DataCenter::MainWindowWidget = nullptr;
}

void MainWindow::setModule(ManagerModule *module)
{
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

void MainWindow::onLostLogin()
{
    // Several requests may fail at once; one notice is enough.
    if (m_lostLoginShown)
        return;
    m_lostLoginShown = true;
    QMessageBox::warning(this, windowTitle(), QStringLiteral("登录已失效，请重新启动客户端并登录。"));
}
