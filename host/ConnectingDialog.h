#pragma once

#include "LoginClient.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QProgressBar;
class QPushButton;
class QTimer;

// The start of the client while the platform server does not answer: the
// login (or, without credentials, a first contact) is tried again and
// again, with a busy bar, the reason of the last failure and a way out.
// The window only shows when the first try does not answer at once.
class ConnectingDialog : public QDialog
{
    Q_OBJECT
public:
    // With a phone and password each try is the login itself; without,
    // any HTTP answer from baseUrl counts as connected.
    ConnectingDialog(const QString &baseUrl, const QString &phone, const QString &password, QWidget *parent = nullptr);
    ~ConnectingDialog() override;

    // Tries until the server answers (Accepted) or the user cancels
    // (Rejected). Blocks in a local event loop.
    int run();
    // The answer of the login try, once run() returned Accepted. Without
    // credentials: status Ok and no data.
    LoginResult loginResult() const { return m_result; }
    int attempts() const { return m_attempts; }
    QString statusText() const;

    // Pause between tries, and how long the first try may take before the
    // window shows.
    static int RetryDelayMs;
    static int ShowAfterMs;

public slots:
    // Cancel, the window's close button and Escape end the tries.
    void reject() override;

private:
    void attempt();
    void finished();

    QString m_base;
    QString m_phone;
    QString m_password;
    QNetworkAccessManager *m_nam;
    QPointer<QNetworkReply> m_reply;
    QTimer *m_retry;
    QTimer *m_show;
    QLabel *m_title;
    QLabel *m_status;
    QProgressBar *m_progress;
    QPushButton *m_cancel;
    LoginResult m_result;
    QString m_lastError;
    int m_attempts = 0;
    bool m_done = false;
};
