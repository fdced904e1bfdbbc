#include "operations/FileOperationSafetyPrompt.h"

#include "platform/ByteCount.h"
#include "platform/PathNames.h"

#include <QCoreApplication>

QString FileOperationSafetyPrompt::message() const
{
    const QString folders = folderCount == 1
        ? QCoreApplication::translate("FileOperationSafetyPrompt", "1 folder")
        : QCoreApplication::translate("FileOperationSafetyPrompt", "%1 folders").arg(folderCount);
    const QString items = itemCount == 1
        ? QCoreApplication::translate("FileOperationSafetyPrompt", "1 item")
        : QCoreApplication::translate("FileOperationSafetyPrompt", "%1 items").arg(itemCount);
    QString text = QCoreApplication::translate("FileOperationSafetyPrompt", "This includes %1, containing %2 (%3).")
                       .arg(folders, items, ByteCount::format(totalBytes));
    if (destination)
        text += QCoreApplication::translate("FileOperationSafetyPrompt", " Destination: %1.")
                    .arg(PathNames::lastComponent(destination->path()));
    return text;
}
