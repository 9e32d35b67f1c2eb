#pragma once

#include <QString>

// A name the shell accepts in NAME=VALUE: an ASCII letter or underscore, then ASCII
// letters, digits and underscores.
inline bool isValidVariableName(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (int i = 0; i < name.size(); ++i) {
        const ushort c = name.at(i).unicode();
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}
