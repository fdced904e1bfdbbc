// A save that ends without a word, as a killed one does, for the tests of what the next start
// clears. Records go to the application folder of the environment given.
//   hidden_copy_helper sidecar PATH               records PATH, writes into it, ends
//   hidden_copy_helper rewrite FILE [BACKUP]      starts rewriting FILE in place (its old bytes in
//                                                 BACKUP when given, else a private copy) and ends
//                                                 after the first half of the new bytes
#include "platform/HiddenCopies.h"
#include "platform/SidecarWrite.h"

#include <QCoreApplication>
#include <QFile>

#include <unistd.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() >= 3 && arguments[1] == QLatin1String("sidecar")) {
        const HiddenCopies::Sidecar record(arguments[2], arguments[2]);
        QFile copy(arguments[2]);
        if (!copy.open(QIODevice::WriteOnly | QIODevice::NewOnly) || copy.write("partial") != 7 || !copy.flush())
            return 4;
        ::_exit(0);
    }
    if (arguments.size() >= 3 && arguments[1] == QLatin1String("rewrite")) {
        const qint64 size = QFile(arguments[2]).size();
        SidecarWrite::rewriteInPlace(
            arguments[2],
            [size](int fd) {
                const QByteArray half(size / 2, 'N');
                if (::write(fd, half.constData(), size_t(half.size())) == half.size())
                    ::_exit(0);
                return EIO;
            },
            std::nullopt, arguments.value(3));
        return 4;
    }
    return 2;
}
