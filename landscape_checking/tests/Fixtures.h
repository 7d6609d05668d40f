#pragma once

// Small builders and stand-ins shared by the checker's tests.

#include "landscape_checking/core/Clock.h"
#include "platform/FileChoice.h"
#include "platform/Messages.h"

#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fixtures {

// A temporary folder with helpers to lay files out in it.
class Tree {
public:
    Tree() : root_(dir_.path().toStdString()) {}
    // Removed by the bytes of its names: a Qt path cannot name one that is not UTF-8.
    ~Tree() {
        // The error code overload keeps a failed removal from throwing out of the destructor. This
        // runs before dir_ is destroyed, so dir_ normally finds its folder already gone.
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;
    const std::string& root() const { return root_; }
    std::string path(const std::string& relative) const { return root_ + "/" + relative; }
    // Writes bytes to relative, making the folders on the way.
    std::string file(const std::string& relative, const std::string& bytes = "x") const {
        const std::string p = path(relative);
        std::filesystem::create_directories(std::filesystem::path(p).parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    std::string folder(const std::string& relative) const {
        const std::string p = path(relative);
        std::filesystem::create_directories(p);
        return p;
    }
    std::string read(const std::string& relative) const {
        std::ifstream in(path(relative), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    // Must stay declared before root_, whose initial value is read from it.
    QTemporaryDir dir_;
    std::string root_;
};

// Points the registry stand-in at a private folder for one test.
class RegistryHome {
public:
    // The old value is copied because setenv can invalidate the pointer getenv gave. hadOld_ tells
    // a variable that was set but empty from one that was not set.
    RegistryHome() {
        const char* old = std::getenv("XDG_CONFIG_HOME");
        if (old)
            old_ = old;
        hadOld_ = old != nullptr;
        setenv("XDG_CONFIG_HOME", tree_.root().c_str(), 1);
    }
    // The variable is restored before tree_ is destroyed, so it does not point at a removed
    // folder.
    ~RegistryHome() {
        if (hadOld_)
            setenv("XDG_CONFIG_HOME", old_.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }
    void write(const std::string& text) const { tree_.file("tarvik/registry.ini", text); }

private:
    Tree tree_;
    std::string old_;
    bool hadOld_ = false;
};

class FakeClock : public checking::IClock {
public:
    QDateTime time{QDate(2024, 5, 17), QTime(9, 30, 0)};
    QDateTime now() const override { return time; }
    // Derived from time, so moving time moves both readings together. Nothing advances by itself.
    std::int64_t ticks() const override { return time.toMSecsSinceEpoch(); }
};

struct RecordedMessage {
    std::string text, caption;
};

class RecordingMessages : public platform::IMessages {
public:
    std::vector<RecordedMessage> shown;
    platform::Answer answer = platform::Answer::Yes;
    platform::Answer show(const std::string& text, const std::string& caption, platform::Buttons,
                          platform::Severity) override {
        shown.push_back({text, caption});
        return answer;
    }
};

class StubFileChoice : public platform::IFileChoice {
public:
    // Used up from the front; once it is empty, openFiles returns an empty list, the same result
    // as a scripted empty pick.
    std::vector<std::vector<std::string>> picks; // one answer per openFiles call
    std::vector<std::string> folders;            // the folders openFiles was given
    std::optional<std::string> savePath;
    std::optional<std::string> openFile(const std::string&, const std::string&,
                                        const std::string&) override {
        return std::nullopt;
    }
    std::vector<std::string> openFiles(const std::string&, const std::string& folder,
                                       const std::string&) override {
        // Recorded before the check for picks, so calls without a scripted answer are counted too.
        folders.push_back(folder);
        if (picks.empty())
            return {};
        auto next = picks.front();
        picks.erase(picks.begin());
        return next;
    }
    std::optional<std::string> saveFile(const std::string&, const std::string&,
                                        const std::string&) override {
        return savePath;
    }
    std::optional<std::string> chooseFolder(const std::string&, const std::string&) override {
        return std::nullopt;
    }
};

} // namespace fixtures
