/*
 * Checks the login password again: the button or the Return key sends the typed text to the
 * server, and the reply decides between emitting checkSuccess() and showing an error alert.
 */
#include "AcountPasswordCheckWidget.h"
#include "ui_AcountPasswordCheckWidget.h"

#include "AlertWidget.h"
#include "Base_URL.h"
#include "NetRequestObjecet.h"
#include "PageRequest.h"

AcountPasswordCheckWidget::AcountPasswordCheckWidget(QWidget *parent)
    : QWidget(parent), ui(new Ui::AcountPasswordCheckWidget)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_StyledBackground);
    // The text colour comes from the palette, not the style sheet: a style
    // sheet colour would paint the placeholder in it too.
    QPalette pal = ui->lineEdit_password->palette();
    pal.setColor(QPalette::Text, QColor(60, 60, 60));
    pal.setColor(QPalette::PlaceholderText, QColor(170, 170, 170));
    ui->lineEdit_password->setPalette(pal);
    connect(ui->pushButton_sure, &QPushButton::clicked, this, &AcountPasswordCheckWidget::submitData);
    connect(ui->lineEdit_password, &QLineEdit::returnPressed, this, &AcountPasswordCheckWidget::submitData);
}

AcountPasswordCheckWidget::~AcountPasswordCheckWidget()
{
    delete ui;
}

void AcountPasswordCheckWidget::submitData()
{
    // While a check is in flight, repeated clicks or Return presses are absorbed until its request
    // ends.
    if (m_checking)
        return;
    const QString password = ui->lineEdit_password->text();
    if (password.isEmpty()) {
        AlertWidget::warn(QStringLiteral("请输入登录密码完成验证！"));
        return;
    }
    m_checking = true;
    ui->pushButton_sure->setEnabled(false);
    QVariantMap params;
    params.insert(QStringLiteral("password"), password);
    NetRequestObjecet *request = PageRequest::create(
        this,
        [this](const QJsonValue &v) {
            // The reply counts as true when it is a JSON true, any non-zero number, or exactly the
            // text "true"; anything else, including null or an empty value, is treated as a wrong
            // password.
            const bool ok =
                v.isBool() ? v.toBool() : (v.isDouble() ? v.toInt() != 0 : v.toString() == QLatin1String("true"));
            if (ok) {
                emit checkSuccess();
            } else {
                // The wrong entry stays selected, so the next keystrokes replace it.
                ui->lineEdit_password->selectAll();
                AlertWidget::warn(QStringLiteral("密码错误！"));
            }
        },
        PageRequest::dark(this));
    // Only this loadFinish handler clears m_checking and re-enables the button; the reply handler
    // leaves both as they are.
    connect(request, &NetRequestObjecet::loadFinish, this, [this] {
        m_checking = false;
        ui->pushButton_sure->setEnabled(true);
    });
    request->postForm(Base_URL::account_checkpassword(), params);
}
