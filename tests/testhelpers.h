#pragma once

#include "model/evemodel.h"

#include "testsupport.h"

#include <QStringList>

#include <cstddef>
#include <initializer_list>

// The build forbids implicit conversions from char strings; these keep test tables short.
inline QString operator""_s(const char *text, std::size_t size)
{
    return QString::fromUtf8(text, int(size));
}

inline QStringList strings(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list << QString::fromUtf8(text);
    return list;
}

namespace TestSupport {

// In test tables, "@" stands for the system root and "~" for the test's home.
inline QString expand(const QString &path)
{
    if (path.startsWith(QLatin1Char('@')))
        return systemRoot() + path.mid(1);
    if (path.startsWith(QLatin1Char('~')))
        return home() + path.mid(1);
    return path;
}

inline QStringList expand(const QStringList &paths)
{
    QStringList result;
    for (const QString &path : paths)
        result << expand(path);
    return result;
}

// Replaces the model's rows inside one model reset, the way its own loads do, so that
// a test starts from exactly the table it needs.
inline void setRows(EveModel *model, const VariableRows &rows)
{
    struct Access : EveModel
    {
        static void set(EveModel *model, const VariableRows &rows)
        {
            // Protected members named through a derived class may be called on any model.
            void (QAbstractItemModel::*begin)() = &Access::beginResetModel;
            void (QAbstractItemModel::*end)() = &Access::endResetModel;
            (model->*begin)();
            *model->rows = rows;
            (model->*end)();
        }
    };
    Access::set(model, rows);
}

// A row with the seven columns, Origin "System" and Scope "local" unless given.
inline VariableRow makeRow(const QString &name, const QString &value,
    const QString &origin = EveModel::systemMarker(), const QString &description = QString(),
    const QString &vip = QString(), const QString &scope = QStringLiteral("local"),
    const QString &modified = QString())
{
    return {name, value, origin, description, scope, vip, modified};
}

} // namespace TestSupport
