/*
 * Shows the running processes in a dialog with a search field, a sort box, a table and a footer,
 * and keeps the table current with a timer. Readings come from the model: its signals lead to
 * showProcesses, which filters, sorts and refills the rows, and to showState, which sets the
 * labels, the Refresh button and the page in view. Typing a search or choosing an order takes the
 * same path through showProcesses without a new reading. Nothing is read until the dialog is first
 * shown.
 */
#include "utilities/ProcessViewerView.h"

#include "app/ColorPalette.h"
#include "app/ThemedTints.h"
#include "utilities/ProcessTableModel.h"
#include "utilities/UtilitySheetParts.h"
#include "views/window/ContentView.h"
#include "views/window/MainWindowToolbar.h"
#include "views/window/SheetParts.h"
#include "views/window/WindowSheets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The values are page indexes of m_content, so they must follow the order in which the constructor
// adds the pages: the reading panel, the table, then the unavailable page.
enum ContentPage { readingPage, tablePage, unavailablePage };

// The Process column: the name, and under it the whole command, shortened in the middle.
class ProcessNameDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The style draws the item's background and selection first, with no text; the two lines are
    // then drawn by hand on top. Both lines take the highlighted text colour on a selected row,
    // since the dimmer placeholder colour is meant for the normal background.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem base = option;
        initStyleOption(&base, index);
        // Without this the style would draw the name as well, under the two lines drawn below.
        base.text.clear();
        base.widget->style()->drawControl(QStyle::CE_ItemViewItem, &base, painter, base.widget);
        const QRect area = option.rect.adjusted(4, 2, -4, -2);
        const bool selected = option.state & QStyle::State_Selected;
        QFont nameFont = option.font;
        QFont commandFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        // The command is set at four fifths of the name's size: 8 points under a 10 point name.
        commandFont.setPointSizeF(nameFont.pointSizeF() * 0.8);
        const QFontMetrics nameMetrics(nameFont);
        const QFontMetrics commandMetrics(commandFont);
        painter->save();
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->setFont(nameFont);
        painter->drawText(QRect(area.left(), area.top(), area.width(), nameMetrics.height()), Qt::AlignLeft,
            nameMetrics.elidedText(index.data().toString(), Qt::ElideRight, area.width()));
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::PlaceholderText));
        painter->setFont(commandFont);
        // The box is a little taller than the line: the underscores of small monospaced fonts reach
        // below the font's descent.
        painter->drawText(
            QRect(area.left(), area.top() + nameMetrics.height() + 2, area.width(), commandMetrics.height() + 3),
            Qt::AlignLeft,
            commandMetrics.elidedText(
                index.data(ProcessTableModel::commandRole).toString(), Qt::ElideMiddle, area.width()));
        painter->restore();
    }

    // The height leaves room for both lines: a font 17 pixels high gives 17 * 2 + 10 = 44. It
    // depends on the font alone, not on the row's text, which the table's uniform row heights rely
    // on.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(QFontMetrics(option.font).height() * 2 + 10);
        return size;
    }
};

QWidget *readingPanel(QWidget *parent)
{
    auto *panel = new QWidget(parent);
    auto *column = new QVBoxLayout(panel);
    column->addStretch(1);
    auto *spinner = new QProgressBar(panel);
    // A range from 0 to 0 makes the bar a busy indicator, as the length of a reading is not known.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setMaximumWidth(160);
    column->addWidget(spinner, 0, Qt::AlignHCenter);
    QLabel *text = SheetParts::label(
        ProcessViewerView::tr("Reading running processes…"), TextStyle::body, QFont::Normal, true, panel);
    text->setObjectName(QStringLiteral("readingText"));
    column->addWidget(text, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return panel;
}

// The hour, minute and second in the locale's form, without its time-zone name.
QString timeWithSeconds(const QTime &time)
{
    const QLocale locale;
    // The long format carries the zone as the letter t. With "h:mm:ss AP t", removing it leaves a
    // space at the end, which the trim takes off: "h:mm:ss AP".
    QString format = locale.timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return locale.toString(time, format.trimmed());
}

} // namespace

// Builds every widget before connecting the signals and calling showState, because the slots use
// the header's, the table's and the footer's widgets without checking that they exist.
ProcessViewerView::ProcessViewerView(QWidget *parent, const QString &procRoot)
    : QDialog(parent)
    , m_model(procRoot)
    , m_rows(new ProcessTableModel(this))
{
    setObjectName(QStringLiteral("processViewer"));
    setWindowTitle(tr("Process Viewer"));
    setMinimumSize(760, 460);
    resize(930, 610);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeHeader());
    column->addWidget(SheetParts::divider(this));

    m_content = new QStackedWidget(this);
    // The first of the three pages; adding them in another order would break the ContentPage
    // indexes.
    m_content->addWidget(readingPanel(m_content));
    m_table = new QTreeView(m_content);
    m_table->setObjectName(QStringLiteral("processTable"));
    m_table->setModel(m_rows);
    m_table->setRootIsDecorated(false);
    // Lets the view measure one row and use its height for all, which keeps a long list cheap to
    // lay out.
    m_table->setUniformRowHeights(true);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The order comes from the sort box alone; clicks on the column headers do not sort.
    m_table->setSortingEnabled(false);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_table->setItemDelegateForColumn(ProcessTableModel::process, new ProcessNameDelegate(m_table));
    // One width per column, in column order. The loop below reads columnCount_ entries, so a
    // column added to the table model needs a width here too.
    const int widths[] = { 330, 72, 105, 70, 86, 94, 92 };
    for (int i = 0; i < ProcessTableModel::columnCount_; ++i)
        m_table->setColumnWidth(i, widths[i]);
    m_table->header()->setMinimumSectionSize(58);
    m_content->addWidget(m_table);
    auto *unavailable = new QWidget(m_content);
    auto *unavailableColumn = new QVBoxLayout(unavailable);
    unavailableColumn->addStretch(1);
    auto *icon = new QLabel(unavailable);
    ThemedTints::symbol(*icon, QStringLiteral("exclamationmark.triangle"), 40, QPalette::PlaceholderText);
    unavailableColumn->addWidget(icon, 0, Qt::AlignHCenter);
    QLabel *heading
        = SheetParts::label(tr("Process Viewer unavailable"), TextStyle::title3, QFont::DemiBold, false, unavailable);
    heading->setObjectName(QStringLiteral("unavailableTitle"));
    unavailableColumn->addWidget(heading, 0, Qt::AlignHCenter);
    m_unavailableText = SheetParts::label({}, TextStyle::callout, QFont::Normal, true, unavailable);
    m_unavailableText->setObjectName(QStringLiteral("unavailableDescription"));
    m_unavailableText->setWordWrap(true);
    m_unavailableText->setAlignment(Qt::AlignCenter);
    unavailableColumn->addWidget(m_unavailableText);
    unavailableColumn->addStretch(1);
    m_content->addWidget(unavailable);
    column->addWidget(m_content, 1);

    column->addWidget(SheetParts::divider(this));
    column->addWidget(makeFooter());

    m_refreshTimer.setInterval(refreshIntervalMs);
    // The timer runs on while Auto refresh is off and its ticks are just skipped, so ticking the
    // box again takes effect at the next tick, within 3 seconds.
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] {
        if (m_autoRefresh->isChecked())
            m_model.refresh();
    });
    connect(&m_model, &ProcessViewerModel::processesChanged, this, &ProcessViewerView::showProcesses);
    connect(&m_model, &ProcessViewerModel::isRefreshingChanged, this, &ProcessViewerView::showState);
    connect(&m_model, &ProcessViewerModel::errorMessageChanged, this, &ProcessViewerView::showState);
    connect(&m_model, &ProcessViewerModel::lastUpdatedChanged, this, &ProcessViewerView::showState);
    connect(m_search, &QLineEdit::textChanged, this, &ProcessViewerView::showProcesses);
    // Connected only after makeHeader has filled the box, since adding the first entry changes the
    // current index and would call showProcesses before the table exists.
    connect(m_sort, &QComboBox::currentIndexChanged, this, &ProcessViewerView::showProcesses);
    // Nothing has been read and no reading runs yet, so this selects the empty table page; the
    // reading panel comes up when showEvent starts the first reading.
    showState();
}

// The toolbar entry only asks the window to show the sheet; the presenter registered under the
// same WindowSheet value is what creates the dialog, with the default proc folder.
void ProcessViewerView::registerWithWindow()
{
    MainWindowToolbar::registerTool({ tr("Process Viewer"), QStringLiteral("waveform.path.ecg"),
        tr("View running processes and their CPU and memory use"), {},
        [](ContentView &window) { window.sheets().setShown(WindowSheet::processViewer, true); } });
    WindowSheets::registerPresenter(WindowSheet::processViewer,
        [](ContentView &, QWidget *parent) -> QDialog * { return new ProcessViewerView(parent); });
}

QWidget *ProcessViewerView::makeHeader()
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(18, 18, 18, 18);
    row->setSpacing(12);
    row->addWidget(UtilitySheetParts::iconTile(QStringLiteral("waveform.path.ecg"), ColorPalette::cyan, 30, 9, header));
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(SheetParts::label(tr("Process Viewer"), TextStyle::title3, QFont::DemiBold, false, header));
    m_subtitle = SheetParts::label({}, TextStyle::caption, QFont::Normal, true, header);
    m_subtitle->setObjectName(QStringLiteral("subtitle"));
    titles->addWidget(m_subtitle);
    row->addLayout(titles);
    row->addStretch(1);
    row->addSpacing(10);
    m_search = new QLineEdit(header);
    m_search->setObjectName(QStringLiteral("search"));
    m_search->setPlaceholderText(tr("Search process, PID or user"));
    m_search->setClearButtonEnabled(true);
    m_search->setFixedWidth(210);
    row->addWidget(m_search);
    // The position of an entry is cast to ProcessSortOption in showProcesses, so the labels must
    // keep the enum's order: index 0 is cpu, 1 memory, 2 name and 3 pid.
    m_sort = new QComboBox(header);
    m_sort->setObjectName(QStringLiteral("sort"));
    m_sort->setAccessibleName(tr("Sort"));
    // The orders' names are shown as they are, untranslated.
    for (const char *label : { "CPU", "Memory", "Name", "PID" })
        m_sort->addItem(QString::fromLatin1(label));
    m_sort->setFixedWidth(100);
    row->addWidget(m_sort);
    m_autoRefresh = new QCheckBox(tr("Auto refresh"), header);
    m_autoRefresh->setObjectName(QStringLiteral("autoRefresh"));
    m_autoRefresh->setChecked(true);
    row->addWidget(m_autoRefresh);
    m_refresh = new QPushButton(tr("Refresh"), header);
    ThemedTints::symbol(*m_refresh, QStringLiteral("arrow.clockwise"), QPalette::ButtonText);
    m_refresh->setObjectName(QStringLiteral("refresh"));
    // A push button in a dialog otherwise becomes the default while it has the focus; this leaves
    // Return to the footer's Done button.
    m_refresh->setAutoDefault(false);
    // Goes straight to the model, so it works with Auto refresh off as well. A click during a
    // reading has no effect, and showState disables the button meanwhile.
    connect(m_refresh, &QPushButton::clicked, &m_model, &ProcessViewerModel::refresh);
    row->addWidget(m_refresh);
    m_close = UtilitySheetParts::closeButton(header);
    connect(m_close, &QToolButton::clicked, this, &QDialog::reject);
    row->addWidget(m_close);
    return header;
}

QWidget *ProcessViewerView::makeFooter()
{
    auto *footer = new QWidget(this);
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(18, 12, 18, 12);
    row->setSpacing(8);
    m_count = SheetParts::label({}, TextStyle::caption, QFont::Normal, true, footer);
    m_count->setObjectName(QStringLiteral("count"));
    row->addWidget(m_count);
    row->addStretch(1);
    row->addWidget(SheetParts::label(tr("Read-only: Corvalent does not stop or alter processes here."),
        TextStyle::caption2, QFont::Normal, true, footer));
    auto *done = new QPushButton(tr("Done"), footer);
    done->setObjectName(QStringLiteral("done"));
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    row->addWidget(done);
    return footer;
}

// A dialog can be hidden and shown again. The flag limits the immediate reading and the timer's
// start to the first time; after that the timer is already running.
void ProcessViewerView::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    m_model.refresh();
    m_refreshTimer.start();
}

void ProcessViewerView::showProcesses()
{
    // The rows are rebuilt; the selection (by pid) and the scroll position stay.
    QSet<qint64> selected;
    // The pids have to be collected before setProcesses, while the selected row numbers still
    // refer to the list held by m_rows.
    if (QItemSelectionModel *selection = m_table->selectionModel()) {
        for (const QModelIndex &index : selection->selectedRows())
            selected.insert(m_rows->processes().at(index.row()).pid);
    }
    // Read before the rows are replaced and put back after the selection. If the new list is
    // shorter, the scroll bar limits the value to its new range, so the view ends at the bottom.
    const int vertical = m_table->verticalScrollBar()->value();
    const int horizontal = m_table->horizontalScrollBar()->value();
    m_rows->setProcesses(ProcessViewerModel::visibleProcesses(
        m_model.processes(), m_search->text(), ProcessSortOption(m_sort->currentIndex())));
    // Only pids found among the new rows are selected again. A process hidden by a search
    // therefore loses its selection and comes back unselected when the search is cleared.
    if (!selected.isEmpty()) {
        QItemSelection rows;
        for (int row = 0; row < m_rows->rowCount(); ++row) {
            // The range spans all columns because selectedRows, used above on the next call,
            // reports a row only when every column in it is selected.
            if (selected.contains(m_rows->processes().at(row).pid))
                rows.select(m_rows->index(row, 0), m_rows->index(row, ProcessTableModel::columnCount_ - 1));
        }
        m_table->selectionModel()->select(rows, QItemSelectionModel::Select);
    }
    m_table->verticalScrollBar()->setValue(vertical);
    m_table->horizontalScrollBar()->setValue(horizontal);
    // Comes after the rows are filled, because the footer's count is taken from them.
    showState();
}

// Derives the labels, the button and the page afresh from the model and the rows, so it can be
// called after any change and in any order. One reading calls it several times as the model's
// signals arrive one by one.
void ProcessViewerView::showState()
{
    m_refresh->setEnabled(!m_model.isRefreshing());
    if (const std::optional<QDateTime> &updated = m_model.lastUpdated())
        m_subtitle->setText(tr("Updated %1").arg(timeWithSeconds(updated->time())));
    else
        m_subtitle->setText(tr("View CPU and memory use for running processes on this computer"));
    // The total fills %n and picks the plural form; the rows left by the search fill %1. With 240
    // processes read and 12 matching, the text says 12 of 240.
    m_count->setText(tr("%1 of %n process(es)", nullptr, int(m_model.processes().size())).arg(m_rows->rowCount()));
    // The reading panel appears only while there is no list to show. Once one has arrived, later
    // readings leave the table in view, and so does a failed one. After a failed first reading the
    // error arrives while the busy flag is still up, so the unavailable page follows only when the
    // flag falls.
    if (m_model.processes().isEmpty() && m_model.isRefreshing())
        m_content->setCurrentIndex(readingPage);
    else if (!m_model.processes().isEmpty() || !m_model.errorMessage())
        m_content->setCurrentIndex(tablePage);
    else {
        // The branches above have ruled out a missing error message, so the optional holds a text
        // here.
        m_unavailableText->setText(*m_model.errorMessage());
        m_content->setCurrentIndex(unavailablePage);
    }
}

#include "moc_ProcessViewerView.cpp"
