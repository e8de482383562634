// The base of every unit-test fixture: each test starts from the core's and the fake backend's
// start-up state, whatever the tests before it left behind.
#pragma once

#include <gtest/gtest.h>

#include "app/core_reset.h"
#include "platform/fake/fake.h"

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        fake::Reset();
        ResetCore();
    }
};
