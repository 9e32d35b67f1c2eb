#pragma once

#include "profiles/reach.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QString>

// What the sh and csh walkers of Reach share: whether a command runs is true, false or
// not known, and why.
namespace Reach {
namespace Logic {

enum class Tri { False, True, Unknown };

inline Tri tnot(Tri t)
{
    return t == Tri::Unknown ? t : (t == Tri::True ? Tri::False : Tri::True);
}

inline Tri tand(Tri a, Tri b)
{
    if (a == Tri::False || b == Tri::False)
        return Tri::False;
    return a == Tri::True && b == Tri::True ? Tri::True : Tri::Unknown;
}

inline Tri tor(Tri a, Tri b)
{
    return tnot(tand(tnot(a), tnot(b)));
}

inline Tri fromBool(bool b)
{
    return b ? Tri::True : Tri::False;
}

// Whether a command runs, and why not or why maybe.
struct Reachability
{
    Tri tri = Tri::True;
    Reason why;
};

// A path as the files are compared: with its links resolved where it exists.
inline QString cleanPath(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// Whether `text` matches the shell glob `pattern` (`*`, `?`, brackets).
inline bool globMatches(const QByteArray &pattern, const QByteArray &text)
{
    const QRegularExpression re(
        QRegularExpression::wildcardToRegularExpression(QString::fromUtf8(pattern)));
    return re.match(QString::fromUtf8(text)).hasMatch();
}

} // namespace Logic
} // namespace Reach
