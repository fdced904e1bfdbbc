#pragma once

#include <QList>
#include <QUrl>
#include <QWidget>

class PaneViewModel;
class QHBoxLayout;
class QToolButton;

// Where the pane is, as a row of buttons: "This PC" (the display symbol, with its name while the
// pane shows This PC), then, on a folder, one button per folder from the root down to the current
// one, chevrons between them. A button shows This PC or goes to its folder; the current folder's
// own button changes nothing. Rebuilt when the pane's location changes; names are plain text.
class PanePathBar : public QWidget {
    Q_OBJECT
public:
    explicit PanePathBar(PaneViewModel &pane, QWidget *parent = nullptr);

    // The folders from the root down to `location`: for a local folder each parent up to "/"; for
    // a server folder the server's root, then one folder per non-empty path segment. Inside a
    // browsed archive: the folders down to the archive's own, the archive's workspace root, then
    // the folders inside it.
    static QList<QUrl> components(const QUrl &location);
    // A server's root: user and host joined by "@" (either left out when missing; "SFTP Server"
    // with neither); the local root: "File System"; a browsed archive's workspace root: the
    // archive's name; any other folder: its name.
    static QString title(const QUrl &component);
    // A folder's text for its tooltip; inside a browsed archive, the archive's with the path in it.
    static QString locationText(const QUrl &location);

    QToolButton *thisPCButton() const { return m_thisPC; }
    // The folder buttons, root first.
    const QList<QToolButton *> &componentButtons() const { return m_components; }

private:
    void rebuild();

    PaneViewModel &m_pane;
    QHBoxLayout *m_row;
    QToolButton *m_thisPC;
    QList<QToolButton *> m_components;
    QList<QWidget *> m_chevrons;
};
