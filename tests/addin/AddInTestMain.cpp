// The host program of the add-in's suites is a Qt program, as the stand-in host is: its main
// thread is the host thread and runs the event loop that work from other threads comes by.
#include "addin/AddInDialogs.h"
#include "tests/support/WidgetApp.h"

#include <gtest/gtest.h>

namespace {

class QtHostEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        EnsureWidgetApp();
        // The tests answer the add-in's modal windows themselves, offscreen.
        qApp->setProperty(addin::kScriptedUserProperty, true);
    }
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new QtHostEnvironment);

}  // namespace
