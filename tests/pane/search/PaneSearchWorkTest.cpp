/*
 * Checks pane search from single criteria up to the stored list of recent searches. Small helpers
 * build the criteria, which are then compared, turned into JSON and back, or handed to the
 * matchers and to the recursive walk, which works on real entries in a TempTree. The content rules
 * are checked twice, once on single items and once through the walk. The two store tests share one
 * settings key, so each puts that key into a known state before it creates a store.
 */
#include "pane/search/PaneSearch.h"
#include "pane/search/RecentSearchesStore.h"

#include "platform/Settings.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

SearchCriteria nameQuery(const QString &query)
{
    SearchCriteria criteria;
    criteria.query = query;
    return criteria;
}

// Same as a name query except for contentRegex, which makes the query a pattern for file contents
// instead of names.
SearchCriteria contentQuery(const QString &pattern)
{
    SearchCriteria criteria = nameQuery(pattern);
    criteria.contentRegex = true;
    return criteria;
}

// Sorting removes the dependence on walk order. It compares code units, so capitals come first:
// "Tool-x86_64.AppImage" sorts before "backup.tar.gz", and expected lists must be written in that
// order.
QStringList sortedNames(const QList<FileItem> &items)
{
    QStringList names = itemNames(items);
    names.sort();
    return names;
}

// `count` empty files named `prefix` + number in `folder`.
void makeEmptyFiles(const QString &folder, const QString &prefix, int count)
{
    QDir().mkpath(folder);
    for (int i = 0; i < count; ++i) {
        QFile file(folder + QLatin1Char('/') + prefix + QString::number(i));
        // A failed ASSERT returns from this helper alone, and the calling test carries on. The
        // macro also needs the helper to return void.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
}

} // namespace

TEST(SearchCriteria, FiltersAndNormalisation)
{
    SearchCriteria criteria;
    EXPECT_FALSE(criteria.hasActiveFilters());
    criteria.scope = SearchScope::currentFolder;
    criteria.query = QStringLiteral("report");
    EXPECT_FALSE(criteria.hasActiveFilters()) << "neither the scope nor a name query is a filter";
    // The same query now counts as a filter, because it is matched against contents. A pattern of
    // nothing but white space still does not count.
    criteria.contentRegex = true;
    EXPECT_TRUE(criteria.hasActiveFilters());
    criteria.query = QStringLiteral("  \n");
    EXPECT_FALSE(criteria.hasActiveFilters()) << "a blank pattern is no filter";

    // The fields are set by position, so changing their order in SearchCriteria changes what these
    // values mean.
    criteria = SearchCriteria { QStringLiteral(" \treport\n"), SearchScope::subfolders, SearchFileType::all,
        SearchDateFilter::anyTime, SearchSizeFilter::anySize, QStringLiteral("  .PNG "), false };
    // Normalising trims the query and the extension; the extension also loses its leading dot and
    // its capitals, so "  .PNG " becomes "png".
    const SearchCriteria normalized = criteria.normalized();
    EXPECT_EQ(normalized.query, QStringLiteral("report"));
    EXPECT_EQ(normalized.fileExtension, QStringLiteral("png"));
    // Outer dots go and inner ones stay.
    EXPECT_EQ(SearchCriteria::normalizedExtension(QStringLiteral(".tar.gz.")), QStringLiteral("tar.gz"));
    // Canonically equivalent spellings are one query.
    EXPECT_EQ(nameQuery(QStringLiteral("caf\u00e9")), nameQuery(QStringLiteral("cafe\u0301")));
    // Values that compare equal must also hash equal, or a hash container could hold one search
    // twice. Here U+00E9 and "e" followed by U+0301 have to give the same hash.
    EXPECT_EQ(qHash(nameQuery(QStringLiteral("caf\u00e9"))), qHash(nameQuery(QStringLiteral("cafe\u0301"))));
}

TEST(SearchCriteria, JsonFormAndItsErrors)
{
    const SearchCriteria criteria { QStringLiteral("report"), SearchScope::currentFolder, SearchFileType::images,
        SearchDateFilter::last7Days, SearchSizeFilter::between10And100MB, QStringLiteral("pdf"), true };
    const QJsonObject json = criteria.toJson();
    EXPECT_EQ(json.keys().size(), 7);
    EXPECT_EQ(json.value(QLatin1String("size")).toString(), QStringLiteral("between10And100MB"));
    // fromJson can come back empty, and an empty result would not equal the criteria, so this
    // checks both success and content.
    EXPECT_EQ(SearchCriteria::fromJson(json), criteria);

    // contentRegex may be absent and then reads as false, even though the criteria behind this
    // object had it set to true.
    QJsonObject withoutRegex = json;
    withoutRegex.remove(QStringLiteral("contentRegex"));
    ASSERT_TRUE(SearchCriteria::fromJson(withoutRegex));
    EXPECT_FALSE(SearchCriteria::fromJson(withoutRegex)->contentRegex);

    // One bad value makes the whole object unreadable instead of falling back to a default. Enum
    // names are case-sensitive, so "Images" is refused, and contentRegex, though it may be
    // missing, may not be the string "true".
    const QList<std::pair<const char *, QJsonValue>> broken {
        { "query", QJsonValue() },
        { "scope", QStringLiteral("everywhere") },
        { "fileType", QStringLiteral("Images") },
        { "date", 7 },
        { "fileExtension", QJsonValue(QJsonValue::Null) },
        { "contentRegex", QStringLiteral("true") },
    };
    for (const auto &[key, value] : broken) {
        // Each round starts from the intact object, so a refusal can be put down to the one key
        // under test.
        QJsonObject damaged = json;
        if (value.isUndefined())
            damaged.remove(QLatin1String(key));
        else
            damaged.insert(QLatin1String(key), value);
        EXPECT_FALSE(SearchCriteria::fromJson(damaged)) << key;
    }
}

TEST(PaneSearchMatching, TypesByExtensionAndByKind)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("photo.JPG"), "x");
    tree.writeFile(QStringLiteral("notes.md"), "x");
    tree.writeFile(QStringLiteral("song.flac"), "x");
    tree.writeFile(QStringLiteral("backup.tar.gz"), "x");
    tree.writeFile(QStringLiteral("Tool-x86_64.AppImage"), "x");
    tree.makeFolder(QStringLiteral("folder.png"));
    tree.makeLink(QStringLiteral("to-folder"), QStringLiteral("folder.png"));
    tree.makeLink(QStringLiteral("broken.png"), QStringLiteral("missing"));
    QList<FileItem> items;
    // QDir::System is needed here, since without it QDir leaves out the broken link.
    for (const QString &name : QDir(tree.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System))
        items.append(FileItem::local(tree.path(name)));

    // One entry can belong to several types. The link to a folder counts as a folder and a link,
    // while the broken link counts as a file, a link and, by its name, an image.
    const QList<std::pair<SearchFileType, QStringList>> cases {
        { SearchFileType::all, sortedNames(items) },
        { SearchFileType::folders, { "folder.png", "to-folder" } },
        { SearchFileType::files,
            { "Tool-x86_64.AppImage", "backup.tar.gz", "broken.png", "notes.md", "photo.JPG", "song.flac" } },
        // Told by the name alone, even for a folder.
        { SearchFileType::images, { "broken.png", "folder.png", "photo.JPG" } },
        { SearchFileType::documents, { "notes.md" } },
        { SearchFileType::media, { "song.flac" } },
        { SearchFileType::archives, { "backup.tar.gz" } },
        { SearchFileType::applications, { "Tool-x86_64.AppImage" } },
        { SearchFileType::links, { "broken.png", "to-folder" } },
    };
    for (const auto &[type, expected] : cases) {
        SearchCriteria criteria;
        criteria.fileType = type;
        EXPECT_EQ(sortedNames(PaneSearch::filterItems(items, criteria, 100)), expected)
            << SearchFileTypes::rawValue(type).toStdString();
    }
    // The extension filter compares the last extension only.
    SearchCriteria extension;
    // Normalising would keep "tar.gz" as it is, but the value compared for backup.tar.gz is "gz",
    // so a two-part extension finds nothing.
    extension.fileExtension = QStringLiteral("tar.gz");
    EXPECT_TRUE(PaneSearch::filterItems(items, extension, 100).isEmpty());
    extension.fileExtension = QStringLiteral("gz");
    EXPECT_EQ(itemNames(PaneSearch::filterItems(items, extension, 100)), QStringList { "backup.tar.gz" });
}

TEST(PaneSearchMatching, DatesInTheLocalCalendar)
{
    // One instant serves both for building the dates and as the reference passed to matches(), so
    // time passing during the test cannot move a boundary.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // "today" goes by calendar day, so the same clock time yesterday is already out. The seven-day
    // limit is tested a minute either side: seven days back plus 60 seconds is in, minus 60
    // seconds is out. distantPast() passes only when no date is asked for.
    const QList<std::tuple<SearchDateFilter, QDateTime, bool>> cases {
        { SearchDateFilter::today, now, true },
        { SearchDateFilter::today, now.toLocalTime().addDays(-1), false },
        { SearchDateFilter::last7Days, now.toLocalTime().addDays(-7).addSecs(60), true },
        { SearchDateFilter::last7Days, now.toLocalTime().addDays(-7).addSecs(-60), false },
        { SearchDateFilter::last30Days, now.toLocalTime().addDays(-29), true },
        { SearchDateFilter::last30Days, FileItem::distantPast(), false },
        { SearchDateFilter::anyTime, FileItem::distantPast(), true },
    };
    for (const auto &[filter, date, expected] : cases)
        EXPECT_EQ(SearchDateFilters::matches(filter, date, now), expected)
            << SearchDateFilters::rawValue(filter).toStdString() << " " << date.toString(Qt::ISODate).toStdString();
}

TEST(PaneSearchMatching, ContentReadsOnlySmallLocalTextFiles)
{
    TempTree tree;
    const QByteArray needle = "needle ";
    // Capitals here against a lower-case pattern show that content matching ignores case.
    tree.writeFile(QStringLiteral("good.txt"), "there is a NEEDLE inside");
    // The file is exactly contentSizeLimit bytes, 7 for the needle and the rest filler, and is
    // still read. One byte more, as in over.txt, puts it out.
    tree.writeFile(QStringLiteral("limit.txt"), needle + QByteArray(PaneSearch::contentSizeLimit - needle.size(), 'a'));
    tree.writeFile(
        QStringLiteral("over.txt"), needle + QByteArray(PaneSearch::contentSizeLimit - needle.size() + 1, 'a'));
    tree.writeFile(QStringLiteral("nul.txt"), needle + QByteArray(1, '\0'));
    // This NUL sits at offset 9007, past the sample that decides whether a file is text, so the
    // file still matches. A sample of 9008 bytes or more would reject it.
    tree.writeFile(QStringLiteral("late-nul.txt"), needle + QByteArray(9000, 'a') + QByteArray(1, '\0'));
    // A lone 0xe9 byte is not valid UTF-8, so the file is not taken for text although the needle
    // comes before it.
    tree.writeFile(QStringLiteral("latin1.txt"), needle + "caf\xe9");
    // The sample ends inside a two-byte character.
    tree.writeFile(QStringLiteral("cut.txt"),
        needle + QByteArray(PaneSearch::contentSampleBytes - needle.size() - 1, 'a') + "\xc3\xa9");
    // A content search must not fall back to the name, neither for this file nor for the folder
    // below.
    tree.writeFile(QStringLiteral("needle-in-name.txt"), "nothing here");
    tree.makeFolder(QStringLiteral("needle"));
    tree.makeLink(QStringLiteral("link.txt"), QStringLiteral("good.txt"));
    // Opening a FIFO to read normally blocks until a writer appears, so a matcher that opened it
    // before checking its kind could hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(tree.path(QStringLiteral("pipe"))).constData(), 0600), 0);
    const SocketFile socket(tree.path(QStringLiteral("socket")));

    const QRegularExpression pattern = PaneSearch::compilePattern(QStringLiteral("needle"));
    QStringList matched;
    for (const QString &name : QDir(tree.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
        if (PaneSearch::contentMatches(FileItem::local(tree.path(name)), pattern))
            matched << name;
    }
    // entryList() returns names in sorted order, so the matches need no sorting here and can serve
    // as the expected list for the walk below. cut.txt stays out: its sample ends on 0xc3, the
    // first half of a character.
    EXPECT_EQ(matched, QStringList({ "good.txt", "late-nul.txt", "limit.txt" }));
    // The walk reads through descriptors of its own; the same rules hold there.
    EXPECT_EQ(
        sortedNames(PaneSearch::searchRecursively(tree.path(), contentQuery(QStringLiteral("needle")), false, 100)),
        matched);

    // The URL's path names a file that does match, and 24 is its true size, so the refusal can
    // only come from the item being remote.
    const FileItem remote = FileItem::remote(QUrl(QStringLiteral("sftp://ann@127.0.0.1:22") + tree.path("good.txt")),
        QStringLiteral("good.txt"), false, false, 24, QDateTime::currentDateTimeUtc(), 0644);
    EXPECT_FALSE(PaneSearch::contentMatches(remote, pattern));
}

TEST(PaneSearchMatching, CatastrophicBacktrackingEndsAsNoMatch)
{
    TempTree tree;
    // A run of 4000 "a" can be split into "a" and "aa" in a huge number of ways, and the final "!"
    // makes each of them fail at "$". The regex engine gives up at its match limit, which has to
    // count as no match. The "^b" branch shows that b.txt is still found in the same walk.
    tree.writeFile(QStringLiteral("a.txt"), QByteArray(4000, 'a') + "!");
    tree.writeFile(QStringLiteral("b.txt"), "b");
    SearchCriteria criteria = contentQuery(QStringLiteral("(a|aa)+$|^b"));
    const QList<FileItem> found = PaneSearch::searchRecursively(tree.path(), criteria, false, 100);
    EXPECT_EQ(itemNames(found), QStringList { "b.txt" });
}

TEST(PaneSearchWalk, NamesLinksHiddenEntriesAndOddFiles)
{
    TempTree tree;
    tree.writeFile(QStringLiteral("top-match.txt"), "x");
    tree.writeFile(QStringLiteral("a/b/deep-match.txt"), "x");
    tree.writeFile(QStringLiteral("a/.hidden/inside-match.txt"), "x");
    tree.writeFile(QStringLiteral(".secret-match"), "x");
    tree.makeFolder(QStringLiteral("a/match-folder"));
    // This link leads back to the root of the tree and self-match to its own folder, so a walk
    // that followed links would go round in circles.
    tree.makeLink(QStringLiteral("a/loop"), QStringLiteral(".."));
    tree.makeLink(QStringLiteral("a/b/self-match"), QStringLiteral("."));
    ASSERT_EQ(::mkfifo(QFile::encodeName(tree.path(QStringLiteral("a/pipe-match"))).constData(), 0600), 0);
    // The byte 0xff cannot occur in UTF-8, which is why the expected name below carries U+FFFD in
    // its place.
    const QByteArray badName = QFile::encodeName(tree.path(QStringLiteral("a"))) + "/match-\xff";
    QFile bad(QFile::decodeName(badName));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.close();

    // Links are found by name but never entered, so the loops end the walk normally; hidden
    // entries are neither found nor entered.
    const QList<FileItem> found
        = PaneSearch::searchRecursively(tree.path(), nameQuery(QStringLiteral("MATCH")), false, 100);
    EXPECT_EQ(sortedNames(found),
        QStringList({ "deep-match.txt", "match-folder", QStringLiteral("match-\ufffd"), "pipe-match", "self-match",
            "top-match.txt" }));
    // A name may hold a replacement character, so each item's path is checked to lead back to
    // something on disk.
    for (const FileItem &item : found) {
        EXPECT_TRUE(QFileInfo::exists(item.path()) || item.isSymbolicLink) << item.path().toStdString();
        if (item.name == QStringLiteral("self-match")) {
            // The link still counts as a folder that can be opened from the results, even though
            // the walk does not go into it.
            EXPECT_TRUE(item.isSymbolicLink && item.isBrowsableFolder());
        }
    }
    // A folder's contents come right after the folder.
    const QStringList order = itemNames(PaneSearch::searchRecursively(tree.path(), SearchCriteria(), false, 100));
    EXPECT_LT(order.indexOf(QStringLiteral("b")), order.indexOf(QStringLiteral("deep-match.txt")));

    // With hidden entries included, two more names appear: the hidden file at the top and the file
    // inside the hidden folder.
    EXPECT_EQ(sortedNames(PaneSearch::searchRecursively(tree.path(), nameQuery(QStringLiteral("match")), true, 100)),
        QStringList({ ".secret-match", "deep-match.txt", "inside-match.txt", "match-folder",
            QStringLiteral("match-\ufffd"), "pipe-match", "self-match", "top-match.txt" }));

    // A content search passes the FIFO and the links by.
    EXPECT_EQ(sortedNames(PaneSearch::searchRecursively(tree.path(), contentQuery(QStringLiteral("x")), false, 100)),
        QStringList({ "deep-match.txt", "top-match.txt" }));

    // Stopping ends the walk with nothing.
    int asked = 0;
    // The callback answers false twice and true on the third call. The count stays at 3, so the
    // walk does not ask again once told to stop, and it drops whatever it had found.
    EXPECT_TRUE(PaneSearch::searchRecursively(tree.path(), nameQuery(QStringLiteral("match")), false, 100, [&] {
        return ++asked > 2;
    }).isEmpty());
    EXPECT_EQ(asked, 3);
    // A root that does not exist gives an empty list, not an exception.
    EXPECT_TRUE(
        PaneSearch::searchRecursively(tree.path(QStringLiteral("missing")), nameQuery(QStringLiteral("m")), false, 100)
            .isEmpty());
}

TEST(PaneSearchWalk, ExaminesAtMostTheCapOfEntries)
{
    // On Linux /dev/shm is held in memory, so the many small files below need no disk writes.
    TempTree tree(QStringLiteral("/dev/shm"));
    // Five files more than the cap, each with a matching name, so a result of exactly visitCap
    // shows that the walk stopped there. The large last argument keeps it from being what ends the
    // search.
    makeEmptyFiles(tree.path(QStringLiteral("names")), QStringLiteral("m"), int(PaneSearch::visitCap) + 5);
    SearchCriteria criteria = nameQuery(QStringLiteral("m"));
    EXPECT_EQ(PaneSearch::searchRecursively(tree.path(QStringLiteral("names")), criteria, false, 1'000'000).size(),
        PaneSearch::visitCap);

    // Content searches have a cap of their own, tested the same way in a separate folder.
    for (int i = 0; i < PaneSearch::contentVisitCap + 5; ++i)
        tree.writeFile(QStringLiteral("texts/t") + QString::number(i), "hit");
    EXPECT_EQ(PaneSearch::searchRecursively(
                  tree.path(QStringLiteral("texts")), contentQuery(QStringLiteral("HIT")), false, 1'000'000)
                  .size(),
        PaneSearch::contentVisitCap);
}

TEST(RecentSearchesStore, KeepsEightDistinctSearchesNewestFirst)
{
    Settings::Handle settings = Settings::open();
    settings.remove(QLatin1String(RecentSearchesStore::key));
    RecentSearchesStore store;
    EXPECT_TRUE(store.searches().isEmpty());

    // The blank query normalises to nothing, so add() leaves the list alone and does not write the
    // key either.
    store.add(nameQuery(QStringLiteral("   ")));
    EXPECT_TRUE(store.searches().isEmpty()) << "no query and no filter is no search";
    EXPECT_FALSE(settings.contains(QLatin1String(RecentSearchesStore::key)));

    // Nine searches, q0 to q8, go into a list of eight, so q0 drops off the end and q1 becomes the
    // oldest.
    for (int i = 0; i < 9; ++i)
        store.add(nameQuery(QStringLiteral("q%1").arg(i)));
    ASSERT_EQ(store.searches().size(), 8);
    EXPECT_EQ(store.searches().first().query, QStringLiteral("q8"));
    EXPECT_EQ(store.searches().last().query, QStringLiteral("q1"));

    // The search is normalised before it is compared, so this is the q3 already listed. It moves
    // to the front and nothing is pushed out.
    store.add(nameQuery(QStringLiteral("  q3 \n")));
    EXPECT_EQ(store.searches().size(), 8);
    EXPECT_EQ(store.searches().first().query, QStringLiteral("q3"));
    EXPECT_EQ(store.searches().count(nameQuery(QStringLiteral("q3"))), 1);

    // A filter without a query is a search worth keeping. It is stored in normalised form, and q1,
    // now the oldest, makes room for it.
    SearchCriteria filter;
    filter.fileExtension = QStringLiteral(" .PDF ");
    store.add(filter);
    EXPECT_EQ(store.searches().first().fileExtension, QStringLiteral("pdf"));

    // Stored as the bytes of a JSON array, read back the same by a new store.
    const QJsonDocument stored
        = QJsonDocument::fromJson(settings.value(QLatin1String(RecentSearchesStore::key)).toByteArray());
    ASSERT_TRUE(stored.isArray());
    EXPECT_EQ(stored.array().size(), 8);
    // The array keeps the list's order, newest first.
    EXPECT_EQ(
        stored.array().first().toObject().value(QLatin1String("fileExtension")).toString(), QStringLiteral("pdf"));
    EXPECT_EQ(RecentSearchesStore().searches(), store.searches());
}

TEST(RecentSearchesStore, ReadsWhatItCanOfStoredData)
{
    Settings::Handle settings = Settings::open();
    const QString key = QLatin1String(RecentSearchesStore::key);
    QJsonObject old = nameQuery(QStringLiteral("old")).toJson();
    old.remove(QStringLiteral("contentRegex"));
    QJsonObject unknown = nameQuery(QStringLiteral("bad")).toJson();
    unknown.insert(QStringLiteral("size"), QStringLiteral("huge"));
    // The same search stored twice, once without the key it may lack, is read once.
    settings.setValue(
        key, QJsonDocument(QJsonArray { old, unknown, 5, nameQuery(QStringLiteral("old")).toJson() }).toJson());
    {
        RecentSearchesStore store;
        // Of the four entries, "huge" is no known size and 5 is not an object. The first and last
        // are equal once the missing contentRegex reads as false, which leaves one.
        ASSERT_EQ(store.searches().size(), 1) << "a bad entry is dropped alone, a repeated one kept once";
        EXPECT_EQ(store.searches().first().query, QStringLiteral("old"));
        EXPECT_FALSE(store.searches().first().contentRegex);
    }

    // Three kinds of damage: bytes that are not JSON, valid JSON that is an object instead of an
    // array, and a value that is not bytes at all.
    for (const QVariant &damaged :
        { QVariant(QByteArray("{not json")), QVariant(QByteArray("{\"query\": 1}")), QVariant(42) }) {
        // The prefix also covers copies set aside in earlier rounds, which would otherwise break
        // the count of exactly one below.
        for (const QString &stale : settings.allKeys()) {
            if (stale.startsWith(key))
                settings.remove(stale);
        }
        settings.setValue(key, damaged);
        // Loading is enough to set the damaged value aside, since the copy is looked for before
        // add() is called.
        RecentSearchesStore store;
        EXPECT_TRUE(store.searches().isEmpty());
        // Kept aside before the next add replaces it.
        const QStringList aside = settings.allKeys().filter(key + QStringLiteral(".unreadable."));
        ASSERT_EQ(aside.size(), 1) << damaged.toString().toStdString();
        EXPECT_EQ(settings.value(aside.first()), damaged);
        store.add(nameQuery(QStringLiteral("new")));
        // The add has replaced the damaged value with a list that a new store can read.
        EXPECT_EQ(RecentSearchesStore().searches().size(), 1);
    }
}
