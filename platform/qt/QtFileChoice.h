/*
 * Declares the Qt version of the file choice interface. It holds only a parent and the dialog
 * options, and each call builds a fresh dialog from them, so a change of parent applies from the
 * next call on.
 */
#pragma once

#include "platform/FileChoice.h"

#include <QFileDialog>
#include <QPointer>

namespace platform::qt {

// The open, save and folder dialogs of the apps. Paths come back as UTF-8.
class QtFileChoice : public IFileChoice {
public:
    // The options are used for every dialog; DontUseNativeDialog, for example, gives Qt's own
    // widgets, which the tests can reach.
    explicit QtFileChoice(QWidget* parent = nullptr, QFileDialog::Options options = {})
        : parent_(parent), options_(options) {}
    void setParent(QWidget* parent) { parent_ = parent; }

    std::optional<std::string> openFile(const std::string& caption, const std::string& folder,
                                        const std::string& filter) override;
    std::vector<std::string> openFiles(const std::string& caption, const std::string& folder,
                                       const std::string& filter) override;
    std::optional<std::string> saveFile(const std::string& caption, const std::string& folder,
                                        const std::string& filter) override;
    std::optional<std::string> chooseFolder(const std::string& caption,
                                            const std::string& folder) override;

private:
    // Shared by all four choices; returns an empty list when the dialog is not accepted.
    std::vector<std::string> run(const std::string& caption, const std::string& folder,
                                 const std::string& filter, QFileDialog::FileMode mode,
                                 QFileDialog::AcceptMode accept);

    // Not owned. It becomes null by itself when the widget is destroyed, so no dialog gets a
    // dangling parent.
    QPointer<QWidget> parent_;
    QFileDialog::Options options_;
};

} // namespace platform::qt
