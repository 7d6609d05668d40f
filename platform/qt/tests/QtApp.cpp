/*
 * Registers a test environment that creates the QApplication before the first test and destroys it
 * after the last. Registration happens during static initialisation, and GoogleTest owns the
 * environment.
 */
#include "platform/qt/tests/QtApp.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class QtAppEnvironment : public ::testing::Environment {
public:
    void SetUp() override { app_ = std::make_unique<QApplication>(argc_, argv_); }
    void TearDown() override { app_.reset(); }

private:
    // QApplication keeps references to argc and argv, so they are members declared before app_ and
    // outlive it.
    int argc_ = 1;
    char name_[18] = "platform_qt_tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};

[[maybe_unused]] auto* const environment =
    ::testing::AddGlobalTestEnvironment(new QtAppEnvironment);

} // namespace
