#pragma once

#include "AlertWidget.h"

#include <QApplication>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QTimer>

// Records and closes every AlertWidget that shows up, polling often enough
// that no alert's modal loop holds a test up.
class AlertCatcher : public QObject
{
public:
    struct Seen
    {
        int kind;
        QString text;
    };

    AlertCatcher()
    {
        connect(&m_timer, &QTimer::timeout, this, &AlertCatcher::sweep);
        m_timer.start(10);
    }
    ~AlertCatcher() override { sweep(); }

    void sweep()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto a = qobject_cast<AlertWidget *>(w);
            if (!a || m_closed.contains(a) || !a->isVisible())
                continue;
            m_closed.append(a);
            seen.append({a->kind(), a->messageText()});
            a->closeWidget();
        }
    }
    bool has(int kind, const QString &text) const
    {
        for (const Seen &s : seen)
            if (s.kind == kind && s.text == text)
                return true;
        return false;
    }

    QList<Seen> seen;

private:
    QTimer m_timer;
    QList<QPointer<AlertWidget>> m_closed;
};
