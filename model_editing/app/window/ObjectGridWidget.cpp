#include "model_editing/app/window/ObjectGridWidget.h"

#include <QKeyEvent>
#include <QStyledItemDelegate>

namespace {

bool isEnter(const QKeyEvent* event) {
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

// Commits and closes the editor on Enter, then tells the grid.
class TGridCellDelegate : public QStyledItemDelegate {
public:
    TGridCellDelegate(TObjectGridWidget* grid, std::function<void(bool)> entered)
        : QStyledItemDelegate(grid), entered_(std::move(entered)) {}

protected:
    bool eventFilter(QObject* editor, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !isEnter(static_cast<QKeyEvent*>(event)))
            return QStyledItemDelegate::eventFilter(editor, event);
        // The text goes to the grid now, not queued as the standard delegate does, so the
        // grid's Enter sees it.
        auto* widget = qobject_cast<QWidget*>(editor);
        const bool shift = static_cast<QKeyEvent*>(event)->modifiers() & Qt::ShiftModifier;
        emit commitData(widget);
        emit closeEditor(widget, QAbstractItemDelegate::NoHint);
        entered_(shift);
        return true;
    }

private:
    std::function<void(bool)> entered_;
};

} // namespace

TObjectGridWidget::TObjectGridWidget(QWidget* parent) : QTableWidget(parent) {
    setItemDelegate(new TGridCellDelegate(this, [this](bool shift) { emit enterPressed(shift); }));
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void TObjectGridWidget::keyPressEvent(QKeyEvent* event) {
    if (isEnter(event) && state() != QAbstractItemView::EditingState) {
        emit enterPressed(event->modifiers() & Qt::ShiftModifier);
        return;
    }
    QTableWidget::keyPressEvent(event);
}
