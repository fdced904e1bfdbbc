#pragma once

#include <string>

// The path the open file `fd` has now, as /proc/self/fd names it; empty when it gives none. For the
// helpers that catch the C library's calls, whose own files must not see its declarations.
std::string pathOfDescriptor(int fd);
