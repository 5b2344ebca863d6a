#pragma once

#include <QLineEdit>

// Read-only line edit shown inside a combo box; a click opens or closes the
// drop-down through tapClick(show).
class CustomComboBoxLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit CustomComboBoxLineEdit(QWidget *parent = nullptr, int fontSize = 13);

    void setFontSize(int px);
    // The owner reports the drop-down's state when it closes by itself.
    void setPopupShown(bool shown) { m_shown = shown; }
    bool isPopupShown() const { return m_shown; }

signals:
    void tapClick(bool show);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_shown = false;
};
