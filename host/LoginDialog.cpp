/*
 * Builds a login form with phone and password fields, a red error label that stays hidden until a
 * message is set, and a login button. The button and Enter in the password field both run
 * tryLogin. tryLogin checks that both fields are filled and calls LoginClient::login with the
 * stored base URL. It then either shows the returned message or keeps the result data and accepts
 * the dialog. Callers read loginData() after acceptance, and may call showError or setPhoneLocked
 * before showing the dialog.
 */
#include "LoginDialog.h"

#include "LoginClient.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

LoginDialog::LoginDialog(const QString &baseUrl, const QString &phone, QWidget *parent)
    : QDialog(parent)
    , m_baseUrl(baseUrl)
    , m_phone(new QLineEdit(phone, this))
    , m_password(new QLineEdit(this))
    , m_error(new QLabel(this))
    , m_loginButton(new QPushButton(QStringLiteral("登录"), this))
{
    setWindowTitle(QStringLiteral("登录"));
    setStyleSheet(QStringLiteral("QDialog{background:white;border:1px solid rgb(221,221,221);}"
                                 "QWidget{font:13px \"微软雅黑\";color:rgb(60,60,60);}"
                                 "QLineEdit{height:30px;border:1px solid rgb(221,221,221);border-radius:3px;padding:0 6px;}"
                                 "QPushButton{height:32px;border:0;border-radius:3px;color:white;background:rgb(12,147,237);}"));
    m_password->setEchoMode(QLineEdit::Password);
    m_phone->setPlaceholderText(QStringLiteral("请输入手机号"));
    m_password->setPlaceholderText(QStringLiteral("请输入密码"));
    m_error->setStyleSheet(QStringLiteral("color:rgb(220,60,60);"));
    m_error->setWordWrap(true);
    m_error->hide();

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("手机号"), m_phone);
    form->addRow(QStringLiteral("密码"), m_password);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 24, 30, 24);
    layout->setSpacing(12);
    layout->addLayout(form);
    layout->addWidget(m_error);
    layout->addWidget(m_loginButton);
    setFixedWidth(360);
    (phone.isEmpty() ? m_phone : m_password)->setFocus();

    connect(m_loginButton, &QPushButton::clicked, this, &LoginDialog::tryLogin);
    connect(m_password, &QLineEdit::returnPressed, this, &LoginDialog::tryLogin);
}

QString LoginDialog::phone() const
{
    return m_phone->text().trimmed();
}

void LoginDialog::showError(const QString &text)
{
    m_error->setText(text);
    // An empty text hides the label again, so showError(QString()) clears a shown message.
    m_error->setVisible(!text.isEmpty());
}

void LoginDialog::setPhoneLocked(bool locked)
{
    m_phone->setReadOnly(locked);
    // Unlocking sets an empty sheet, so the field takes the dialog's own style again.
    m_phone->setStyleSheet(locked ? QStringLiteral("background:rgb(244,246,248);") : QString());
    if (locked)
        m_password->setFocus();
}

void LoginDialog::tryLogin()
{
    // phone() trims, so a phone of only spaces counts as empty; the password is checked untrimmed.
    if (phone().isEmpty() || m_password->text().isEmpty()) {
        showError(QStringLiteral("请输入手机号和密码"));
        return;
    }
    m_loginButton->setEnabled(false);
    const LoginResult r = LoginClient::login(m_baseUrl, phone(), m_password->text());
    // Re-enabled whatever the outcome, so the user can retry after an error message.
    m_loginButton->setEnabled(true);
    if (r.status != LoginResult::Ok) {
        showError(r.message);
        return;
    }
    // The typed password is cleared before accepting; only the result's data is kept in m_data.
    m_password->clear();
    m_data = r.data;
    accept();
}
