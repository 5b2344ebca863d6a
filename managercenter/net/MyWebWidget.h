#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QVariantMap>

class MyWeb;

namespace Ui {
class MyWebWidget;
}

// The window around the embedded web view: a waiting page until the first
// load finishes, then the page itself.
class MyWebWidget : public QDialog
{
    Q_OBJECT
public:
    MyWebWidget(QWidget *parent, bool onTop);
    ~MyWebWidget() override;

    MyWeb *webView() const;
    // Loads url, first showing the waiting page when showWait is set.
    void loadUrl(const QString &url, bool showWait = true);
    bool isLoadPending() const { return m_pending; }
    bool isShowingPage() const;

signals:
    void webLoadFinshed();
    void closeWidget();

public slots:
    void toolMenus();
    void goToReallyPage();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    Ui::MyWebWidget *ui;
    bool m_pending = false;
    QList<QVariantMap> m_items;
};
