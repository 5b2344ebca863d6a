#pragma once

#include <QLabel>
#include <QString>

// A label that elides its text to its width and shows the whole text as a
// tool tip on hover. Ignored horizontally so a long text never widens a layout.
class OmitLabel : public QLabel
{
    Q_OBJECT
public:
    explicit OmitLabel(QWidget *parent = nullptr);
    explicit OmitLabel(const QString &text, QWidget *parent = nullptr);

    // text cut to max characters (with "…"): server text shown in a label
    // is kept to a length a person reads and a layout handles at once.
    static QString cut(const QString &text, int max = 200)
    {
        return text.size() > max ? text.left(max) + QStringLiteral("…") : text;
    }

    // Hides QLabel::setText: stores the full text and shows it elided.
    void setText(const QString &text);
    QString fullText() const { return m_fullText; }
    QString shownText() const { return m_shownText; }

    // Free text the owner keeps with the label (an id, a second caption).
    void setSecondText(const QString &text) { m_secondText = text; }
    QString secondText() const { return m_secondText; }

    // Width taken off the label's width before eliding (icons beside it).
    void setReservedWidth(int width);
    int reservedWidth() const { return m_reservedWidth; }

    // With eliding off, the full text is shown as is.
    void setOmitEnabled(bool enabled);
    bool isOmitEnabled() const { return m_omitEnabled; }

signals:
    void click();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateShownText();

    QString m_fullText;
    QString m_shownText;
    QString m_secondText;
    int m_reservedWidth = 0;
    bool m_omitEnabled = true;
};
