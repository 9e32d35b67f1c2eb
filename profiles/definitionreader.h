#pragma once

#include <QRegExp>
#include <QString>

namespace ShellFile {

struct Definition
{
    QString name;
    QString value; // as it stands on the line: not unquoted, unescaped or expanded
};

// Recognises the definitions "export NAME=VALUE" when a file is read, to tell which
// file a variable comes from. One object serves all lines of a file.
class DefinitionReader
{
public:
    DefinitionReader();
    // True when the line holds a definition; fills `definition` with the first one.
    bool match(const QString &line, Definition *definition);

private:
    // QRegExp on purpose: its \w and \b count combining marks as word characters, which
    // QRegularExpression (PCRE2 10.42) does not, so a switch would change which lines
    // name their file as Origin.
    QRegExp pattern;
};

} // namespace ShellFile
