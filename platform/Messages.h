#pragma once

#include <string>

namespace platform {

// The buttons a message offers and the answer it returns, as the programs' message boxes use them.
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Answer { Ok, Cancel, Yes, No };
enum class Severity { Information, Warning, Error, Confirmation };

// How core code reaches the user with a message; the apps answer with a box, tests with a recorder.
class IMessages {
public:
    virtual ~IMessages() = default;
    // text and caption are UTF-8.
    virtual Answer show(const std::string& text, const std::string& caption, Buttons buttons,
                        Severity severity) = 0;

    void info(const std::string& text, const std::string& caption = "Information") {
        show(text, caption, Buttons::Ok, Severity::Information);
    }
    void error(const std::string& text, const std::string& caption = "Error") {
        show(text, caption, Buttons::Ok, Severity::Error);
    }
    bool confirm(const std::string& text, const std::string& caption = "Confirm") {
        return show(text, caption, Buttons::YesNo, Severity::Confirmation) == Answer::Yes;
    }
};

} // namespace platform
