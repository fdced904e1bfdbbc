#pragma once

#include <QAbstractButton>
#include <QWidget>

class ElidedLabel;
class FolderCompareModel;
class FolderCompareRows;
class QCheckBox;
class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;

// A folder of the compare tool as a button: its title above its path (no scheme, no server), cut
// in the middle, on a rounded panel.
class FolderCard : public QAbstractButton {
    Q_OBJECT
public:
    FolderCard(const QString &title, QWidget *parent = nullptr);
    void setPath(const QString &path);
    QString path() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ElidedLabel *m_path;
};

// The compare tool of the productivity tools: the two folders and Compare, the counts of all
// compared items by status, "Show identical" and the two copy buttons, then the listed rows or,
// with nothing compared, the empty state. Holds no state: every change of the model redraws what
// it touches. Errors are the window's to show.
class FolderComparePane : public QWidget {
    Q_OBJECT
public:
    explicit FolderComparePane(FolderCompareModel &model, QWidget *parent = nullptr);

    FolderCard *folderCard(bool left) const { return left ? m_leftCard : m_rightCard; }
    QPushButton *compareButton() const { return m_compare; }
    // By status: only left, only right, different, same.
    QLabel *count(int index) const { return m_counts[index]; }
    QCheckBox *identicalToggle() const { return m_showIdentical; }
    QPushButton *copyButton(bool toRight) const { return toRight ? m_copyRight : m_copyLeft; }
    bool showsEmptyState() const;
    QListView *list() const { return m_list; }
    FolderCompareRows *rows() const { return m_rows; }

private:
    QWidget *buildHeader();
    QWidget *buildSummary();
    void choose(bool left);
    void showFolders();
    void showState();

    FolderCompareModel &m_model;
    FolderCard *m_leftCard = nullptr;
    FolderCard *m_rightCard = nullptr;
    QPushButton *m_compare = nullptr;
    QLabel *m_counts[4] = {};
    QCheckBox *m_showIdentical = nullptr;
    QPushButton *m_copyRight = nullptr;
    QPushButton *m_copyLeft = nullptr;
    QStackedWidget *m_states = nullptr;
    QWidget *m_empty = nullptr;
    QListView *m_list = nullptr;
    FolderCompareRows *m_rows = nullptr;
};
