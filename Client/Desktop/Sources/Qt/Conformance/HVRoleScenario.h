#pragma once
// The fixture of the scenarios that run the same controller code on each back end: the driver of
// the parameter's back end is installed before each test and the back end removed after it.

#include "Client/Desktop/Sources/Models/UI/HVRoleDriver.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "RizuDuvadudova/YString.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

class HVRoleScenario : public testing::TestWithParam<std::function<std::unique_ptr<HVRoleDriver>()>> {
protected:
    void SetUp() override
    {
        driver = GetParam()();
        driver->install();
    }
    void TearDown() override
    {
        driver->settle();
        HVUIBackend::setShared(nullptr);
    }
    static YSmartPtr<YString> text(const std::string& utf8) { return YString::stringWithUTF8String(utf8.c_str()); }
    static std::string utf8(const YString* value) { return value && value->UTF8String() ? value->UTF8String() : ""; }

    std::unique_ptr<HVRoleDriver> driver;
};

inline std::string HVRoleScenarioName(const testing::TestParamInfo<HVRoleScenario::ParamType>& info)
{
    return info.param()->name();
}
