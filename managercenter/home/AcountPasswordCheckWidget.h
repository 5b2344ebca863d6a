#pragma once

#include <QWidget>

namespace Ui {
class AcountPasswordCheckWidget;
}

// Asks the logged-in user for the login password again before a sensitive
// action (the organization export); checkSuccess() when the server agrees.
class AcountPasswordCheckWidget : public QWidget
{
    Q_OBJECT
public:
    explicit AcountPasswordCheckWidget(QWidget *parent = nullptr);
    ~AcountPasswordCheckWidget() override;

signals:
    void checkSuccess();

public slots:
    void submitData();

private:
    Ui::AcountPasswordCheckWidget *ui;
    bool m_checking = false;
};
