#pragma once

#include "app/AboutInfo.h"

#include <QWidget>

#include <functional>

class LanguageManager;
class QLabel;
class QToolButton;
class QWidget;

// The About window's content on the aurora backdrop: icon, name, version, tagline, description,
// six feature chips, the maker's web site and telephone with a copy button, and the copyright.
// It carries its English and Malay wording itself and switches at once when the language
// setting changes (Malay exactly for `ms`).
class CorvalentAboutView : public QWidget {
    Q_OBJECT
public:
    // How long the copy button shows "Copied" after each press.
    static constexpr int copiedLabelDurationMs = 1500;

    CorvalentAboutView(LanguageManager &languageManager, std::function<void()> onClose,
        AboutInfo info = AboutInfo::fromBuild(), QWidget *parent = nullptr);

    // Shortens the copy confirmation for tests.
    void setCopiedLabelDurationForTesting(int milliseconds) { m_copiedDurationMs = milliseconds; }
    bool copiedPhone() const { return m_copiedPhone; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    bool malay() const;
    void retranslate();
    void copyPhone();
    void updateCopyButton();
    void updateColors();

    LanguageManager &m_languageManager;
    std::function<void()> m_onClose;
    AboutInfo m_info;
    int m_copiedDurationMs = copiedLabelDurationMs;
    bool m_copiedPhone = false;

    QWidget *m_backdrop;
    QToolButton *m_closeButton;
    QLabel *m_tagline;
    QLabel *m_description;
    QLabel *m_networkChip = nullptr;
    QLabel *m_themesChip = nullptr;
    QLabel *m_siteTitle = nullptr;
    QLabel *m_phoneDetail = nullptr;
    QToolButton *m_copyButton = nullptr;
    QLabel *m_footer;
};
