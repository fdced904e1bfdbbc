/*
 * Mirrors a pane model into a string list and an error label, and sends row activation back to the
 * model. The model's signals drive showItems and showError, which copy its whole current state
 * each time; the constructor calls both once because the signals report later changes only. Rows
 * are matched to model items by index alone, so names and items must keep the same order.
 */
#include "views/window/PlainPaneListView.h"

#include "app/Materials.h"
#include "app/ThemeManager.h"
#include "core/FileItem.h"
#include "pane/PaneViewModel.h"

#include <QEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QStringListModel>
#include <QTimer>
#include <QVBoxLayout>

PlainPaneListView::PlainPaneListView(const PaneViewOptions &options, QWidget *parent)
    : PaneSlotView(parent)
    , m_vm(options.vm)
    , m_onActivate(options.onActivate)
    , m_active(options.isActive)
    , m_rounded(options.usesRoundedChrome)
    , m_list(new QListView(this))
    , m_names(new QStringListModel(this))
    , m_error(new QLabel(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    m_list->setModel(m_names);
    m_list->setUniformItemSizes(true);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setFrameShape(QFrame::NoFrame);
    // Mouse presses are delivered to the viewport, not to the list view itself, so the filter has
    // to sit there.
    m_list->viewport()->installEventFilter(this);
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    m_error->hide();
    layout->addWidget(m_list, 1);
    layout->addWidget(m_error);
    connect(m_list, &QListView::activated, this, [this](const QModelIndex &index) { openRow(index.row()); });
    connect(m_vm, &PaneViewModel::itemsChanged, this, &PlainPaneListView::showItems);
    connect(m_vm, &PaneViewModel::errorMessageChanged, this, &PlainPaneListView::showError);
    showItems();
    showError();
}

void PlainPaneListView::setActive(bool active)
{
    m_active = active;
    // Only the card's border colour depends on the active state, so a repaint is enough and the
    // layout stays as it is.
    update();
}

void PlainPaneListView::setUsesRoundedChrome(bool rounded)
{
    m_rounded = rounded;
    update();
}

QStringList PlainPaneListView::shownNames() const
{
    return m_names->stringList();
}

bool PlainPaneListView::eventFilter(QObject *watched, QEvent *event)
{
    // Only an inactive pane asks to be activated. The event is passed on below, so the same press
    // still selects a row in the list.
    if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonPress && !m_active && m_onActivate) {
        // On the next turn, as the pane view does: the click finishes before the window re-lays out.
        QTimer::singleShot(0, this, [activate = m_onActivate] { activate(); });
    }
    return PaneSlotView::eventFilter(watched, event);
}

void PlainPaneListView::paintEvent(QPaintEvent *)
{
    if (!m_rounded)
        return;
    const bool dark = ThemeManager::shared().isDark();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // The half-pixel inset centres the one-pixel border on whole pixels: a 200 by 100 widget gets
    // a card from 0.5 to 199.5 across and 0.5 to 99.5 down, with no edge cut off.
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(card, palette().color(QPalette::Base));
    painter.setPen(QPen(m_active ? palette().color(QPalette::Highlight) : Materials::primary(dark, 0.12), 1));
    painter.drawPath(card);
}

void PlainPaneListView::showItems()
{
    QStringList names;
    names.reserve(m_vm->items().size());
    for (const FileItem &item : m_vm->items())
        names << item.name;
    // Names go in unfiltered and unsorted, since openRow uses the row number as an index into the
    // model's items.
    m_names->setStringList(names);
}

void PlainPaneListView::showError()
{
    const std::optional<QString> &message = m_vm->errorMessage();
    m_error->setText(message.value_or(QString()));
    m_error->setVisible(message.has_value());
}

void PlainPaneListView::openRow(int row)
{
    if (row < 0 || row >= m_vm->items().size())
        return;
    // A copy, because a reference would dangle if navigating or opening replaced the model's item
    // list.
    const FileItem item = m_vm->items().at(row);
    if (const std::optional<QUrl> folder = item.browsableFolderURL())
        m_vm->navigate(*folder);
    else
        m_vm->open(item);
}

#include "moc_PlainPaneListView.cpp"
