/*
 * Handles the toggle keys for the current row itself and leaves other key presses to QTreeWidget.
 */
#include "landscape_checking/app/window/CheckList.h"

#include <QKeyEvent>

namespace checking {

void TCheckList::keyPressEvent(QKeyEvent* event) {
    const bool toggle =
        (event->key() == Qt::Key_Space || event->key() == Qt::Key_Select) &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    QTreeWidgetItem* item = currentItem();
    if (toggle && item && (item->flags() & Qt::ItemIsUserCheckable) &&
        (item->flags() & Qt::ItemIsEnabled)) {
        // The tick sits in column 0, so that column changes whichever cell is current.
        item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

} // namespace checking
