#pragma once

class PaneViewModel;
class QWidget;

// Where a pane's items have the focus, the text commands' keys (Ctrl+C, Ctrl+X, Ctrl+V) copy, cut
// and paste its files, as in every Linux file manager; in a text field they stay the field's own.
// A pane's item views (list, icon grid, columns, gallery strip) mark themselves here.
namespace ItemViewKeys {

// Marks `view` and everything inside it as showing the items of `pane`, for the view's lifetime.
void markItemView(QWidget &view, PaneViewModel &pane);
// The pane of the marked view that is `widget` or holds it; none outside every marked view, or
// once its pane is gone.
PaneViewModel *paneOfItemView(const QWidget *widget);

} // namespace ItemViewKeys
