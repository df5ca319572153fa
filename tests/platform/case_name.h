// Names parameterised cases after their `name` field, so a failure reads as what was tried.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace testing_platform {

struct CaseName {
    template <typename Case> std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return info.param.name;
    }
};

} // namespace testing_platform
