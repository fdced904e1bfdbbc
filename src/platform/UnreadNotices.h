#pragma once

#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

// Sentences the window tells the user once, gathered until the user has read them: what a kind of
// notice has in common (StoredFileWrites, InterruptedSaves). Made on any thread, it lives on the
// GUI thread, where the sentences are added and read.
class UnreadNotices : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<QString> notice READ notice NOTIFY noticeChanged)

public:
    // What the user has not read yet, a sentence a line; none when nothing waits.
    std::optional<QString> notice() const;
    void dismissNotice();

Q_SIGNALS:
    void noticeChanged();

protected:
    UnreadNotices();
    void add(const QStringList &sentences);
    // Runs `change` on the GUI thread, after what is queued there.
    void onGuiThread(std::function<void()> change);

private:
    QStringList m_unread;
};
