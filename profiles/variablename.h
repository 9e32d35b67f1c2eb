#pragma once

#include <QString>

// A name that a shell accepts in `export NAME=VALUE`: an ASCII letter or underscore,
// then ASCII letters, digits or underscores. Anything else written into a start-up
// file breaks every later login, and a back-quote would even be run by the shell.
inline bool isValidVariableName(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (int i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
        const bool digit = c >= u'0' && c <= u'9';
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}

// The same rule as a pattern for a name field's validator; the validator still lets
// the field be empty while the user types.
inline QString variableNamePattern()
{
    return QStringLiteral("[A-Za-z_][A-Za-z0-9_]*");
}
