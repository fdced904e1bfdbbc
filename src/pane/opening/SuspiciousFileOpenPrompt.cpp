/*
 * Words the question put to the user before a flagged item is opened.
 */
#include "pane/opening/SuspiciousFileOpenPrompt.h"

#include <QCoreApplication>

QString SuspiciousFileOpenPrompt::title() const
{
    return QCoreApplication::translate("SuspiciousFileOpenPrompt", "Open potentially risky file?");
}

QString SuspiciousFileOpenPrompt::message() const
{
    // Passing both values to one arg call keeps a "%2" inside the file name from being replaced.
    return QCoreApplication::translate("SuspiciousFileOpenPrompt",
        "%1 may execute code when opened. Corvalent flagged it because: %2. Opening it will hand the file to the "
        "selected application.")
        .arg(item.name, assessment.signalTitlesLine());
}
