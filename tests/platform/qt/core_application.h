#pragma once
// One QCoreApplication for a test program of the Qt layer that shows no widgets (timers,
// waits, serial ports). Including this header is enough.
#include <QCoreApplication>
#include <memory>

#include <gtest/gtest.h>

namespace cordalis::test {

class CoreApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (!QCoreApplication::instance())
            app_ = std::make_unique<QCoreApplication>(argc_, argv_);
    }
    void TearDown() override { app_.reset(); }

private:
    int argc_ = 1;
    char name_[16] = "cordalis-test";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QCoreApplication> app_;
};

inline ::testing::Environment* const kCoreApplication =
    ::testing::AddGlobalTestEnvironment(new CoreApplicationEnvironment);

} // namespace cordalis::test
