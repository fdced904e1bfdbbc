#pragma once

#include <QWidget>

class AppearanceSettings;
class BackgroundManager;
class TabStripView;
class TabsModel;
class ThemeManager;
class QToolButton;

// The strip across the top of the window: the tabs, the new-tab button, the strip's backdrop and
// the rail, a hairline along the bottom that leaves a gap under the selected tab so that it reads
// as joined to the content below.
class TabStripBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int stripHeight = 47;

    enum class Fill { UltraThinMaterial, LightGray, OverImage, RegularMaterial };

    TabStripBar(TabsModel &tabs, ThemeManager &theme, BackgroundManager &background, AppearanceSettings &settings,
        QWidget *parent = nullptr);

    TabStripView *tabs() const { return m_strip; }
    QToolButton *newTabButton() const { return m_newTab; }
    // The backdrop: the first of glass theme, light scheme, custom image, else the regular material.
    static Fill fill(bool glassTheme, bool dark, bool customImage);
    QColor fillColor() const;
    // The horizontal spans of the rail, in this widget's coordinates.
    static QList<std::pair<int, int>> railSegments(int width, std::optional<std::pair<int, int>> selected);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    std::optional<std::pair<int, int>> selectedTabSpan() const;
    // The new-tab symbol in the text colour: drawn again whenever the palette changes.
    void drawNewTabSymbol();

    ThemeManager &m_theme;
    BackgroundManager &m_background;
    AppearanceSettings &m_settings;
    TabStripView *m_strip;
    QToolButton *m_newTab;
};
