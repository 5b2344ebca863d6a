#pragma once

#include "AlertProbe.h"
#include "AlertWidget.h"

// An alert probe answering "我知道了", asked by kind and text.
class AlertCatcher : public AlertProbe
{
public:
    bool has(int kind, const QString &text) const
    {
        for (const Alert &a : alerts())
            if (a.kind == kind && a.text == text)
                return true;
        return false;
    }
};
