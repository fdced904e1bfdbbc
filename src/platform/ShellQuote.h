#pragma once

#include <QString>

// `text` as one word of a POSIX shell: every "'" becomes "'\''" and the whole is put between
// single quotes, so the shell reads back exactly `text` ("" gives "''"). For command texts that
// a remote shell runs; local programs are always started with argument lists instead.
QString shellQuote(const QString &text);
