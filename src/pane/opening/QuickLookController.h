#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

#include <functional>

// The preview window as the controller sees it; the window layer implements it.
class QuickLookPanel {
public:
    virtual ~QuickLookPanel() = default;
    virtual bool isPanelVisible() const = 0;
    virtual void orderOut() = 0;
    // Brings the panel to the front as the active window.
    virtual void present() = 0;
    // Asks the controller again for its items, from the first.
    virtual void reloadData() = 0;
};

// The one source of what the preview window shows: the local files of the current preview, in
// the order the caller gave. The window counts and fetches its items here. `urls` keeps the last
// list shown until the next `show`; closing the window does not clear it, and an empty list is
// never installed. Until the window layer provides a panel, toggle and show do nothing. GUI
// thread only.
class QuickLookController final : public QObject {
    Q_OBJECT
    Q_PROPERTY(int urlCount READ urlCount NOTIFY urlsChanged)

public:
    QuickLookController() = default;
    static QuickLookController &shared();

    const QList<QUrl> &urls() const { return m_urls; }
    int urlCount() const { return int(m_urls.size()); }
    // The item at `index`; an empty URL outside the list.
    QUrl previewItem(int index) const { return m_urls.value(index); }

    // Hides the panel when it is visible, otherwise shows `urls`; nothing for an empty list.
    void toggle(const QList<QUrl> &urls);
    // Shows `urls` and brings the panel to the front; nothing for an empty list.
    void show(const QList<QUrl> &urls);

    // How the panel is obtained: the window layer registers its preview window, made on first
    // use. Without a provider, or when it gives none, the panel cannot be obtained.
    void setPanelProvider(std::function<QuickLookPanel *()> provider);
    bool hasPanel() const { return bool(m_provider); }

Q_SIGNALS:
    void urlsChanged();

private:
    QuickLookPanel *panel() const { return m_provider ? m_provider() : nullptr; }

    QList<QUrl> m_urls;
    std::function<QuickLookPanel *()> m_provider;
};
