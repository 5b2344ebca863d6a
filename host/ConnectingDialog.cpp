/*
 * Keeps retrying until the server gives any HTTP answer or the user cancels: a login when
 * credentials are set, otherwise a plain GET of the base URL. run() starts the show timer and the
 * first try, then blocks in a local loop until QDialog::finished. attempt() sends one request.
 * finished() sorts its reply and either ends the dialog with Accepted or starts the retry timer,
 * which calls attempt() again. m_done is shared by all of them and stops every path once the
 * outcome is fixed; m_reply holds the one request in flight.
 */
#include "ConnectingDialog.h"

#include "HostSettings.h"

#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

// These are read each time run() and finished() start their timers, so a change counts from the
// next start.
int ConnectingDialog::RetryDelayMs = 3000;
int ConnectingDialog::ShowAfterMs = 400;

ConnectingDialog::ConnectingDialog(const QString &baseUrl, const QString &phone, const QString &password,
                                   QWidget *parent)
    : QDialog(parent), m_base(baseUrl), m_phone(phone), m_password(password), m_nam(new QNetworkAccessManager(this)),
      m_retry(new QTimer(this)), m_show(new QTimer(this)), m_title(new QLabel(this)), m_status(new QLabel(this)),
      m_progress(new QProgressBar(this)), m_cancel(new QPushButton(QStringLiteral("取消"), this))
{
    setWindowTitle(QStringLiteral("登录"));
    setStyleSheet(QStringLiteral(
        "QDialog{background:white;border:1px solid rgb(221,221,221);}"
        "QWidget{font:13px \"微软雅黑\";color:rgb(60,60,60);}"
        "QProgressBar{height:6px;border:0;border-radius:3px;background:rgb(232,236,240);}"
        "QProgressBar::chunk{border-radius:3px;background:rgb(12,147,237);}"
        "QPushButton{height:30px;min-width:80px;border:1px solid rgb(221,221,221);border-radius:3px;background:white;}"
        "QPushButton:hover{border-color:rgb(12,147,237);color:rgb(12,147,237);}"));
    m_title->setText(QStringLiteral("正在连接服务器 %1 …").arg(QUrl(baseUrl).toString(QUrl::RemovePath)));
    m_title->setStyleSheet(QStringLiteral("font:15px \"微软雅黑\";"));
    m_title->setWordWrap(true);
    m_status->setWordWrap(true);
    m_status->setStyleSheet(QStringLiteral("color:rgb(120,120,120);"));
    m_status->setText(QStringLiteral("请稍候"));
    // Room for the reason and the next try: the window does not jump.
    m_status->setMinimumHeight(m_status->fontMetrics().lineSpacing() * 4);
    m_status->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // No length is known: a busy bar.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 24, 30, 20);
    layout->setSpacing(12);
    layout->addWidget(m_title);
    layout->addWidget(m_progress);
    layout->addWidget(m_status);
    layout->addLayout(buttons);
    setFixedWidth(420);

    m_retry->setSingleShot(true);
    m_show->setSingleShot(true);
    connect(m_retry, &QTimer::timeout, this, &ConnectingDialog::attempt);
    // The window appears only if nothing is decided ShowAfterMs after run() began; a quick answer
    // finishes with nothing ever shown.
    connect(m_show, &QTimer::timeout, this, [this] {
        if (!m_done)
            show();
    });
    connect(m_cancel, &QPushButton::clicked, this, &ConnectingDialog::reject);
}

ConnectingDialog::~ConnectingDialog()
{
    // m_done is set before the abort, so finished(), reached through the aborted reply, returns at
    // once.
    m_done = true;
    if (m_reply)
        m_reply->abort();
}

QString ConnectingDialog::statusText() const
{
    return m_status->text();
}

int ConnectingDialog::run()
{
    m_done = false;
    m_show->start(ShowAfterMs);
    // The first try can already end the dialog (unusable address), so the loop is only entered
    // while m_done is false. Otherwise it would wait for a finished signal that was already sent.
    attempt();
    if (!m_done) {
        QEventLoop loop;
        connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return result();
}

void ConnectingDialog::attempt()
{
    if (m_done)
        return;
    ++m_attempts;
    if (m_attempts > 1)
        m_status->setText(QStringLiteral("%1\n正在第%2次尝试连接…").arg(m_lastError).arg(m_attempts));
    if (m_phone.isEmpty() || m_password.isEmpty()) {
        // No login to try yet: any HTTP answer says the server is there.
        QNetworkRequest request{QUrl(m_base)};
        request.setTransferTimeout(HostSettings::RequestTimeoutMs);
        m_reply = m_nam->get(request);
    } else {
        // send() fills this only when it returns nullptr; the Unreachable result then ends the
        // dialog as Accepted, and the caller reads the reason from loginResult().
        LoginResult invalid;
        m_reply = LoginClient::send(m_nam, m_base, m_phone, m_password, &invalid);
        if (!m_reply) {
            // A wrong address does not get better by waiting.
            m_result = invalid;
            m_done = true;
            done(Accepted);
            return;
        }
    }
    connect(m_reply, &QNetworkReply::finished, this, &ConnectingDialog::finished);
}

void ConnectingDialog::finished()
{
    QNetworkReply *reply = m_reply;
    // A reply that finishes after reject() or the destructor has already settled the outcome is
    // ignored here.
    if (!reply || m_done)
        return;
    m_reply = nullptr;
    // deleteLater rather than delete, because this runs inside the reply's own finished signal.
    reply->deleteLater();
    const bool withLogin = !m_phone.isEmpty() && !m_password.isEmpty();
    LoginResult r;
    if (withLogin) {
        r = LoginClient::read(reply);
    } else if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 0) {
        r.status = LoginResult::Ok;
    } else {
        r.status = LoginResult::Unreachable;
        r.message = QStringLiteral("无法连接服务器 %1（%2）")
                        .arg(reply->url().toString(QUrl::RemovePath), LoginClient::unreachableReason(reply));
    }
    // Refused and BadReply also end the tries: only Unreachable leads to another attempt.
    if (r.status != LoginResult::Unreachable) {
        m_result = r;
        m_done = true;
        done(Accepted);
        return;
    }
    m_lastError = r.message;
    // The delay is rounded up to whole seconds: 3000 gives 3, 2500 gives 3, 0 gives 0.
    m_status->setText(QStringLiteral("%1\n%2秒后重试…").arg(m_lastError).arg((RetryDelayMs + 999) / 1000));
    m_retry->start(RetryDelayMs);
}

void ConnectingDialog::reject()
{
    if (m_done)
        return;
    m_done = true;
    m_retry->stop();
    m_show->stop();
    // m_reply is cleared before the abort, so a finished() triggered by the abort finds nothing to
    // handle.
    if (m_reply) {
        QNetworkReply *reply = m_reply;
        m_reply = nullptr;
        reply->abort();
        reply->deleteLater();
    }
    QDialog::reject();
}
