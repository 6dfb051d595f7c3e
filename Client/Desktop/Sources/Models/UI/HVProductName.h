#pragma once
// The program's name as users read it in window titles, menus, alerts and settings: one name,
// without a version (the About window and the logs show the version the build was made as).

inline constexpr const char* kHVProductName = "Halvane";
