/*
 * Sums up a comparison without showing the contents: a verdict, the two digests and sizes, and a
 * pair of preview pictures. setResult fills in the labels at once and then starts loadPreviews, a
 * coroutine that has the pictures decoded away from the interface thread and shows them later.
 * m_request numbers the results and m_settledRequest holds the number of the last one whose
 * previews were dealt with. Comparing the two lets a late answer for an older result be dropped
 * and tells whether the latest is still pending.
 */
#include "inspect/FileCompareSummary.h"

#include "app/ColorPalette.h"
#include "app/Materials.h"
#include "app/ThemeManager.h"
#include "app/ThemedTints.h"
#include "inspect/InspectSheetParts.h"
#include "platform/ByteCount.h"
#include "platform/DetachedTask.h"
#include "views/window/SheetParts.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace {

constexpr int previewImageHeight = 220;

// A picture scaled to fit its space, its aspect kept, at the leading edge.
class ComparisonPreviewPicture : public QWidget {
public:
    explicit ComparisonPreviewPicture(QWidget *parent)
        : QWidget(parent)
    {
        setFixedHeight(previewImageHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // A null image clears the picture, since paintEvent then draws nothing.
    void setImage(QImage image)
    {
        m_image = std::move(image);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_image.isNull())
            return;
        // In a space of 300 by 220, an image of 500 by 250 is drawn at 300 by 150, and one of 50
        // by 100 is enlarged to 110 by 220. What is left over stays blank on the right or below.
        const QSize fitted = m_image.size().scaled(size(), Qt::KeepAspectRatio);
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(QPoint(0, 0), fitted), m_image);
    }

private:
    QImage m_image;
};

// The digests' grid stands on a rounded panel of the regular material.
class ComparisonDigestPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 12, 12);
        // The material is chosen at each paint, so a repaint after a change of theme picks up the
        // new one.
        painter.fillPath(shape, Materials::regular(ThemeManager::shared().isDark()));
    }
};

QFont monospacedCaption(QFont::Weight weight)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(TextStyles::font(TextStyle::caption).pointSizeF());
    font.setWeight(weight);
    return font;
}

QLabel *digestCell(const QString &text, QFont::Weight weight, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // A label otherwise guesses whether its text is rich text; this one shows it literally.
    label->setTextFormat(Qt::PlainText);
    label->setFont(monospacedCaption(weight));
    return label;
}

// The action owns copies of both URLs and does not touch the widget, so it can run on another
// thread and outlive the widget.
std::function<ComparisonPreviews()> previewAction(QUrl left, QUrl right)
{
    return [left, right] { return loadComparisonPreviews(left, right); };
}

} // namespace

FileCompareSummary::FileCompareSummary(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("binarySummary"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(18);
    // This stretch and the one at the end share the spare height, which keeps the content centred
    // vertically.
    column->addStretch(1);
    m_icon = new QLabel(this);
    m_icon->setAlignment(Qt::AlignCenter);
    column->addWidget(m_icon);
    m_title = SheetParts::label(QString(), TextStyle::title3, QFont::DemiBold, false, this);
    m_title->setObjectName(QStringLiteral("summaryTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    column->addWidget(m_title);
    m_message = SheetParts::label(QString(), TextStyle::body, QFont::Normal, true, this);
    m_message->setObjectName(QStringLiteral("summaryMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    column->addWidget(m_message);

    m_previews = new QWidget(this);
    m_previews->setObjectName(QStringLiteral("previews"));
    m_previews->setMaximumHeight(250);
    auto *tiles = new QHBoxLayout(m_previews);
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(16);
    // The first pass finds m_leftPreview still null and fills it, the second fills m_rightPreview,
    // so the titles must stay in the order left, right.
    for (const QString &title : { tr("Left preview"), tr("Right preview") }) {
        auto *tile = new QVBoxLayout;
        tile->setSpacing(6);
        tile->addWidget(SheetParts::label(title, TextStyle::caption, QFont::DemiBold, true, m_previews));
        auto *picture = new ComparisonPreviewPicture(m_previews);
        tile->addWidget(picture);
        tiles->addLayout(tile, 1);
        (m_leftPreview ? m_rightPreview : m_leftPreview) = picture;
    }
    // Hidden until showPreviews has a picture for both sides.
    m_previews->hide();
    column->addWidget(m_previews);

    auto *panel = new ComparisonDigestPanel(this);
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(10);
    // Column 0 names the value, column 1 is the left file and column 2 the right; row 0 has the
    // digests and row 1 the sizes.
    grid->addWidget(digestCell(tr("SHA-256"), QFont::DemiBold, panel), 0, 0);
    m_leftDigest = digestCell(QString(), QFont::Normal, panel);
    m_leftDigest->setObjectName(QStringLiteral("leftDigest"));
    m_rightDigest = digestCell(QString(), QFont::Normal, panel);
    m_rightDigest->setObjectName(QStringLiteral("rightDigest"));
    for (QLabel *digest : { m_leftDigest, m_rightDigest })
        digest->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(m_leftDigest, 0, 1);
    grid->addWidget(m_rightDigest, 0, 2);
    grid->addWidget(digestCell(tr("Size"), QFont::DemiBold, panel), 1, 0);
    m_leftSize = digestCell(QString(), QFont::Normal, panel);
    m_leftSize->setObjectName(QStringLiteral("leftSize"));
    m_rightSize = digestCell(QString(), QFont::Normal, panel);
    m_rightSize->setObjectName(QStringLiteral("rightSize"));
    grid->addWidget(m_leftSize, 1, 1);
    grid->addWidget(m_rightSize, 1, 2);
    column->addWidget(panel, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

void FileCompareSummary::setResult(const FileComparisonResult &result)
{
    const bool identical = result.leftSHA256 == result.rightSHA256;
    const QColor tone = identical ? ColorPalette::green : ColorPalette::amber;
    ThemedTints::symbol(
        *m_icon, identical ? QStringLiteral("checkmark.shield.fill") : QStringLiteral("doc.badge.ellipsis"), 42, tone);
    m_title->setText(identical ? tr("Files are identical") : tr("Binary or large files"));
    m_message->setText(identical
            ? tr("The SHA-256 checksums match.")
            : tr("Corvalent compares the file size and SHA-256 checksum instead of displaying binary data."));
    m_leftDigest->setText(result.leftSHA256);
    m_rightDigest->setText(result.rightSHA256);
    m_leftSize->setText(ByteCount::format(result.leftByteCount));
    m_rightSize->setText(ByteCount::format(result.rightByteCount));
    // The number is raised before the coroutine starts, so from here on an answer to any earlier
    // request no longer matches.
    loadPreviews(result.leftURL, result.rightURL, ++m_request);
}

bool FileCompareSummary::showsPreviews() const
{
    // isVisible() would also be false while the sheet around it is not shown; isHidden() reflects
    // just the choice made for the previews.
    return !m_previews->isHidden();
}

// The URLs are taken by value because the coroutine goes on after setResult has returned, when
// references into the result could dangle.
QCoro::Task<> FileCompareSummary::loadPreviews(QUrl left, QUrl right, quint64 request)
{
    QPointer<FileCompareSummary> self(this);
    const ComparisonPreviews previews = co_await awaitDetached(previewAction(left, right));
    // The widget may be gone after the wait, so self is tested before m_request is read. If
    // request 1 finishes after request 2 has started, 1 differs from 2 and its pictures are
    // dropped, with the previews still pending.
    if (!self || request != m_request)
        co_return;
    showPreviews(previews);
    // Set after the pictures are in place, so once previewsPending() is false, showsPreviews()
    // gives the final answer. Finding no previews settles the request too.
    m_settledRequest = request;
}

void FileCompareSummary::showPreviews(const ComparisonPreviews &previews)
{
    // The casts hold because the constructor stores nothing but ComparisonPreviewPicture objects
    // in these two fields. Empty previews clear both pictures and hide the area.
    static_cast<ComparisonPreviewPicture *>(m_leftPreview)->setImage(previews.left);
    static_cast<ComparisonPreviewPicture *>(m_rightPreview)->setImage(previews.right);
    m_previews->setVisible(!previews.isEmpty());
}
