#pragma once

#include "app/AppTheme.h"
#include "app/AppearanceSettings.h"

#include <QHash>
#include <QWidget>

class ChoiceCard;
class FractionSlider;
class QCheckBox;
class QLabel;
class SettingsCard;
class ThemeManager;

// The Appearance page: the theme cards, the glass options while the theme is Glass, the sidebar
// cards and the window's presentation options. Every control writes its setting at once; the page
// follows the theme and the settings as they change, from here or anywhere else.
class AppearancePage : public QWidget {
    Q_OBJECT
public:
    AppearancePage(ThemeManager &theme, AppearanceSettings &settings, QWidget *parent = nullptr);

    ChoiceCard *themeCard(AppTheme theme) const { return m_themeCards.value(int(theme)); }
    ChoiceCard *sidebarCard(SidebarVisibilityMode mode) const { return m_sidebarCards.value(int(mode)); }
    SettingsCard *glassCard() const { return m_glassCard; }
    // The switch or slider of a setting, and the percentage beside a slider.
    QCheckBox *toggle(AppearanceSettings::Key key) const { return m_toggles.value(key); }
    FractionSlider *slider(AppearanceSettings::Key key) const { return m_sliders.value(key); }
    QLabel *percentage(AppearanceSettings::Key key) const { return m_percentages.value(key); }

private:
    QWidget *makeThemeCards();
    QWidget *makeSidebarCards();
    QWidget *switchRow(const QString &symbol, const QColor &color, const QString &title, const QString &detail,
        const QString &switchName, AppearanceSettings::Key key, QWidget *parent, bool small = false);
    QWidget *sliderRow(const QString &symbol, const QColor &color, const QString &title, const QString &detail,
        const QString &sliderName, AppearanceSettings::Key key, double minimum, double maximum, const QColor &tint,
        int spacing, QWidget *parent, bool small = false);
    SettingsCard *inCard(QWidget *row);
    void refresh();

    ThemeManager &m_theme;
    AppearanceSettings &m_settings;
    QList<ChoiceCard *> m_themeCards;
    QList<ChoiceCard *> m_sidebarCards;
    QList<QLabel *> m_sidebarSymbols;
    SettingsCard *m_glassCard = nullptr;
    QHash<AppearanceSettings::Key, QCheckBox *> m_toggles;
    QHash<AppearanceSettings::Key, FractionSlider *> m_sliders;
    QHash<AppearanceSettings::Key, QLabel *> m_percentages;
};
