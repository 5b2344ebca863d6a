#pragma once

#include <QLineEdit>

// Line edit that reports wheel turns, used to step the date chooser's fields.
class WhleeLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit WhleeLineEdit(QWidget *parent = nullptr);

signals:
    void wheelScroll(int delta);

protected:
    void wheelEvent(QWheelEvent *event) override;
};
