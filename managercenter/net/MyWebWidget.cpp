/*
 * Wraps the embedded web view in a dialog that shows a waiting page until a load finishes, then
 * swaps to the page itself. loadUrl raises the pending flag and starts the load. The view's
 * loadFinished signal runs goToReallyPage, which clears the flag, switches pages and emits
 * webLoadFinshed. A right click opens a one-item menu that reloads the view, and closing emits
 * closeWidget before the dialog closes.
 */
#include "MyWebWidget.h"
#include "ui_MyWebWidget.h"

#include "MyWeb.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QWebFrame>
#include <QWebPage>

MyWebWidget::MyWebWidget(QWidget *parent, bool onTop) : QDialog(parent), ui(new Ui::MyWebWidget)
{
    ui->setupUi(this);
    resize(900, 675);
    setWindowTitle(QApplication::applicationDisplayName());
    setWindowIcon(QApplication::windowIcon());
    if (onTop)
        setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    // Without a parent nothing else frees a closed window, so it deletes itself on close.
    if (!parent)
        setAttribute(Qt::WA_DeleteOnClose);
    ui->stackedWidget->setCurrentWidget(ui->page_wait);
    ui->webView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->webView, &QWidget::customContextMenuRequested, this, &MyWebWidget::toolMenus);
    connect(ui->webView, &QWebView::loadFinished, this, &MyWebWidget::goToReallyPage);
}

MyWebWidget::~MyWebWidget()
{
    // The view aborts a pending load as it goes and reports it finished;
    // by then the form is gone.
    disconnect(ui->webView, nullptr, this, nullptr);
    delete ui;
}

MyWeb *MyWebWidget::webView() const
{
    return ui->webView;
}

bool MyWebWidget::isShowingPage() const
{
    return ui->stackedWidget->currentWidget() == ui->page;
}

void MyWebWidget::loadUrl(const QString &url, bool showWait)
{
    if (showWait && ui->page_wait && ui->page)
        ui->stackedWidget->setCurrentWidget(ui->page_wait);
    m_pending = true;
    ui->webView->load_url(url);
}

void MyWebWidget::goToReallyPage()
{
    m_pending = false;
    // Runs on every finished load, failed ones too, because the success flag of loadFinished is
    // not taken.
    ui->stackedWidget->setCurrentWidget(ui->page);
    emit webLoadFinshed();
}

void MyWebWidget::toolMenus()
{
    QMenu menu(this);
    menu.addAction(QStringLiteral("刷新"), ui->webView, &QWebView::reload);
    menu.exec(QCursor::pos());
}

void MyWebWidget::closeEvent(QCloseEvent *event)
{
    emit closeWidget();
    QDialog::closeEvent(event);
}
