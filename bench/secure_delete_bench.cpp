// Securely deletes one file or folder as the product does, for bench/run to time against shred.
#include "operations/SecureErase.h"
#include "platform/AppError.h"

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PATH\n", argv[0]);
        return 2;
    }
    try {
        secureDeleteItem(resolveSecureEraseTarget(QByteArray(argv[1])));
    } catch (const AppError &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
