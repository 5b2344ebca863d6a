#pragma once

#include <QMainWindow>

class CustomTabWidget;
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

private:
    void onLostLogin();

    CustomTabWidget *m_tabs;
    ManagerModule *m_module = nullptr;
    QAction *m_managerAction = nullptr;
    QAction *m_heyanAction = nullptr;
    bool m_lostLoginShown = false;
};
