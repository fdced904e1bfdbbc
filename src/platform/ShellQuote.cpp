/*
 * Quotes text for a POSIX shell: it's becomes 'it'\''s'.
 */
#include "platform/ShellQuote.h"

QString shellQuote(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}
