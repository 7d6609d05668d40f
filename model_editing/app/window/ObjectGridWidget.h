#pragma once

#include <QTableWidget>

// The object grid's widget: a string grid whose cells are all editable, reporting Enter (with
// or without Shift) whether or not a cell editor is open. An editor open at Enter is closed
// without writing its text to the cell: enterPressed gives it as typed, and null when no editor
// was open. Other ways of leaving an editor (Tab, a click elsewhere) commit it to the cell.
class TObjectGridWidget : public QTableWidget {
    Q_OBJECT
public:
    explicit TObjectGridWidget(QWidget* parent = nullptr);

signals:
    void enterPressed(bool shift, const QString* typed);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
