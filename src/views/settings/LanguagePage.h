#pragma once

#include "app/LanguageManager.h"

#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class SettingsCard;

// The Language page: the interface language as one segmented choice bound to the language manager,
// and the notice that menus and system dialogs follow only after a restart.
class LanguagePage : public QWidget {
    Q_OBJECT
public:
    explicit LanguagePage(LanguageManager &language, QWidget *parent = nullptr);

    QAbstractButton *segment(AppLanguage language) const;
    SettingsCard *restartNotice() const { return m_notice; }

private:
    void refresh();

    LanguageManager &m_language;
    QButtonGroup *m_segments;
    SettingsCard *m_notice;
};
