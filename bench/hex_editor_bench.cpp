// The hex editor: from opening a file to the first painted rows of its grid (or to the painted
// failure panel of a file too large), and searching 4 bytes found only at the end. Prints the
// fastest round's seconds; bench/run compares them with xxd and grep.
//
//   hex_editor_bench load FILE ROUNDS     the sheet opened on FILE until its rows or its panel paint
//   hex_editor_bench search FILE ROUNDS   HexEditorModel::search of DE AD BE EF in FILE's bytes
//   hex_editor_bench find FILE ROUNDS     findBytes of DE AD BE EF over FILE mapped into memory
#include "BenchMain.h"
#include "EventLoopWait.h"
#include "core/FileItem.h"
#include "inspect/HexEditorData.h"
#include "inspect/HexEditorModel.h"
#include "inspect/HexEditorView.h"
#include "inspect/HexGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <optional>

namespace {

const QByteArray pattern("\xDE\xAD\xBE\xEF", 4);

// Notes the first paint of the sheet's grid with the file's rows, or of its failure panel.
class FirstContentPaint : public QObject {
public:
    explicit FirstContentPaint(HexEditorView &sheet)
        : m_sheet(sheet)
    {
        sheet.grid()->viewport()->installEventFilter(this);
        sheet.findChild<QWidget *>(QStringLiteral("hexFailure"))->installEventFilter(this);
    }
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_sheet.model().isLoading())
            painted = painted || watched != m_sheet.grid()->viewport() || m_sheet.model().didLoad();
        return QObject::eventFilter(watched, event);
    }

private:
    HexEditorView &m_sheet;
};

double seconds(qint64 nanoseconds)
{
    return double(nanoseconds) / 1e9;
}

int load(const QString &path, int rounds)
{
    std::optional<qint64> best;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        HexEditorView sheet(FileItem::local(path));
        FirstContentPaint paint(sheet);
        sheet.resize(980, 640);
        sheet.show();
        if (!spinUntil([&] { return paint.painted; }))
            return 1;
        const qint64 elapsed = timer.nsecsElapsed();
        if (!best || elapsed < *best)
            best = elapsed;
    }
    std::printf("%.4f\n", seconds(*best));
    return 0;
}

int search(const QString &path, int rounds)
{
    std::optional<qint64> best;
    for (int round = 0; round < rounds; ++round) {
        HexEditorModel model(FileItem::local(path));
        model.load();
        if (!spinUntil([&] { return !model.isLoading(); }) || !model.didLoad()) {
            std::fprintf(stderr, "load failed: %s\n", qPrintable(model.errorMessageText()));
            return 1;
        }
        QElapsedTimer timer;
        timer.start();
        model.search(QStringLiteral("DE AD BE EF"), HexSearchMode::hex);
        const qint64 elapsed = timer.nsecsElapsed();
        if (!model.matchRange() || model.matchRange()->upper != model.data().size()) {
            std::fprintf(stderr, "no hit at the end: %s\n", qPrintable(model.errorMessageText()));
            return 1;
        }
        if (!best || elapsed < *best)
            best = elapsed;
    }
    std::printf("%.4f\n", seconds(*best));
    return 0;
}

int find(const QString &path, int rounds)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const uchar *mapped = file.map(0, file.size());
    if (!mapped)
        return 1;
    const QByteArrayView data(reinterpret_cast<const char *>(mapped), file.size());
    std::optional<qint64> best;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        const std::optional<qint64> hit = findBytes(pattern, data, 0);
        const qint64 elapsed = timer.nsecsElapsed();
        if (hit != data.size() - pattern.size())
            return 1;
        if (!best || elapsed < *best)
            best = elapsed;
    }
    std::printf("%.4f\n", seconds(*best));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return runBench<QApplication>(
        argc, argv, 3, "hex_editor_bench load|search|find FILE ROUNDS", [](const QStringList &arguments) {
            const int rounds = roundCount(arguments[2]);
            const QString file = QFileInfo(arguments[1]).absoluteFilePath();
            if (arguments[0] == QLatin1String("load"))
                return load(file, rounds);
            if (arguments[0] == QLatin1String("search"))
                return search(file, rounds);
            return find(file, rounds);
        });
}
