#pragma once

#include <QLabel>

// A small "?" marker beside a caption; hovering shows the help entry.
class HelpQuestionWidget : public QLabel
{
    Q_OBJECT
public:
    explicit HelpQuestionWidget(QWidget *parent = nullptr);
    void setTipId(int id);
    int tipId() const { return m_tipId; }

    // Help texts by id, filled by the host.
    static void setHelpText(int id, const QString &text);

private:
    int m_tipId = 0;
};
