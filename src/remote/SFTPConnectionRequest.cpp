/*
 * Derives login facts from a connection request's fields, changing none.
 */
#include "remote/SFTPConnectionRequest.h"

bool SFTPConnectionRequest::usesPrivateKey() const
{
    return privateKeyPath && !privateKeyPath->trimmed().isEmpty();
}

QString SFTPConnectionRequest::sessionKey() const
{
    // User Ann, host NAS, port 22 give Ann@nas:22; the user name keeps its case.
    return username + QLatin1Char('@') + host.toLower() + QLatin1Char(':') + QString::number(port);
}
