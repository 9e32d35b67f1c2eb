#pragma once

#include "profiles/quoting.h"

#include <QStringList>

// One variable of the table: always exactly seven strings, indexed by Column.
using VariableRow = QStringList;
using VariableRows = QList<VariableRow>;

namespace Column {
enum : int {
    Variable = 0,
    Value = 1,
    Origin = 2, // the start-up file that exports the variable, or the "System" marker
    Description = 3,
    Scope = 4, // "global" or "local": which target file a save writes to
    Vip = 5, // "true" for critical system variables, otherwise empty
    Modified = 6, // non-empty while the row waits to be saved
    Count = 7
};
} // namespace Column

namespace Scope {
inline QString global()
{
    return QStringLiteral("global");
}
inline QString local()
{
    return QStringLiteral("local");
}
} // namespace Scope

inline QString vipTrue()
{
    return QStringLiteral("true");
}

// Replaces the row's Value by the text that stands after "NAME=" in the file.
inline void quoteValue(VariableRow &row)
{
    const QString text = ShellFile::quoted(row.at(Column::Value));
    if (text != row.at(Column::Value))
        row[Column::Value] = text;
}
