#pragma once

#include <QDialog>

class QLineEdit;

// "Replace textures path": what to replace in every texture name and with what. The texts
// stay from one use to the next.
class TReplaceTexturesPathForm : public QDialog {
    Q_OBJECT
public:
    explicit TReplaceTexturesPathForm(QWidget* parent = nullptr);

    QLineEdit* ReplaceEdit() const { return replace_; }
    QLineEdit* WithEdit() const { return with_; }

private:
    QLineEdit* replace_;
    QLineEdit* with_;
};
