#pragma once

#include <QTableWidget>

// The object grid's widget: a string grid whose cells are all editable, reporting Enter (with
// or without Shift) whether or not a cell editor is open. An open editor's text is committed
// before enterPressed is emitted.
class TObjectGridWidget : public QTableWidget {
    Q_OBJECT
public:
    explicit TObjectGridWidget(QWidget* parent = nullptr);

signals:
    void enterPressed(bool shift);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
