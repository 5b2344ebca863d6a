#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

// One-line input form for a new option text, with an optional unit label.
class AddNewTagWidget : public QWidget
{
    Q_OBJECT
public:
    explicit AddNewTagWidget(QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    // Shown after the edit when not empty.
    void setUnit(const QString &unit);
    QLineEdit *lineEdit() const { return m_edit; }

signals:
    void sureClick();
    void closeWidget();

private:
    QLineEdit *m_edit = nullptr;
    QLabel *m_unit = nullptr;
    QPushButton *m_sure = nullptr;
    QPushButton *m_cancel = nullptr;
};
