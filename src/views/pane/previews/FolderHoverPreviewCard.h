#pragma once

#include "core/FileItem.h"

#include <QFrame>

#include <optional>

class FolderHoverPreviewStore;
class QLabel;
class QVBoxLayout;

// The folder preview card of one view: a frameless window that follows the view's
// `FolderHoverPreviewStore`, shown beside the row of the presented folder (at the row's trailing
// edge) and hidden when the store presents nothing. It never takes the focus or activates, so
// the pointer and the keyboard stay with the view. Shows the folder's name, then a loading line,
// the unavailable or empty text, or the entries (one line each) and "More items…".
class FolderHoverPreviewCard : public QFrame {
    Q_OBJECT
public:
    static constexpr int cardWidth = 260;

    explicit FolderHoverPreviewCard(FolderHoverPreviewStore &store, QWidget *owner);

    // Where the card goes for the next presentation: beside `rowRect` (global coordinates).
    void setAnchor(const QRect &rowRect);
    // The texts shown now, top to bottom, for tests and accessibility.
    QStringList lines() const;

private:
    void follow();
    void clearBody();
    void addLine(const QString &symbol, const QString &text, bool secondary);

    FolderHoverPreviewStore &m_store;
    QLabel *m_title;
    QVBoxLayout *m_body;
    QRect m_anchor;
};
