/*
 * Sets deletion on close and window modality before the sheet is shown; a given size is applied
 * first, since centring depends on it.
 */
#include "views/common/ModalSheet.h"

#include "app/WindowPlacement.h"

#include <QDialog>

namespace ModalSheet {

void open(QDialog &sheet)
{
    sheet.setAttribute(Qt::WA_DeleteOnClose);
    sheet.setWindowModality(Qt::WindowModal);
    WindowPlacement::centreOver(sheet, sheet.parentWidget());
    sheet.open();
}

void open(QDialog &sheet, QSize size)
{
    sheet.resize(size);
    open(sheet);
}

} // namespace ModalSheet
