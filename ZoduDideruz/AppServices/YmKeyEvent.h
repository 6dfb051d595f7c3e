#pragma once
// A key press or release as the table helpers see it: the Mac virtual key code that the
// user-interface layer made from the platform's key (51 Delete, 117 Forward Delete, ...), and
// whether it is an auto-repeat of a key held down.

#include <cstdint>

struct YmKeyEvent {
    uint16_t keyCode = 0;
    bool isRepeat = false;
};
