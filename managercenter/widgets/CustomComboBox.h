#pragma once

#include <QComboBox>
#include <QString>

// The module's combo box: strong focus, pointing-hand cursor, 30-pixel rows;
// remembers the entry the user last picked.
class CustomComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit CustomComboBox(QWidget *parent = nullptr);

    // True once the user picked an entry.
    bool hasChosen() const { return m_chosen; }
    QString chosenText() const { return m_chosenText; }
    int chosenIndex() const { return m_chosenIndex; }

    // The shared drop-down sizing: every row h pixels high.
    static void applyRowHeight(QComboBox *box, int h = 30);

private slots:
    void clickItem();

private:
    bool m_chosen = false;
    QString m_chosenText;
    int m_chosenIndex = -1;
};
