/*
 * Implements the modal alert: it picks an icon and title by kind, trims long messages, keeps only
 * the buttons of the requested set, shows itself and enters its own modal loop from a 100 ms
 * timer. Every way out, whether a button, the close button or reject(), ends in finish(), which
 * runs once, emits the matching click signal with the checkbox state, ends the dialog and emits
 * hasClosed(). m_inExec and m_finished together decide who deletes the alert: exec() on its return
 * when the loop ran, deleteLater() otherwise. The frameless window can be dragged with the left
 * mouse button.
 */
#include "AlertWidget.h"
#include "ui_AlertWidget.h"

#include <QFontMetrics>
#include <QGraphicsDropShadowEffect>
#include <QMouseEvent>
#include <QTimer>

AlertWidget::AlertWidget(QWidget *parent) : QDialog(parent), ui(new Ui::AlertWidget)
{
    ui->setupUi(this);
    // Messages are often the server's text: never rendered as markup.
    ui->contentLabel->setTextFormat(Qt::PlainText);
    setWindowFlags(Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    ui->stackedWidget->setCurrentIndex(0);
    ui->label_tip->hide();
    ui->checkBox->hide();

    auto *shadow = new QGraphicsDropShadowEffect(ui->frameWidget);
    shadow->setColor(QColor(120, 120, 120));
    shadow->setBlurRadius(6);
    shadow->setOffset(0, 0);
    ui->frameWidget->setGraphicsEffect(shadow);

    // Buttons left out by a button set are deleted, which drops these.
    connect(ui->knowButton, &QPushButton::clicked, this, [this] { finish(&AlertWidget::knowClick, 1); });
    // Sure and cancel both end with result 1, like knowButton; only the emitted signal tells them
    // apart.
    connect(ui->sureBtn, &QPushButton::clicked, this, [this] { finish(&AlertWidget::sureClick, 1); });
    connect(ui->cancleBtn, &QPushButton::clicked, this, [this] { finish(&AlertWidget::cancleClick, 1); });
    // closeWidget() finishes with result 0 and emits no click signal.
    connect(ui->closeBtn, &QPushButton::clicked, this, &AlertWidget::closeWidget);
}

AlertWidget::~AlertWidget()
{
    delete ui;
}

QString AlertWidget::kindTitle(int kind)
{
    // Any kind other than Error and Tip, out-of-range values included, gets the warning title.
    switch (kind) {
    case Error:
        return QStringLiteral("错误");
    case Tip:
        return QStringLiteral("提示");
    default:
        return QStringLiteral("警告");
    }
}

QString AlertWidget::kindIconStyle(int kind)
{
    // As in kindTitle(), unknown kinds get the warning icon.
    switch (kind) {
    case Error:
        return QStringLiteral("image: url(:/res/icon_alert_error.png);");
    case Tip:
        return QStringLiteral("image: url(:/res/icon_alert_club.png);");
    default:
        return QStringLiteral("image: url(:/res/icon_alert_warn.png);");
    }
}

void AlertWidget::showMessage(const QString &text, int kind, int buttonSet)
{
    m_kind = kind;
    ui->imageLabel->setStyleSheet(kindIconStyle(kind));
    if (!m_titleSet)
        ui->label_title->setText(kindTitle(kind));
    // Messages often come from a server: a megabyte of text would stall the
    // layout and fill the screen, and nobody reads past a few lines.
    ui->contentLabel->setText(text.size() > kMaxTextLength ? text.left(kMaxTextLength) + QStringLiteral("…") : text);
    arrangeButtons(buttonSet);

    // Modal from the first show: a window already visible may not become
    // modal when exec() shows it again.
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();

    // The modal loop starts a moment later so that the caller's code runs
    // on at once; input goes to the alert from then on.
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    // If the user already answered within the 100 ms, or the loop is already running, the timer
    // does nothing; it deletes itself either way.
    connect(timer, &QTimer::timeout, this, [this, timer] {
        timer->deleteLater();
        if (m_finished || m_inExec)
            return;
        // Set before exec() so that finish() leaves the deletion to exec()'s return instead of
        // calling deleteLater().
        m_inExec = true;
        exec(); // deletes the alert on return (WA_DeleteOnClose)
    });
    timer->start(100);
}

void AlertWidget::arrangeButtons(int buttonSet)
{
    // The ui pointer is taken by reference and nulled, so setSureButton() and setCancelButton()
    // detect a dropped button with a null check.
    auto drop = [this](QPushButton *&button) {
        if (!button)
            return;
        ui->buttonLayout->removeWidget(button);
        delete button;
        button = nullptr;
    };
    // SureCancel keeps sureBtn and cancleBtn; AllButtons keeps all three; KnowOnly and any unknown
    // value keep only knowButton.
    switch (buttonSet) {
    case SureCancel:
        drop(ui->knowButton);
        break;
    case AllButtons:
        break;
    default:
        drop(ui->sureBtn);
        drop(ui->cancleBtn);
        break;
    }
}

void AlertWidget::setTitleText(const QString &title, const QString &style)
{
    m_titleSet = true;
    ui->label_title->setText(title);
    if (!style.isEmpty())
        ui->label_title->setStyleSheet(style);
}

void AlertWidget::setSureButton(const QString &text, const QString &style)
{
    if (!ui->sureBtn)
        return;
    ui->sureBtn->setText(text);
    if (!style.isEmpty())
        ui->sureBtn->setStyleSheet(style);
}

void AlertWidget::setCancelButton(const QString &text, const QString &style)
{
    if (!ui->cancleBtn)
        return;
    ui->cancleBtn->setText(text);
    if (!style.isEmpty())
        ui->cancleBtn->setStyleSheet(style);
}

void AlertWidget::setInputMode(const QString &prompt, const QString &placeholder, const QString &text)
{
    ui->stackedWidget->setCurrentIndex(1);
    ui->label->setText(prompt);
    ui->lineEdit_content->setPlaceholderText(placeholder);
    ui->lineEdit_content->setText(text);

    const QFontMetrics fm(ui->label->font());
    // Height of the prompt wrapped at 350 pixels; above 40 the dialog grows to fit, e.g. a
    // 70-pixel prompt gives a minimum and current size of 382 x 212.
    const int h = fm.boundingRect(QRect(0, 0, 350, 0), Qt::TextWordWrap, prompt).height();
    if (h > 40) {
        setMinimumSize(382, h + 142);
        resize(382, h + 142);
    }
}

QString AlertWidget::inputText() const
{
    return ui->lineEdit_content->text();
}

QString AlertWidget::titleText() const
{
    return ui->label_title->text();
}

QString AlertWidget::messageText() const
{
    return ui->contentLabel->text();
}

AlertWidget *AlertWidget::warn(const QString &text)
{
    auto *alert = new AlertWidget();
    alert->showMessage(text, Warning, KnowOnly);
    return alert;
}

AlertWidget *AlertWidget::error(const QString &text)
{
    auto *alert = new AlertWidget();
    alert->showMessage(text, Error, KnowOnly);
    return alert;
}

AlertWidget *AlertWidget::tip(const QString &text)
{
    auto *alert = new AlertWidget();
    alert->showMessage(text, Tip, KnowOnly);
    return alert;
}

void AlertWidget::closeWidget()
{
    finish(nullptr, 0);
}

void AlertWidget::reject()
{
    finish(nullptr, 0);
}

void AlertWidget::finish(void (AlertWidget::*signal)(bool), int result)
{
    // The flag makes a second call harmless: a click followed by reject(), or a click arriving
    // after the close, emits nothing more.
    if (m_finished)
        return;
    m_finished = true;
    // The click signal goes out before done(), while the dialog and its checkbox still exist.
    if (signal)
        emit(this->*signal)(ui->checkBox->isChecked());
    const bool inExec = m_inExec;
    done(result);
    emit hasClosed();
    // Inside the modal loop the dialog deletes itself when exec() returns;
    // closed before the loop started, it goes here.
    if (!inExec)
        deleteLater();
}

void AlertWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        // Offset between the cursor and the window's top-left corner; mouseMoveEvent keeps it
        // constant so the grabbed point stays under the cursor.
        m_dragOffset = event->globalPos() - pos();
        event->accept();
        return;
    }
    QDialog::mousePressEvent(event);
}

void AlertWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPos() - m_dragOffset);
        event->accept();
        return;
    }
    QDialog::mouseMoveEvent(event);
}

void AlertWidget::mouseReleaseEvent(QMouseEvent *event)
{
    // Any released button ends the drag, not only the left one.
    m_dragging = false;
    QDialog::mouseReleaseEvent(event);
}
