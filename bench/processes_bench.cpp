// One reading of the running processes, as the process viewer makes it; prints how many.
#include "utilities/ProcessReader.h"

#include <cstdio>

int main()
{
    ProcessReader reader;
    const QList<SystemProcess> processes = reader.read();
    std::printf("%lld\n", static_cast<long long>(processes.size()));
    return processes.isEmpty() ? 1 : 0;
}
