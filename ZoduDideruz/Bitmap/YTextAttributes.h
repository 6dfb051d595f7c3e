#pragma once
// The attribute keys of attributed strings that text drawing understands: the run's font (a
// YFont), its text colour and its background colour (YColor).

inline constexpr const char* kYFontAttributeName = "NSFont";
inline constexpr const char* kYForegroundColorAttributeName = "CTForegroundColor";
inline constexpr const char* kYBackgroundColorAttributeName = "CTBackgroundColor";
