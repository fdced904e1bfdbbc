/*
 * Builds the window's sidebar: the section list above a footer with the Settings button and the
 * theme switch, over a backdrop colour worked out at each paint. A click in the list arrives as a
 * row and a zone in `activate`, which either changes the model's folding or calls one of the
 * `SidebarActions` callbacks; a right click goes through `eventFilter` to `contextMenuFor`. Rows
 * are only valid until the model rebuilds its lines, so handlers copy what they need before
 * calling out. The theme switch holds no state of its own: a click sets the theme, and the
 * manager's signal brings the check marks back in step. `registerWithWindow` ties the callbacks to
 * a `ContentView`.
 */
#include "views/window/SidebarView.h"

#include "app/AppearanceSettings.h"
#include "app/BackgroundManager.h"
#include "app/ColorPalette.h"
#include "app/Materials.h"
#include "app/Symbols.h"
#include "app/ThemeManager.h"
#include "connections/SavedSSHConnectionsStore.h"
#include "core/FavoritesStore.h"
#include "core/RecentLocationsStore.h"
#include "core/SFTPConnectionActivity.h"
#include "views/window/ContentView.h"
#include "views/window/DividerLine.h"
#include "views/window/SidebarListView.h"
#include "views/window/SidebarModel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

using Section = SidebarModel::Section;
using Kind = SidebarModel::LineKind;
using Zone = SidebarListView::Zone;

// The footer's Settings button: its label over a faint rounded fill while pressed, shrunk a
// little while held.
class FooterButton : public QAbstractButton {
public:
    FooterButton(const QString &text, const QString &symbol, ThemeManager &theme, QWidget *parent)
        : QAbstractButton(parent)
        , m_symbol(symbol)
        , m_theme(theme)
    {
        setText(text);
        setFont(sidebarFont(12));
        setCursor(Qt::PointingHandCursor);
        connect(this, &QAbstractButton::pressed, this, qOverload<>(&QWidget::update));
        connect(this, &QAbstractButton::released, this, qOverload<>(&QWidget::update));
    }

    // Adds up the layout `paintEvent` draws: 8 margin, 16 symbol, 6 gap, the text, 8 margin. A
    // label 50 wide gives 88 by 28. Change the two together, or the text no longer fits its
    // rectangle.
    QSize sizeHint() const override { return { 8 + 16 + 6 + fontMetrics().horizontalAdvance(text()) + 8, 28 }; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool dark = m_theme.isDark();
        if (isDown()) {
            // Moves the origin to the centre, scales, and moves it back, so the button shrinks
            // towards its middle and not its top left corner. The transform stays in force for the
            // symbol and text drawn below, which shrink along with the fill.
            painter.translate(rect().center());
            painter.scale(0.97, 0.97);
            painter.translate(-rect().center());
            QPainterPath path;
            path.addRoundedRect(rect(), 7, 7);
            painter.fillPath(path, Materials::primary(dark, 0.12));
        }
        QColor color = palette().color(QPalette::WindowText);
        if (!isEnabled())
            color.setAlphaF(0.4f);
        painter.drawPixmap(
            QRect(8, (height() - 16) / 2, 16, 16), Symbols::pixmap(m_symbol, 16, color, devicePixelRatioF()));
        painter.setPen(color);
        painter.drawText(rect().adjusted(8 + 16 + 6, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
    }

private:
    QString m_symbol;
    ThemeManager &m_theme;
};

// One segment of the theme control: its symbol over an indigo capsule while its theme is chosen.
class ThemeSegment : public QAbstractButton {
public:
    ThemeSegment(const QString &symbol, const QString &label, QWidget *parent)
        : QAbstractButton(parent)
        , m_symbol(symbol)
    {
        setCheckable(true);
        setAccessibleName(label);
        setText(label);
        setFixedSize(26, 22);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isChecked()) {
            QPainterPath path;
            // A radius of half the height makes the ends full half circles: 11 for the fixed
            // height of 22.
            path.addRoundedRect(rect(), height() / 2.0, height() / 2.0);
            painter.fillPath(path, ColorPalette::indigo);
        }
        QColor color = isChecked() ? QColor(Qt::white) : palette().color(QPalette::WindowText);
        if (!isChecked())
            color.setAlphaF(0.6f);
        // Centres the 12 pixel symbol: in the fixed 26 by 22 it starts at 7, 5.
        painter.drawPixmap(QRect((width() - 12) / 2, (height() - 12) / 2, 12, 12),
            Symbols::pixmap(m_symbol, 12, color, devicePixelRatioF()));
    }
    // The control decides what is checked, from the theme in force.
    void nextCheckState() override { }

private:
    QString m_symbol;
};

// The capsule behind and around the three segments.
class ThemeControl : public QWidget {
public:
    ThemeControl(ThemeManager &theme, QWidget *parent)
        : QWidget(parent)
        , m_theme(theme)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool dark = m_theme.isDark();
        // Half a pixel in on each side: the 1 wide outline is centred on its path, so this puts it
        // on whole pixels and keeps its outer half from being cut off at the widget's edge.
        const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(area, area.height() / 2, area.height() / 2);
        painter.fillPath(path, Materials::primary(dark, dark ? 0.08 : 0.06));
        painter.setPen(QPen(Materials::primary(dark, 0.12), 1));
        painter.drawPath(path);
    }

private:
    ThemeManager &m_theme;
};

} // namespace

SidebarView::Stores SidebarView::sharedStores()
{
    // Matched to `Stores` by position, so the order here has to follow its declaration.
    return { FavoritesStore::shared(), RecentLocationsStore::shared(), SavedSSHConnectionsStore::shared(),
        SFTPConnectionActivity::shared(), ThemeManager::shared(), BackgroundManager::shared(),
        AppearanceSettings::shared() };
}

// `m_list` is built from `*m_model`, so `m_model` has to stay declared before it in the class:
// members are initialised in declaration order, not in the order written here.
SidebarView::SidebarView(SidebarActions actions, Stores stores, QWidget *parent)
    : QWidget(parent)
    , m_actions(std::move(actions))
    , m_stores(stores)
    , m_model(new SidebarModel(stores.favorites, stores.recents, stores.connections, stores.activity, this))
    , m_list(new SidebarListView(*m_model, stores.theme, this))
{
    setObjectName(QStringLiteral("sidebar"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_list, 1);
    layout->addWidget(new DividerLine(Qt::Horizontal, 0.45, stores.theme, this));
    layout->addWidget(makeFooter());

    // The zone travels as a plain int and is cast back to `Zone` at the top of `activate`.
    connect(m_list, &SidebarListView::activated, this,
        [this](int row, SidebarListView::Zone zone) { activate(row, int(zone)); });
    // The filter sits on the viewport because a scroll area's mouse and context menu events arrive
    // there, with positions in the viewport coordinates `indexAt` expects.
    m_list->viewport()->installEventFilter(this);

    // This and the connections below cover the inputs of `backdropColor`. Nothing of the colour is
    // cached, so a repaint is enough to pick up a change; only a theme change also has check marks
    // to move.
    connect(&stores.theme, &ThemeManager::themeChanged, this, [this] {
        refreshThemeButtons();
        update();
    });
    connect(&stores.theme, &ThemeManager::darkChanged, this, qOverload<>(&QWidget::update));
    connect(&stores.background, &BackgroundManager::modeChanged, this, qOverload<>(&QWidget::update));
    connect(&stores.background, &BackgroundManager::sidebarTransparencyChanged, this, qOverload<>(&QWidget::update));
    connect(&stores.settings, &AppearanceSettings::changed, this, [this](AppearanceSettings::Key key) {
        if (key == AppearanceSettings::Key::GlassEffectIntensity)
            update();
    });
    // Sets the first check marks. It has to follow `makeFooter`, which fills `m_themeButtons`.
    refreshThemeButtons();
}

SidebarView::~SidebarView() = default;

QWidget *SidebarView::makeFooter()
{
    auto *footer = new QWidget(this);
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(10, 9, 10, 9);
    row->setSpacing(8);

    auto *settings = new FooterButton(tr("Settings"), QStringLiteral("gearshape.fill"), m_stores.theme, footer);
    settings->setObjectName(QStringLiteral("sidebarSettings"));
    settings->setToolTip(tr("Settings"));
    connect(settings, &QAbstractButton::clicked, this, [this] {
        if (m_actions.onSettings)
            m_actions.onSettings();
    });
    m_settingsButton = settings;
    row->addWidget(settings);
    row->addStretch(1);

    auto *control = new ThemeControl(m_stores.theme, footer);
    control->setObjectName(QStringLiteral("sidebarThemeControl"));
    control->setToolTip(tr("Light / Dark / Glass theme"));
    auto *segments = new QHBoxLayout(control);
    // These margins and the spacing give the control its size: three segments of 26, two gaps of 2
    // and 3 at either end make 88 wide, and 22 plus 6 makes 28 high, the same height as the
    // Settings button's hint.
    segments->setContentsMargins(3, 3, 3, 3);
    segments->setSpacing(2);
    // `refreshThemeButtons` pairs buttons with themes by index, so this order must match its
    // `themes` array.
    const struct {
        AppTheme theme;
        const char *symbol;
        QString label;
    } choices[] = {
        { AppTheme::Light, "sun.max", tr("Light") },
        { AppTheme::Dark, "moon.fill", tr("Dark") },
        { AppTheme::Glass, "square.3.layers.3d", tr("Glass") },
    };
    for (const auto &choice : choices) {
        auto *segment = new ThemeSegment(QString::fromLatin1(choice.symbol), choice.label, control);
        segment->setToolTip(tr("Light / Dark / Glass theme"));
        // Copied for the handler, which outlives `choices`, an array local to this function.
        const AppTheme theme = choice.theme;
        // Choosing the theme in force sets it again.
        connect(segment, &QAbstractButton::clicked, this, [this, theme] { m_stores.theme.setTheme(theme); });
        segments->addWidget(segment);
        m_themeButtons.append(segment);
    }
    row->addWidget(control);
    return footer;
}

void SidebarView::refreshThemeButtons()
{
    const AppTheme themes[] = { AppTheme::Light, AppTheme::Dark, AppTheme::Glass };
    for (int index = 0; index < m_themeButtons.size(); ++index) {
        // The buttons are not in an exclusive group, so each one is set explicitly, which also
        // clears the one checked before. `setChecked` works although `nextCheckState` is empty,
        // since that override only stops clicks from toggling.
        m_themeButtons[index]->setChecked(m_stores.theme.theme() == themes[index]);
        m_themeButtons[index]->update();
    }
}

// The order of the tests matters. Glass wins over light and dark and is the only case that uses
// the intensity setting; a light theme ignores any background image; only a dark theme over a
// custom image uses the sidebar transparency, turned round, so that 0.3 is passed on as 0.7.
QColor SidebarView::backdropColor() const
{
    const bool dark = m_stores.theme.isDark();
    if (m_stores.theme.theme() == AppTheme::Glass)
        return Materials::ultraThin(dark, m_stores.settings.glassEffectIntensity());
    if (!dark)
        return ColorPalette::frost;
    if (m_stores.background.mode() == CorvalentBackgroundMode::CustomImage)
        return Materials::overImage(true, 1.0 - m_stores.background.sidebarTransparency());
    return Materials::ultraThin(dark, 1.0);
}

void SidebarView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), backdropColor());
}

void SidebarView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The model lists a folder's subfolders only once its row is reported on screen, so each
    // showing of the sidebar asks for that report.
    m_list->scheduleVisibleListing();
}

void SidebarView::activate(int row, int zoneValue)
{
    const auto zone = Zone(zoneValue);
    // A copy, not the reference `line` returns: the toggles and callbacks below can rebuild the
    // model's lines, which would leave a reference dangling in the middle of this function. The
    // copy also shares ownership of the connection profile.
    const SidebarModel::Line line = m_model->line(row);
    switch (line.kind) {
    case Kind::Header:
        m_model->toggleSection(line.section);
        return;
    case Kind::Folder: {
        // Read before the callback, because `node` is a plain pointer into the model and the
        // copied line does not keep it alive. A click on the body both opens the folder and folds
        // or unfolds it; a click in another zone only does the latter.
        const quint64 clicked = line.node->serial;
        if (zone == Zone::Body && m_actions.onSelect)
            m_actions.onSelect(line.url);
        // The select action may have rebuilt the lines (a recent place recorded): find the row
        // clicked again, by its own number, since other rows may show the same folder.
        row = m_model->findFolder(clicked);
        // -1 means the row went away during the callback, and there is nothing left to toggle.
        if (row >= 0)
            m_model->toggleFolder(row);
        return;
    }
    case Kind::Row:
        if (line.rowKind == SidebarModel::RowKind::ThisPC) {
            if (m_actions.onThisPC)
                m_actions.onThisPC();
        } else if (m_actions.onSelect) {
            m_actions.onSelect(line.url);
        }
        return;
    case Kind::Connection: {
        const SidebarModel::ConnectionState state = m_model->connectionState(*line.profile);
        if (state == SidebarModel::ConnectionState::SigningIn)
            return; // both buttons are disabled while signing in
        // Only the button of an online connection disconnects. A click on the body of an online
        // row, or any click on an offline one, goes to the connect action.
        if (zone == Zone::ConnectionButton && state == SidebarModel::ConnectionState::Online) {
            if (m_actions.onDisconnectSSH)
                m_actions.onDisconnectSSH(*line.profile);
        } else if (m_actions.onConnectSSH) {
            m_actions.onConnectSSH(*line.profile);
        }
        return;
    }
    case Kind::ConnectionsButton:
        // No profile here, in contrast to "Edit Connection…" in the context menu, which passes the
        // one it was opened on.
        if (m_actions.onManageSSH)
            m_actions.onManageSSH(std::nullopt);
        return;
    case Kind::FavoritesHint:
    case Kind::EmptyText:
        return;
    }
}

// Returns null for a row out of range, -1 included, and for lines that have no actions. A menu it
// does return deletes itself when closed, so the caller shows it and must not keep the pointer.
QMenu *SidebarView::contextMenuFor(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return nullptr;
    const SidebarModel::Line line = m_model->line(row);
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (line.kind == Kind::Folder && line.rowKind == SidebarModel::RowKind::Favorite) {
        // The handlers hold the URL by value: they run after this function has returned, when the
        // row may have moved or gone.
        menu->addAction(tr("Remove from Favorites"), this, [this, url = line.url] { m_stores.favorites.remove(url); });
    } else if (line.kind == Kind::Row
        && (line.rowKind == SidebarModel::RowKind::Recent || line.rowKind == SidebarModel::RowKind::Frequent)) {
        menu->addAction(tr("Add to Favorites"), this, [this, url = line.url] { m_stores.favorites.add(url); });
        menu->addAction(tr("Remove from Recent"), this, [this, url = line.url] { m_stores.recents.remove(url); });
    } else if (line.kind == Kind::Connection) {
        // Copied into the handlers for the same reason. The state is read once, as the menu is
        // built, so the entry keeps its wording if the connection changes while the menu is open.
        const SavedSSHConnection profile = *line.profile;
        // Offered while signing in too.
        if (m_model->connectionState(profile) == SidebarModel::ConnectionState::Online)
            menu->addAction(tr("Log out"), this, [this, profile] {
                if (m_actions.onDisconnectSSH)
                    m_actions.onDisconnectSSH(profile);
            });
        else
            menu->addAction(tr("Reconnect"), this, [this, profile] {
                if (m_actions.onConnectSSH)
                    m_actions.onConnectSSH(profile);
            });
        menu->addAction(tr("Edit Connection…"), this, [this, profile] {
            if (m_actions.onManageSSH)
                m_actions.onManageSSH(profile);
        });
    }
    // Headers, hints and quick access folders, for example, end up here. A menu that is never
    // shown is never closed, so the delete on close attribute would not free it.
    if (menu->isEmpty()) {
        delete menu;
        return nullptr;
    }
    return menu;
}

bool SidebarView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list->viewport() && event->type() == QEvent::ContextMenu) {
        auto *request = static_cast<QContextMenuEvent *>(event);
        const QModelIndex index = m_list->indexAt(request->pos());
        // `popup` returns at once, unlike `exec`, so the menu outlives this call. Empty space
        // below the rows gives an invalid index, hence -1 and no menu.
        if (QMenu *menu = contextMenuFor(index.isValid() ? index.row() : -1))
            menu->popup(request->globalPos());
        // Consumed even without a menu, so the event goes no further.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void SidebarView::registerWithWindow()
{
    ContentView::setSidebarBuilder([](ContentView &window, QWidget *parent) -> QWidget * {
        // Becomes null when the window is destroyed, so an action that fires later does nothing.
        QPointer<ContentView> target(&window);
        // Filled by position. The connect and disconnect actions take the same argument, so
        // swapping them would still compile.
        SidebarActions actions {
            [target](const QUrl &url) {
                if (target)
                    target->selectFolder(url);
            },
            [target] {
                if (target)
                    target->showThisPC();
            },
            [target](const SavedSSHConnection &profile) {
                if (target)
                    target->connectSavedConnection(profile, true);
            },
            [target](const SavedSSHConnection &profile) {
                if (target)
                    target->disconnectConnection(profile.sessionKey());
            },
            [target](const std::optional<SavedSSHConnection> &profile) {
                // Passes on only the profile's id; no profile stays no id.
                if (target)
                    target->manageConnection(profile ? std::optional(profile->id) : std::nullopt);
            },
            [target] {
                if (target)
                    target->openSettings();
            },
        };
        return new SidebarView(std::move(actions), sharedStores(), parent);
    });
}

#include "moc_SidebarView.cpp"
