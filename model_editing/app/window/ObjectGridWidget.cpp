#include "model_editing/app/window/ObjectGridWidget.h"

#include <QKeyEvent>
#include <QMetaProperty>
#include <QStyledItemDelegate>

namespace {

bool isEnter(const QKeyEvent* event) {
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

// On Enter closes the editor and hands its text to the grid, which writes it: committed first
// as the standard delegate does, a refused value would be put back in the cell before the
// grid's Enter saw it, and Shift+Enter would copy the old value to the other objects.
class TGridCellDelegate : public QStyledItemDelegate {
public:
    TGridCellDelegate(TObjectGridWidget* grid, std::function<void(bool, const QString*)> entered)
        : QStyledItemDelegate(grid), entered_(std::move(entered)) {}

protected:
    bool eventFilter(QObject* editor, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !isEnter(static_cast<QKeyEvent*>(event)))
            return QStyledItemDelegate::eventFilter(editor, event);
        auto* widget = qobject_cast<QWidget*>(editor);
        const bool shift = static_cast<QKeyEvent*>(event)->modifiers() & Qt::ShiftModifier;
        const QString text = widget->metaObject()->userProperty().read(widget).toString();
        emit closeEditor(widget, QAbstractItemDelegate::NoHint);
        entered_(shift, &text);
        return true;
    }

private:
    std::function<void(bool, const QString*)> entered_;
};

} // namespace

TObjectGridWidget::TObjectGridWidget(QWidget* parent) : QTableWidget(parent) {
    setItemDelegate(new TGridCellDelegate(
        this, [this](bool shift, const QString* typed) { emit enterPressed(shift, typed); }));
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void TObjectGridWidget::keyPressEvent(QKeyEvent* event) {
    if (isEnter(event) && state() != QAbstractItemView::EditingState) {
        emit enterPressed(event->modifiers() & Qt::ShiftModifier, nullptr);
        return;
    }
    QTableWidget::keyPressEvent(event);
}
