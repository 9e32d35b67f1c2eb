#pragma once

#include <QRegExp>
#include <QString>

// The one line format of start-up files: "export NAME=VALUE".
namespace ProfileLine {

struct Definition
{
    QString name;
    QString value; // as it stands on the line: not unquoted, unescaped or expanded
};

// Recognises definitions when a file is read. One object serves all lines of a file.
class Reader
{
public:
    Reader();
    // True when the line holds a definition; fills `definition` with the first one.
    bool match(const QString &line, Definition *definition);

private:
    QRegExp pattern;
};

} // namespace ProfileLine
