#pragma once

#include <QDialog>
#include <QVariantMap>

class QLabel;
class QLineEdit;
class QPushButton;

// Asks for the phone number and password when none were configured, and
// keeps asking with the reason shown until a login succeeds or the user
// gives up.
class LoginDialog : public QDialog
{
    Q_OBJECT
public:
    LoginDialog(const QString &baseUrl, const QString &phone, QWidget *parent = nullptr);

    // The login data once accepted.
    QVariantMap loginData() const { return m_data; }
    QString phone() const;
    void showError(const QString &text);
    // Logging in again after the session was lost: the same account only.
    void setPhoneLocked(bool locked);

private:
    void tryLogin();

    QString m_baseUrl;
    QLineEdit *m_phone;
    QLineEdit *m_password;
    QLabel *m_error;
    QPushButton *m_loginButton;
    QVariantMap m_data;
};
