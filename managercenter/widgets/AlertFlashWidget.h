#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace Ui {
class AlertFlashWidget;
}

// The passing notice: a small coloured label that closes itself after ms
// milliseconds, or carries a close button and stays when ms <= 0.
class AlertFlashWidget : public QWidget
{
    Q_OBJECT
public:
    // Builds, sizes and places the notice; show() it to display it.
    AlertFlashWidget(const QString &text, int ms, QWidget *anchor = nullptr, QWidget *parent = nullptr);
    ~AlertFlashWidget() override;

    // Green notice, shown at once.
    static AlertFlashWidget *success(const QString &text, int ms = 2000, QWidget *anchor = nullptr);
    // Orange notice, shown at once.
    static AlertFlashWidget *caution(const QString &text, int ms = 2000, QWidget *anchor = nullptr);

    static QString successStyle();
    static QString cautionStyle();
    static QString defaultStyle();

    // Restyles the label and sizes and places the notice again.
    void setLabelStyle(const QString &style);

    QString text() const { return m_text; }
    int closeAfterMs() const { return m_ms; }
    QLabel *label() const;
    QPushButton *closeButton() const { return m_closeButton; }

private:
    void layoutNotice();

    Ui::AlertFlashWidget *ui;
    QString m_text;
    int m_ms = 0;
    QPointer<QPushButton> m_closeButton;
    QPointer<QWidget> m_anchor;
};
