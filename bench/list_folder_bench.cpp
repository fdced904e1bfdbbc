// Lists one folder into FileItems and sorts them by name, as a pane does, then reports how many
// items there were and how much heap they hold. bench/run times the whole process against
// `ls -l` of the same folder.
//
//   list_folder_bench FOLDER [--hidden]
//
// Prints "<items> items, <bytes> heap bytes per item, read <ms> ms, sort <ms> ms".
#include "locations/LocalFolderListing.h"
#include "pane/ItemOrder.h"

#include <QElapsedTimer>

#include <cstdio>
#include <cstring>
#include <malloc.h>

namespace {

size_t heapInUse()
{
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER [--hidden]\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const bool includeHidden = argc > 2 && std::strcmp(argv[2], "--hidden") == 0;

    const size_t before = heapInUse();
    QElapsedTimer timer;
    timer.start();
    // A pane keeps both the listing and its sorted copy.
    const LocalFolderListing listing = LocalFolderListing::read(folder, includeHidden);
    if (listing.errorText) {
        std::fprintf(stderr, "%s\n", qPrintable(*listing.errorText));
        return 1;
    }
    const qint64 readMs = timer.restart();
    const QList<FileItem> sorted = ItemOrder::sorted(listing.items, { SortKey { SortField::name, true } });
    const qint64 sortMs = timer.elapsed();
    const size_t after = heapInUse();

    const qsizetype count = sorted.size();
    std::printf("%lld items, %.0f heap bytes per item, read %lld ms, sort %lld ms\n", static_cast<long long>(count),
        count > 0 ? double(after - before) / double(count) : 0.0, static_cast<long long>(readMs),
        static_cast<long long>(sortMs));
    return 0;
}
