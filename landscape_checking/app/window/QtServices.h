/*
 * Declares two adapters that let code written against the platform interfaces use Qt dialogs. The
 * window receives such services in its constructor, so the adapters have to exist before it does:
 * they can be made without a parent and given the window later through setParent.
 */
#pragma once

#include "platform/FileChoice.h"
#include "platform/Messages.h"

class QWidget;

namespace checking {

// Message boxes and file dialogs of the checker's window.
class TQtMessages : public platform::IMessages {
public:
    explicit TQtMessages(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }
    platform::Answer show(const std::string& text, const std::string& caption,
                          platform::Buttons buttons, platform::Severity severity) override;

private:
    // Not owned. It must be replaced or cleared with setParent if the widget is destroyed before
    // the last dialog; null gives a box without a parent.
    QWidget* parent_;
};

class TQtFileChoice : public platform::IFileChoice {
public:
    explicit TQtFileChoice(QWidget* parent = nullptr) : parent_(parent) {}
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
    QWidget* parent_;
};

} // namespace checking
