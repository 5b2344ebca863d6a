#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

// The state of a page whose data could not be loaded: a message and a
// "重新加载" button laid over the page (or a part of it), so blank or
// placeholder fields are never taken for real data. The page hides it once
// a load succeeds.
class LoadErrorView : public QWidget
{
    Q_OBJECT
public:
    // Lays the view over area (reusing one already there) and shows message.
    // With below (a child of area), the view starts under it, so e.g. the
    // refresh strip stays usable.
    static LoadErrorView *showOver(QWidget *area, const QString &message, QWidget *below = nullptr);
    // The view laid over area, if any.
    static LoadErrorView *find(QWidget *area);
    static void hideOver(QWidget *area);

    // The text for a failed request: the server's message, else the
    // network text.
    static QString messageFor(int code, const QString &serverMessage);
    static QString networkText() { return QStringLiteral("网络异常，请检查网络后重试"); }
    // Shown when a reply arrived but its data cannot be used.
    static QString badDataText() { return QStringLiteral("服务器返回的数据有误，请稍后重试"); }

    QString message() const;
    QPushButton *reloadButton() const { return m_reload; }

signals:
    void reload();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit LoadErrorView(QWidget *area);
    void follow();

    QLabel *m_icon = nullptr;
    QLabel *m_text = nullptr;
    QPushButton *m_reload = nullptr;
    QPointer<QWidget> m_below;
};
