// Fuzzes the judgement of a request head at the sign-in's loopback listener: no crash, no
// overread, one of the answered statuses, and a code only for a head that names the state.

#include "Client/Desktop/Sources/Windows/MainWindow/HVCloudSignIn.h"

#include <cstdint>
#include <string>

namespace {

void check(bool condition)
{
    if (!condition) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string head(reinterpret_cast<const char*>(data), size);
    const std::string state = "Zq9State";
    std::string code;
    const char* text = nullptr;
    const int32_t status = HVCloudSignIn::judgeReturn(head, state, &code, &text);
    check(status == 200 || status == 400 || status == 404 || status == 405);
    check(text != nullptr);
    check((status == 200) == !code.empty());
    if (status == 200) check(head.find(state) != std::string::npos);
    return 0;
}
