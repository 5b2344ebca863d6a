#pragma once

#include <QDialog>
#include <QPoint>
#include <QString>

class QMouseEvent;

namespace Ui {
class AlertWidget;
}

// The modal alert: an icon and title of its kind, a message (or one line of
// input) and up to three buttons. showMessage() returns at once; the modal
// loop starts 100 ms later, so callers go on while the user answers.
class AlertWidget : public QDialog
{
    Q_OBJECT
public:
    // Longer messages are cut to this many characters.
    static constexpr int kMaxTextLength = 500;
    enum AlertKind { Warning = 0, Error = 1, Tip = 2 };
    // 0: knowButton; 1: sureBtn + cancleBtn; 2: all three.
    enum ButtonSet { KnowOnly = 0, SureCancel = 1, AllButtons = 2 };

    explicit AlertWidget(QWidget *parent = nullptr);
    ~AlertWidget() override;

    void showMessage(const QString &text, int kind, int buttonSet);
    // From now on the kind sets only the icon; style applied when not empty.
    void setTitleText(const QString &title, const QString &style = QString());
    void setSureButton(const QString &text, const QString &style = QString());
    void setCancelButton(const QString &text, const QString &style = QString());
    void setInputMode(const QString &prompt, const QString &placeholder, const QString &text);
    QString inputText() const;

    int kind() const { return m_kind; }
    QString titleText() const;
    QString messageText() const;

    // A new parentless alert of kind 0, 1 or 2 with the "我知道了" button.
    static AlertWidget *warn(const QString &text);
    static AlertWidget *error(const QString &text);
    static AlertWidget *tip(const QString &text);

    static QString kindTitle(int kind);
    static QString kindIconStyle(int kind);

signals:
    void knowClick(bool);
    void sureClick(bool);
    void cancleClick(bool);
    void hasClosed();

public slots:
    void closeWidget();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void reject() override;

private:
    void arrangeButtons(int buttonSet);
    void finish(void (AlertWidget::*signal)(bool), int result);

    Ui::AlertWidget *ui;
    int m_kind = 0;
    bool m_titleSet = false;
    bool m_dragging = false;
    bool m_finished = false;
    bool m_inExec = false;
    QPoint m_dragOffset;
};
