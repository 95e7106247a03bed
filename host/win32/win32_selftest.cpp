// Console self-test for the Win32 host helpers. Exits nonzero on the first
// failed check. Covers the pure parts that need no window or user profile:
// UTF-16 to UTF-8 conversion of arguments and the theme-change message filter.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "win32_host.h"

#include <cstdio>
#include <string>

namespace {

int failures = 0;

void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "FAIL: %s\n", what);
        ++failures;
    }
}

void checkUtf8(const wchar_t* in, const std::string& expected, const char* what)
{
    const std::string got = quorvel::win32::utf8FromUtf16(in);
    if (got != expected) {
        std::fprintf(stderr, "FAIL: utf8FromUtf16 %s: got %zu bytes, expected %zu\n", what,
                     got.size(), expected.size());
        ++failures;
    }
}

bool themeChange(UINT message, const wchar_t* area)
{
    MSG msg{};
    msg.message = message;
    msg.lParam = reinterpret_cast<LPARAM>(area);
    return quorvel::win32::isThemeChangeMessage(&msg);
}

} // namespace

int wmain()
{
    using quorvel::win32::utf8FromUtf16;

    checkUtf8(L"Factuur 2024-017", "Factuur 2024-017", "ASCII");
    checkUtf8(L"\u20AC", "\xE2\x82\xAC", "euro sign");
    checkUtf8(L"\u20AC 12,50", "\xE2\x82\xAC 12,50", "amount");
    // "العربية"
    checkUtf8(L"\u0627\u0644\u0639\u0631\u0628\u064A\u0629",
              "\xD8\xA7\xD9\x84\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A\xD8\xA9", "Arabic");
    checkUtf8(L"\xD83D\xDE00", "\xF0\x9F\x98\x80", "surrogate pair");
    checkUtf8(L"\xD800", "", "unpaired high surrogate");
    checkUtf8(L"abc\xDC00", "", "unpaired low surrogate after text");
    checkUtf8(L"\xDE00\xD83D", "", "surrogates in the wrong order");
    checkUtf8(L"", "", "empty");
    checkUtf8(nullptr, "", "null");

    // Longer than one argument may be: the first 32,767 units are kept.
    const std::wstring longArgument(40000, L'a');
    checkUtf8(longArgument.c_str(), std::string(32767, 'a'), "over-long argument");
    // The limit falls inside a surrogate pair: the whole pair is dropped, not
    // the whole argument.
    const std::wstring straddling = std::wstring(32766, L'b') + L"\xD83D\xDE00" + L"c";
    checkUtf8(straddling.c_str(), std::string(32766, 'b'), "pair across the limit");

    check(themeChange(WM_SETTINGCHANGE, L"ImmersiveColorSet"), "ImmersiveColorSet is a change");
    check(!themeChange(WM_SETTINGCHANGE, L"intl"), "locale change is no theme change");
    check(!themeChange(WM_SETTINGCHANGE, nullptr), "WM_SETTINGCHANGE without area");
    check(themeChange(WM_THEMECHANGED, nullptr), "WM_THEMECHANGED");
    check(themeChange(WM_DWMCOLORIZATIONCOLORCHANGED, nullptr), "colorization change");
    check(!themeChange(WM_PAINT, L"ImmersiveColorSet"), "other messages");
    check(!quorvel::win32::isThemeChangeMessage(nullptr), "null message");

    if (failures != 0) {
        std::fprintf(stderr, "%d check(s) failed\n", failures);
        return 1;
    }
    std::puts("win32 self-test: ok");
    return 0;
}
