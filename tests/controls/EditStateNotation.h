#pragma once

#include "forms/controls/NumEditCore.h"

// Edit states written as text: '|' marks the caret, "[...]" the selection.
// "12,|34" is the caret after the comma; "[12,50]" has all text selected.
namespace controlstest {

inline forms::EditState state(const QString &notation)
{
    forms::EditState s;
    int caret = -1;
    int selFrom = -1;
    int selTo = -1;
    for (const QChar c : notation) {
        if (c == u'|')
            caret = int(s.text.size());
        else if (c == u'[')
            selFrom = int(s.text.size());
        else if (c == u']')
            selTo = int(s.text.size());
        else
            s.text += c;
    }
    if (selFrom >= 0) {
        s.selStart = selFrom;
        s.selLength = selTo - selFrom;
    } else {
        s.selStart = caret >= 0 ? caret : int(s.text.size());
    }
    return s;
}

inline QString notation(const forms::EditState &s)
{
    QString text = s.text;
    if (s.selLength > 0) {
        text.insert(s.selStart + s.selLength, u']');
        text.insert(s.selStart, u'[');
    } else {
        text.insert(s.selStart, u'|');
    }
    return text;
}

} // namespace controlstest
