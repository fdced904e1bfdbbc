// One real drag under an X server (scripts/tests run it under Xvfb): a small source window offers
// a file as text/uri-list, xdotool presses on it, drags the pointer over a pane's list and
// releases. Exits 0 once the file has moved into the pane's folder, 1 otherwise.
//
//   real_drag_check FILE FOLDER
#include "core/FileTagStore.h"
#include "pane/PaneViewModel.h"
#include "views/pane/items/PaneListView.h"

#include <QApplication>
#include <QDrag>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QProcess>
#include <QTest>

#include <cstdio>

namespace {

// Offers its file as another program's window would: text/uri-list, copy or move.
class DragSource : public QWidget {
public:
    explicit DragSource(QString file)
        : m_file(std::move(file))
    {
    }

protected:
    void mousePressEvent(QMouseEvent *) override
    {
        auto *data = new QMimeData;
        data->setData(QStringLiteral("text/uri-list"), QUrl::fromLocalFile(m_file).toEncoded() + "\r\n");
        auto *drag = new QDrag(this);
        drag->setMimeData(data);
        drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    }

private:
    QString m_file;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: real_drag_check FILE FOLDER\n");
        return 2;
    }
    const QString file = QString::fromLocal8Bit(argv[1]);
    const QString folder = QString::fromLocal8Bit(argv[2]);
    const QString arrived = folder + QLatin1Char('/') + QFileInfo(file).fileName();

    DragSource source(file);
    source.setWindowTitle(QStringLiteral("Drag source"));
    source.setGeometry(40, 40, 140, 140);
    source.show();
    FileTagStore tags;
    PaneSessionSnapshot start;
    start.path = folder;
    PaneViewModel pane(start);
    PaneListView list(pane, tags);
    list.setWindowTitle(QStringLiteral("Pane"));
    list.setGeometry(300, 40, 500, 400);
    list.show();
    // The windows must be on the screen (exposed) before the pointer reaches them.
    if (!QTest::qWaitForWindowExposed(&source, 30000) || !QTest::qWaitForWindowExposed(&list, 30000)
        || !QTest::qWaitFor([&] { return pane.contentsRevision() > 0; }, 30000))
        return 1;

    const QPoint from = source.geometry().center();
    const QPoint to = list.geometry().center();
    QProcess xdotool;
    xdotool.start(QStringLiteral("/usr/bin/xdotool"),
        { QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
            QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("sleep"), QStringLiteral("0.3"),
            QStringLiteral("mousemove"), QString::number(from.x() + 40), QString::number(from.y() + 10),
            QStringLiteral("sleep"), QStringLiteral("0.3"), QStringLiteral("mousemove"), QString::number(to.x()),
            QString::number(to.y()), QStringLiteral("sleep"), QStringLiteral("0.3"), QStringLiteral("mousemove"),
            QString::number(to.x() + 5), QString::number(to.y() + 5), QStringLiteral("sleep"), QStringLiteral("0.3"),
            QStringLiteral("mouseup"), QStringLiteral("1") });
    const bool moved = QTest::qWaitFor([&] { return QFileInfo::exists(arrived) && !QFileInfo::exists(file); }, 20000);
    xdotool.waitForFinished(5000);
    std::printf("%s\n", moved ? "moved" : "not moved");
    return moved ? 0 : 1;
}
