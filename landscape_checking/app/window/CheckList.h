#pragma once

#include <QTreeWidget>

namespace checking {

// A list whose rows carry a tick in their first column. Space ticks or unticks the current row
// whichever of its cells is current; the item view alone toggles only a current tick cell.
class TCheckList : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace checking
