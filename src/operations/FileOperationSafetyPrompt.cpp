/*
 * Puts the counts of a safety scan into translated sentences, adding the destination when there is
 * one.
 */
#include "operations/FileOperationSafetyPrompt.h"

#include "platform/ByteCount.h"
#include "platform/PathNames.h"

#include <QCoreApplication>

QString FileOperationSafetyPrompt::message() const
{
    // Folders and items are translated separately because %n picks the plural form from one number
    // per call; the finished phrases then go into the sentence.
    const QString folders
        = QCoreApplication::translate("FileOperationSafetyPrompt", "%n folder(s)", nullptr, folderCount);
    const QString items = QCoreApplication::translate("FileOperationSafetyPrompt", "%n item(s)", nullptr, itemCount);
    QString text = QCoreApplication::translate("FileOperationSafetyPrompt", "This includes %1, containing %2 (%3).")
                       .arg(folders, items, ByteCount::format(totalBytes));
    if (destination)
        text += QCoreApplication::translate("FileOperationSafetyPrompt", " Destination: %1.")
                    .arg(PathNames::lastComponent(destination->path()));
    return text;
}
