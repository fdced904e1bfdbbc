/*
 * Builds the whole About page once in the constructor, leaving the translated labels empty, and
 * then fills them through retranslate(), which runs again on each language change. The small
 * painted widgets take their background colours from the palette at paint time, while icons are
 * pixmaps whose colour is fixed when they are made. The contact rows exist only if AboutInfo
 * yields their links, so the pointers to their labels and copy button may stay null and are
 * checked before use. The copy button depends on language, palette and m_copiedPhone, so changes
 * to each of them end in updateCopyButton().
 */
#include "app/CorvalentAboutView.h"

#include "app/AuroraBackground.h"
#include "app/ColorPalette.h"
#include "app/LanguageManager.h"
#include "app/Symbols.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One text in both languages. It holds no language state: the caller passes the choice each time,
// so a text changes only when it is set on its label again.
struct Wording {
    const char *english;
    const char *malay;
    // The parameter hides the member of the same name, so `malay` is the choice and `this->malay`
    // the text.
    QString in(bool malay) const { return QString::fromUtf8(malay ? this->malay : english); }
};

const Wording closeWording { "Close", "Tutup" };
const Wording taglineWording { "A modern file manager for Linux", "Pengurus fail moden untuk Linux" };
const Wording descriptionWording {
    "Designed for fast, flexible file management with tabs, dual panes, advanced file operations and a "
    "native Qt experience.",
    "Direka untuk pengurusan fail yang pantas dan fleksibel, dengan tabs, dual pane, operasi fail lanjutan dan "
    "pengalaman native Qt."
};
const Wording networkWording { "Network", "Rangkaian" };
const Wording themesWording { "Themes", "Tema" };
const Wording siteWording { "Official website", "Laman web rasmi" };
const Wording contactWording { "Contact the developer", "Hubungi pembangun" };
const Wording copyWording { "Copy", "Salin" };
const Wording copiedWording { "Copied", "Disalin" };
// %1 takes the year and %2 the holder, both filled in by retranslate(). Each language needs both
// markers.
const Wording copyrightWording { "© %1 %2. All rights reserved.", "© %1 %2. Hak cipta terpelihara." };
const Wording windowTitleWording { "About Corvalent", "Perihal Corvalent" };

// Derives the muted tone from the palette's own text colour at 62 % opacity, so it suits light and
// dark schemes alike.
QColor secondaryText(const QPalette &palette)
{
    QColor color = palette.color(QPalette::WindowText);
    color.setAlphaF(0.62f);
    return color;
}

// Starts from the application's font to keep its family, then replaces size and weight. The size
// is in pixels, so it does not follow the application font's point size.
QFont sizedFont(int pixelSize, QFont::Weight weight = QFont::Normal)
{
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

constexpr int calloutSize = 13;
constexpr int headlineSize = 14;
constexpr int captionSize = 11;

// A rounded card on the regular material with a hairline border, stronger in the dark scheme.
class Card : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        const bool dark = AuroraBackground::paletteIsDark(palette());
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = palette().color(QPalette::Base);
        fill.setAlphaF(0.72f);
        QColor border = palette().color(QPalette::WindowText);
        border.setAlphaF(dark ? 0.13f : 0.09f);
        painter.setPen(QPen(border, 1.0));
        painter.setBrush(fill);
        // The half-pixel inset puts the one-pixel pen on pixel centres: a card 100 wide is stroked
        // from 0.5 to 99.5. On the bare rectangle, half of the border would fall outside the
        // widget and be cut off.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    }
};

// One line of text filled with a left-to-right gradient.
class GradientLabel : public QLabel {
public:
    explicit GradientLabel(QWidget *parent = nullptr)
        : QLabel(parent)
    {
    }

protected:
    // Replaces QLabel's own painting, so the label's alignment and word wrap have no effect here:
    // the text is centred on a single line. Turning it into a path lets the gradient serve as the
    // fill.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QFontMetricsF metrics(font());
        const qreal width = metrics.horizontalAdvance(text());
        // Text wider than the label gives a negative start and is cut equally at both ends: 240 in
        // a width of 200 starts at -20.
        const qreal left = (this->width() - width) / 2.0;
        // Spans the text rather than the label, so the first and last letters get the end colours
        // however wide the window is.
        QLinearGradient gradient(QPointF(left, 0), QPointF(left + width, 0));
        gradient.setColorAt(0.0, ColorPalette::blue);
        gradient.setColorAt(0.5, ColorPalette::purple);
        gradient.setColorAt(1.0, ColorPalette::teal);
        QPainterPath path;
        // addText() expects the baseline, not the top. With height 20, ascent 13 and descent 4 the
        // baseline is at 14.5, which leaves 1.5 free above and below.
        path.addText(QPointF(left, (height() + metrics.ascent() - metrics.descent()) / 2.0), font(), text());
        painter.fillPath(path, gradient);
    }
};

// A feature chip: symbol and title on a faint rounded background.
class Chip : public QWidget {
public:
    // The title starts empty and is set by the caller through title(), which lets the translated
    // chips change their text later.
    Chip(const QString &symbol, const QColor &color, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_title(new QLabel(this))
    {
        setMinimumHeight(34);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(10, 0, 10, 0);
        layout->setSpacing(7);
        auto *icon = new QLabel(this);
        icon->setPixmap(Symbols::pixmap(symbol, 14, color, devicePixelRatioF()));
        m_title->setObjectName(QStringLiteral("chipTitle"));
        m_title->setTextFormat(Qt::PlainText);
        m_title->setFont(sizedFont(captionSize, QFont::Medium));
        // The stretches on both sides keep symbol and title together in the middle as the chip
        // widens.
        layout->addStretch();
        layout->addWidget(icon);
        layout->addWidget(m_title);
        layout->addStretch();
    }
    QLabel *title() const { return m_title; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = palette().color(QPalette::WindowText);
        fill.setAlphaF(0.055f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        // There is no pen here, so the full rectangle can be filled without the half-pixel inset
        // that Card needs.
        painter.drawRoundedRect(QRectF(rect()), 9, 9);
    }

private:
    QLabel *m_title;
};

// A whole row that opens a link when clicked.
class LinkRow : public QWidget {
public:
    LinkRow(QUrl url, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_url(std::move(url))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Acts on release, so a press can still be abandoned by moving off the row: Qt delivers the
    // release to where the press began, even when the pointer has left, and the rectangle check
    // rejects it. Clicks on the plain labels inside arrive here too, since those labels ignore
    // mouse events.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            QDesktopServices::openUrl(m_url);
    }

private:
    QUrl m_url;
};

// The fixed width makes the texts of both contact rows start at the same place: margin 16 + column
// 26 + spacing 12 = 54. The parent must not be null, as its pixel ratio is read.
QLabel *iconColumn(const QString &symbol, const QColor &color, QWidget *parent)
{
    auto *icon = new QLabel(parent);
    icon->setFixedWidth(26);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(Symbols::pixmap(symbol, 16, color, parent->devicePixelRatioF()));
    return icon;
}

// With the plain text format, a "<" in a number or a holder's name is shown as typed instead of
// being read as markup.
QLabel *plainLabel(QWidget *parent, const QFont &font, const QString &objectName)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setObjectName(objectName);
    return label;
}

} // namespace

// The language manager is kept by reference and must outlive the view. onClose may be empty, in
// which case the close button does nothing.
CorvalentAboutView::CorvalentAboutView(
    LanguageManager &languageManager, std::function<void()> onClose, AboutInfo info, QWidget *parent)
    : QWidget(parent)
    , m_languageManager(languageManager)
    , m_onClose(std::move(onClose))
    , m_info(std::move(info))
    , m_backdrop(new AuroraBackground(this))
    , m_closeButton(new QToolButton(this))
    , m_tagline(new GradientLabel)
    , m_description(nullptr)
    , m_footer(nullptr)
{
    setObjectName(QStringLiteral("corvalent-about-view"));
    setMinimumSize(520, 600);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("aboutScroll"));
    // The column takes the viewport's width, so the description wraps to fit. This is what allows
    // the horizontal scroll bar to be switched off.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The second selector matches the column, which is a grandchild of the scroll area through its
    // viewport. An opaque column would hide the backdrop.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    auto *column = new QWidget;
    column->setAutoFillBackground(false);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(28, 42, 28, 24);
    layout->setSpacing(20);
    scroll->setWidget(column);

    // Header.
    auto *header = new QVBoxLayout;
    header->setSpacing(10);
    auto *icon = new QLabel(column);
    icon->setObjectName(QStringLiteral("aboutIcon"));
    icon->setFixedSize(82, 82);
    // The application's icon has to be set before this runs, as CorvalentApp's constructor does;
    // with a null icon the label would stay blank.
    icon->setPixmap(QApplication::windowIcon().pixmap(QSize(82, 82), devicePixelRatioF()));
    auto *shadow = new QGraphicsDropShadowEffect(icon);
    QColor shadowColor = ColorPalette::purple;
    shadowColor.setAlphaF(0.35f);
    shadow->setColor(shadowColor);
    shadow->setBlurRadius(18 * 2);
    shadow->setOffset(0, 8);
    icon->setGraphicsEffect(shadow);
    header->addWidget(icon, 0, Qt::AlignHCenter);
    auto *name = plainLabel(column, sizedFont(30, QFont::Bold), QStringLiteral("aboutName"));
    name->setText(QStringLiteral("Corvalent"));
    name->setAlignment(Qt::AlignCenter);
    header->addWidget(name);
    auto *version = plainLabel(column, sizedFont(calloutSize), QStringLiteral("aboutVersion"));
    version->setText(m_info.versionLine());
    version->setAlignment(Qt::AlignCenter);
    // PlaceholderText is the palette entry that updateColors() overwrites with the muted tone, so
    // labels using this role need no colour of their own.
    version->setForegroundRole(QPalette::PlaceholderText);
    header->addWidget(version);
    // Made without a parent in the initialiser list, since the column did not exist yet; from here
    // on the column owns it.
    m_tagline->setParent(column);
    m_tagline->setObjectName(QStringLiteral("aboutTagline"));
    m_tagline->setFont(sizedFont(headlineSize, QFont::DemiBold));
    // The height comes from the font, because the text is still empty at this point.
    m_tagline->setMinimumHeight(QFontMetrics(m_tagline->font()).height() + 2);
    header->addWidget(m_tagline);
    layout->addLayout(header);

    // Description card.
    auto *descriptionCard = new Card(column);
    auto *descriptionLayout = new QVBoxLayout(descriptionCard);
    descriptionLayout->setContentsMargins(18, 18, 18, 18);
    m_description = plainLabel(descriptionCard, sizedFont(calloutSize), QStringLiteral("aboutDescription"));
    m_description->setWordWrap(true);
    m_description->setAlignment(Qt::AlignCenter);
    descriptionLayout->addWidget(m_description);
    layout->addWidget(descriptionCard);

    // Feature chips.
    auto *chips = new QGridLayout;
    chips->setSpacing(8);
    struct ChipSpec {
        const char *symbol;
        const char *title;
        QColor color;
    };
    // A null title marks a chip whose wording depends on the language; retranslate() fills it. The
    // other titles are the same in both languages.
    const ChipSpec specs[] = {
        { "rectangle.split.2x1", "Dual Pane", ColorPalette::blue },
        { "macwindow.on.rectangle", "Tabs", ColorPalette::purple },
        { "arrow.uturn.backward.circle", "Undo / Redo", ColorPalette::green },
        { "bolt.fill", "Quick Look", ColorPalette::amber },
        { "network", nullptr, ColorPalette::teal },
        { "circle.lefthalf.filled", nullptr, ColorPalette::rose },
    };
    for (int i = 0; i < 6; ++i) {
        auto *chip = new Chip(QString::fromLatin1(specs[i].symbol), specs[i].color, column);
        chip->setObjectName(QStringLiteral("aboutChip%1").arg(i + 1));
        if (specs[i].title)
            chip->title()->setText(QString::fromUtf8(specs[i].title));
        // Fills the grid row by row, three to a row: index 4 goes to row 1, column 1.
        chips->addWidget(chip, i / 3, i % 3);
    }
    // Finds the two translated chips by position: "network" has index 4 and so sits at (1, 1), and
    // the next one at (1, 2). Reordering the specs means changing these positions too. The cast
    // holds because the loop puts nothing but Chip widgets into this grid.
    m_networkChip = static_cast<Chip *>(chips->itemAtPosition(1, 1)->widget())->title();
    m_themesChip = static_cast<Chip *>(chips->itemAtPosition(1, 2)->widget())->title();
    for (int c = 0; c < 3; ++c)
        chips->setColumnStretch(c, 1);
    layout->addLayout(chips);

    // Contact card.
    const auto siteLink = m_info.siteLink();
    const auto phoneLink = m_info.phoneLink();
    // With neither link the card is left out altogether, so no empty frame appears.
    if (siteLink || phoneLink) {
        auto *contact = new Card(column);
        auto *contactLayout = new QVBoxLayout(contact);
        contactLayout->setContentsMargins(0, 0, 0, 0);
        contactLayout->setSpacing(0);
        if (siteLink) {
            auto *row = new LinkRow(*siteLink, contact);
            row->setObjectName(QStringLiteral("aboutSiteRow"));
            row->setMinimumHeight(58);
            auto *rowLayout = new QHBoxLayout(row);
            rowLayout->setContentsMargins(16, 0, 16, 0);
            rowLayout->setSpacing(12);
            rowLayout->addWidget(iconColumn(QStringLiteral("globe"), ColorPalette::blue, row));
            auto *texts = new QVBoxLayout;
            texts->setSpacing(2);
            m_siteTitle = plainLabel(row, sizedFont(calloutSize, QFont::DemiBold), QStringLiteral("aboutSiteTitle"));
            auto *domain = plainLabel(row, sizedFont(captionSize), QStringLiteral("aboutSiteDomain"));
            domain->setText(m_info.siteDomain());
            domain->setForegroundRole(QPalette::PlaceholderText);
            // Together with the stretch below the texts, this centres the two lines in the row's
            // height.
            texts->addStretch();
            texts->addWidget(m_siteTitle);
            texts->addWidget(domain);
            texts->addStretch();
            rowLayout->addLayout(texts, 1);
            auto *arrow = new QLabel(row);
            arrow->setPixmap(
                Symbols::pixmap(QStringLiteral("arrow.up.right"), 11, secondaryText(palette()), devicePixelRatioF()));
            rowLayout->addWidget(arrow);
            contactLayout->addWidget(row);
        }
        // The divider is needed only between two rows. Its left margin of 50 starts the line past
        // the icon column, which ends at 16 + 26 = 42.
        if (siteLink && phoneLink) {
            auto *dividerRow = new QHBoxLayout;
            dividerRow->setContentsMargins(50, 0, 0, 0);
            auto *divider = new QFrame(contact);
            divider->setFrameShape(QFrame::HLine);
            divider->setFrameShadow(QFrame::Plain);
            divider->setForegroundRole(QPalette::Mid);
            dividerRow->addWidget(divider);
            contactLayout->addLayout(dividerRow);
        }
        if (phoneLink) {
            // Unlike the site row, only the texts form the link here. The icon and the copy button
            // sit beside the LinkRow, so clicking them does not open the telephone link.
            auto *row = new QWidget(contact);
            row->setObjectName(QStringLiteral("aboutPhoneRow"));
            row->setMinimumHeight(58);
            auto *rowLayout = new QHBoxLayout(row);
            rowLayout->setContentsMargins(16, 0, 16, 0);
            rowLayout->setSpacing(12);
            rowLayout->addWidget(iconColumn(QStringLiteral("phone.fill"), ColorPalette::green, row));
            auto *link = new LinkRow(*phoneLink, row);
            auto *texts = new QVBoxLayout(link);
            texts->setContentsMargins(0, 0, 0, 0);
            texts->setSpacing(2);
            auto *number
                = plainLabel(link, sizedFont(calloutSize, QFont::DemiBold), QStringLiteral("aboutPhoneNumber"));
            // The number is shown with its spacing tidied; copyPhone() puts the phoneDigits() form
            // on the clipboard instead.
            number->setText(m_info.makerPhone.simplified());
            m_phoneDetail = plainLabel(link, sizedFont(captionSize), QStringLiteral("aboutPhoneDetail"));
            m_phoneDetail->setForegroundRole(QPalette::PlaceholderText);
            texts->addStretch();
            texts->addWidget(number);
            texts->addWidget(m_phoneDetail);
            texts->addStretch();
            rowLayout->addWidget(link, 1);
            m_copyButton = new QToolButton(row);
            m_copyButton->setObjectName(QStringLiteral("aboutCopyButton"));
            m_copyButton->setAutoRaise(true);
            m_copyButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            m_copyButton->setFont(sizedFont(captionSize, QFont::Medium));
            connect(m_copyButton, &QToolButton::clicked, this, &CorvalentAboutView::copyPhone);
            rowLayout->addWidget(m_copyButton);
            contactLayout->addWidget(row);
        }
        layout->addWidget(contact);
    }

    m_footer = plainLabel(column, sizedFont(captionSize), QStringLiteral("aboutFooter"));
    m_footer->setAlignment(Qt::AlignCenter);
    m_footer->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(m_footer);
    // Takes up spare height, so the content stays at the top in a tall window.
    layout->addStretch();

    m_closeButton->setObjectName(QStringLiteral("aboutCloseButton"));
    m_closeButton->setAutoRaise(true);
    m_closeButton->setIconSize(QSize(19, 19));
    m_closeButton->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    connect(m_closeButton, &QToolButton::clicked, this, [this] {
        // Calling an empty std::function would throw.
        if (m_onClose)
            m_onClose();
    });
    // The scroll area covers the whole view, so the button must lie above it to be seen and
    // clicked.
    m_closeButton->raise();

    connect(&m_languageManager, &LanguageManager::languageChanged, this, &CorvalentAboutView::retranslate);
    // The first colours and texts are applied by hand, as no change event or signal announces the
    // initial state. Both calls use the widgets made above, so they have to come last.
    updateColors();
    retranslate();
}

bool CorvalentAboutView::malay() const
{
    return m_languageManager.language() == AppLanguage::Ms;
}

// Sets each language-dependent text afresh from the current language, so it can run at any time
// and any number of times.
void CorvalentAboutView::retranslate()
{
    const bool ms = malay();
    setWindowTitle(windowTitleWording.in(ms));
    m_closeButton->setToolTip(closeWording.in(ms));
    m_tagline->setText(taglineWording.in(ms));
    m_description->setText(descriptionWording.in(ms));
    m_networkChip->setText(networkWording.in(ms));
    m_themesChip->setText(themesWording.in(ms));
    // Null when there is no site link; the telephone label below follows the same rule.
    if (m_siteTitle)
        m_siteTitle->setText(siteWording.in(ms));
    if (m_phoneDetail)
        m_phoneDetail->setText(contactWording.in(ms));
    // Both values go into a single arg() call, so a "%2" inside the year would stay as it is.
    // Chained calls would replace it.
    m_footer->setText(copyrightWording.in(ms).arg(m_info.copyrightYear, m_info.copyrightHolder));
    updateCopyButton();
}

void CorvalentAboutView::copyPhone()
{
    auto *data = new QMimeData;
    data->setText(m_info.phoneDigits());
    // The clipboard takes ownership of the data, so it must not be deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
    m_copiedPhone = true;
    updateCopyButton();
    // Every press schedules its own reset; an earlier one is never cancelled.
    QTimer::singleShot(m_copiedDurationMs, this, [this] {
        m_copiedPhone = false;
        updateCopyButton();
    });
}

void CorvalentAboutView::updateCopyButton()
{
    // Language and palette changes lead here even when there is no telephone link and so no
    // button.
    if (!m_copyButton)
        return;
    const bool ms = malay();
    m_copyButton->setText(m_copiedPhone ? copiedWording.in(ms) : copyWording.in(ms));
    // The icon is drawn in the text colour of the moment, so a palette change has to make it
    // again.
    m_copyButton->setIcon(Symbols::icon(m_copiedPhone ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"),
        palette().color(QPalette::WindowText), 12));
}

// Overrides PlaceholderText in this view's palette, from which the labels inherit it, and then
// remakes the icons, whose colours do not follow a palette by themselves.
void CorvalentAboutView::updateColors()
{
    QPalette adjusted = palette();
    adjusted.setColor(QPalette::PlaceholderText, secondaryText(QGuiApplication::palette()));
    setPalette(adjusted);
    m_closeButton->setIcon(Symbols::icon(QStringLiteral("xmark.circle.fill"), secondaryText(palette()), 19));
    updateCopyButton();
}

// The backdrop and the close button belong to no layout, so their geometry and stacking are set
// here: backdrop at the bottom, scroll area between, button on top.
void CorvalentAboutView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_backdrop->setGeometry(rect());
    m_backdrop->lower();
    const QSize size = m_closeButton->sizeHint();
    // Keeps 18 pixels free at the top and right: in a view 580 wide, a button 25 wide starts at
    // 537.
    m_closeButton->setGeometry(width() - 18 - size.width(), 18, size.width(), size.height());
    m_closeButton->raise();
}

void CorvalentAboutView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // PaletteChange is left out on purpose: setPalette() in updateColors() sends that event to
    // this view, and reacting to it would call updateColors() from within itself.
    if (event->type() == QEvent::ApplicationPaletteChange)
        updateColors();
}

#include "moc_CorvalentAboutView.cpp"
