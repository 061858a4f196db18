// UTF-8 text to and from the wide characters of the Windows API.
#pragma once
#include <string>

namespace platform {

// The wide form of UTF-8 text ("" for text that is not UTF-8).
std::wstring wide_text(const std::string& text);

// The UTF-8 form of wide text.
std::string utf8_text(const wchar_t* text);

// Sets errno from the Windows error code of the last failed call.
void set_errno_from_last_error();

}  // namespace platform
