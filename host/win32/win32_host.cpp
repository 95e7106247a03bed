// Win32 helpers for the Quorvel desktop host. See win32_host.h.

#include "win32_host.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <dwmapi.h>
#include <objbase.h>
#include <shellapi.h>

#include <fcntl.h>
#include <io.h>

#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <iostream>

namespace quorvel::win32 {

namespace {

// Longest argument we convert, in UTF-16 units: the limit of a whole command
// line passed to CreateProcess.
constexpr std::size_t kMaxArgumentUnits = 32767;

// DWMWA_USE_IMMERSIVE_DARK_MODE. Older SDK headers lack the name; builds of
// Windows 10 before 20H1 only understand the earlier, undocumented value 19.
constexpr DWORD kDwmUseImmersiveDarkMode = 20;
constexpr DWORD kDwmUseImmersiveDarkModeBefore20H1 = 19;

constexpr const wchar_t* kPersonalizeKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr const wchar_t* kUrlSchemeKey = L"Software\\Classes\\quorvel";

bool isUsableHandle(HANDLE h)
{
    return h != nullptr && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN;
}

// Points a C stream at the console. `stdHandle` is the matching
// STD_OUTPUT_HANDLE/STD_ERROR_HANDLE, used when CONOUT$ cannot be opened.
void reopenOnConsole(FILE* stream, DWORD stdHandle, int defaultFd)
{
    FILE* reopened = nullptr;
    if (freopen_s(&reopened, "CONOUT$", "w", stream) == 0 && reopened != nullptr) {
        return;
    }

    HANDLE h = GetStdHandle(stdHandle);
    if (!isUsableHandle(h)) {
        h = GetStdHandle(STD_OUTPUT_HANDLE);
    }
    if (!isUsableHandle(h)) {
        return;
    }
    const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(h), _O_TEXT);
    if (fd == -1) {
        return;
    }
    const int target = _fileno(stream) >= 0 ? _fileno(stream) : defaultFd;
    if (_dup2(fd, target) == 0) {
        clearerr(stream);
        setvbuf(stream, nullptr, _IONBF, 0);
    }
}

// Closes a registry key when it goes out of scope.
class RegKey {
public:
    RegKey() = default;
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;
    ~RegKey()
    {
        if (key_ != nullptr) {
            RegCloseKey(key_);
        }
    }
    HKEY* out() { return &key_; }
    HKEY get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

bool setString(HKEY key, const wchar_t* subKey, const wchar_t* name, const std::wstring& value)
{
    const auto bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
    return RegSetKeyValueW(key, subKey, name, REG_SZ, value.c_str(), bytes) == ERROR_SUCCESS;
}

constexpr const wchar_t* kUrlSchemeName = L"URL:Quorvel";

bool usableProgramPath(const std::wstring& exePath)
{
    return !exePath.empty() && exePath.find(L'"') == std::wstring::npos;
}

// A string value under HKCU, or nothing when it is missing or no string.
std::optional<std::wstring> readString(const std::wstring& subKey, const wchar_t* name)
{
    DWORD bytes = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, subKey.c_str(), name, RRF_RT_REG_SZ, nullptr, nullptr, &bytes)
        != ERROR_SUCCESS) {
        return std::nullopt;
    }
    std::wstring value(bytes / sizeof(wchar_t) + 1, L'\0');
    bytes = static_cast<DWORD>(value.size() * sizeof(wchar_t));
    if (RegGetValueW(HKEY_CURRENT_USER, subKey.c_str(), name, RRF_RT_REG_SZ, nullptr, value.data(), &bytes)
        != ERROR_SUCCESS) {
        return std::nullopt;
    }
    value.resize(wcsnlen(value.c_str(), value.size()));
    return value;
}

bool samePathText(const std::wstring& a, const std::wstring& b)
{
    return a.size() == b.size()
        && CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()),
                                TRUE)
        == CSTR_EQUAL;
}

} // namespace

void attachConsole()
{
    // Redirections made by whoever started us (quorvel.exe > log.txt) arrive as
    // inherited standard handles; those must not be replaced by the console.
    const bool outRedirected = isUsableHandle(GetStdHandle(STD_OUTPUT_HANDLE));
    const bool errRedirected = isUsableHandle(GetStdHandle(STD_ERROR_HANDLE));

    if (!AttachConsole(ATTACH_PARENT_PROCESS)) {
        if (!IsDebuggerPresent() || !AllocConsole()) {
            return;
        }
        // Our own console: log output is UTF-8. A parent's console keeps its
        // code page, since changing it would outlive this process.
        SetConsoleOutputCP(CP_UTF8);
    }

    if (!outRedirected) {
        reopenOnConsole(stdout, STD_OUTPUT_HANDLE, 1);
    }
    if (!errRedirected) {
        reopenOnConsole(stderr, STD_ERROR_HANDLE, 2);
    }

    // Let std::cout/std::cerr write through the reopened C streams, and forget
    // failures from writes attempted before there was anywhere to write to.
    std::ios::sync_with_stdio(true);
    std::cout.clear();
    std::cerr.clear();
    std::clog.clear();
    std::wcout.clear();
    std::wcerr.clear();
    std::wclog.clear();
}

bool initComApartmentThreaded()
{
    // S_FALSE (already initialised the same way on this thread) also counts
    // and must be balanced by CoUninitialize like S_OK.
    return SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
}

void uninitCom()
{
    CoUninitialize();
}

std::string utf8FromUtf16(const wchar_t* s)
{
    if (s == nullptr) {
        return {};
    }
    std::size_t units = wcsnlen(s, kMaxArgumentUnits);
    // Cutting at the limit must not split a surrogate pair: a lone high
    // surrogate at the end would make the whole text invalid.
    if (units == kMaxArgumentUnits && s[units] != L'\0'
        && s[units - 1] >= 0xD800 && s[units - 1] <= 0xDBFF) {
        --units;
    }
    if (units == 0) {
        return {};
    }

    const int inLength = static_cast<int>(units);
    const int outLength = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, s, inLength,
                                              nullptr, 0, nullptr, nullptr);
    if (outLength <= 0) {
        return {};
    }
    std::string out(static_cast<std::size_t>(outLength), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, s, inLength, out.data(), outLength,
                            nullptr, nullptr)
        != outLength) {
        return {};
    }
    return out;
}

std::vector<std::string> argumentsFromCommandLine(const wchar_t* commandLine)
{
    if (commandLine == nullptr) {
        return {};
    }
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(commandLine, &argc);
    if (argv == nullptr) {
        return {};
    }
    std::vector<std::string> args;
    if (argc > 1) {
        args.reserve(static_cast<std::size_t>(argc - 1));
        for (int i = 1; i < argc; ++i) {
            args.push_back(utf8FromUtf16(argv[i]));
        }
    }
    LocalFree(argv);
    return args;
}

std::vector<std::string> commandLineArguments()
{
    return argumentsFromCommandLine(GetCommandLineW());
}

std::wstring programPath()
{
    // Paths may be longer than MAX_PATH; grow until the whole path fits.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return {};
        }
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        if (path.size() >= 32768) {
            return {};
        }
        path.resize(path.size() * 2);
    }
}

std::optional<bool> appsUseLightTheme()
{
    DWORD value = 0;
    DWORD size = sizeof(value);
    const LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, kPersonalizeKey, L"AppsUseLightTheme",
                                        RRF_RT_REG_DWORD, nullptr, &value, &size);
    if (status != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return value != 0;
}

void applyTitleBarTheme(void* hwnd)
{
    if (hwnd == nullptr) {
        return;
    }
    const std::optional<bool> light = appsUseLightTheme();
    if (!light.has_value()) {
        return;
    }
    const auto window = static_cast<HWND>(hwnd);
    const BOOL dark = *light ? FALSE : TRUE;
    if (FAILED(DwmSetWindowAttribute(window, kDwmUseImmersiveDarkMode, &dark, sizeof(dark)))) {
        DwmSetWindowAttribute(window, kDwmUseImmersiveDarkModeBefore20H1, &dark, sizeof(dark));
    }
}

bool isThemeChangeMessage(const void* msg)
{
    if (msg == nullptr) {
        return false;
    }
    const auto* m = static_cast<const MSG*>(msg);
    switch (m->message) {
    case WM_DWMCOLORIZATIONCOLORCHANGED:
    case WM_THEMECHANGED:
        return true;
    case WM_SETTINGCHANGE: {
        // lParam names the changed section; it may be null.
        const auto* area = reinterpret_cast<const wchar_t*>(m->lParam);
        return area != nullptr && std::wcscmp(area, L"ImmersiveColorSet") == 0;
    }
    default:
        return false;
    }
}

void enableNonClientDpiScaling(void* hwnd)
{
    using EnableNonClientDpiScalingFn = BOOL(WINAPI*)(HWND);

    HMODULE user32 = LoadLibraryW(L"User32.dll");
    if (user32 == nullptr) {
        return;
    }
    // Through void(*)() so the cast from FARPROC is not a function-type mismatch.
    const auto enable = reinterpret_cast<EnableNonClientDpiScalingFn>(
        reinterpret_cast<void (*)()>(GetProcAddress(user32, "EnableNonClientDpiScaling")));
    if (enable != nullptr) {
        enable(static_cast<HWND>(hwnd));
    }
    FreeLibrary(user32);
}

std::wstring urlSchemeCommand(const std::wstring& exePath)
{
    return L"\"" + exePath + L"\" \"%1\"";
}

bool registerUrlScheme(const std::wstring& exePath)
{
    // A quote inside the path would break the quoted command line below.
    if (!usableProgramPath(exePath)) {
        return false;
    }

    RegKey scheme;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kUrlSchemeKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_SET_VALUE | KEY_CREATE_SUB_KEY, nullptr, scheme.out(), nullptr)
        != ERROR_SUCCESS) {
        return false;
    }

    const std::wstring quotedExe = L"\"" + exePath + L"\"";
    bool ok = setString(scheme.get(), nullptr, nullptr, kUrlSchemeName);
    ok = setString(scheme.get(), nullptr, L"URL Protocol", L"") && ok;
    ok = setString(scheme.get(), L"DefaultIcon", nullptr, quotedExe + L",0") && ok;
    ok = setString(scheme.get(), L"shell\\open\\command", nullptr, urlSchemeCommand(exePath)) && ok;
    return ok;
}

UrlScheme ensureUrlScheme(const std::wstring& exePath)
{
    if (!usableProgramPath(exePath)) {
        return UrlScheme::Failed;
    }
    const std::wstring key = kUrlSchemeKey;
    const std::wstring quotedExe = L"\"" + exePath + L"\"";
    const auto command = readString(key + L"\\shell\\open\\command", nullptr);
    const auto protocol = readString(key, L"URL Protocol");
    const auto icon = readString(key + L"\\DefaultIcon", nullptr);
    const auto name = readString(key, nullptr);
    // Paths on Windows compare without regard to case.
    if (command && samePathText(*command, urlSchemeCommand(exePath)) && protocol && icon
        && samePathText(*icon, quotedExe + L",0") && name && *name == kUrlSchemeName) {
        return UrlScheme::AlreadyRegistered;
    }
    return registerUrlScheme(exePath) ? UrlScheme::Registered : UrlScheme::Failed;
}

bool unregisterUrlScheme()
{
    const LSTATUS status = RegDeleteTreeW(HKEY_CURRENT_USER, kUrlSchemeKey);
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) {
        return false;
    }
    // RegDeleteTree empties the key; the key itself goes with RegDeleteKey.
    const LSTATUS removed = RegDeleteKeyW(HKEY_CURRENT_USER, kUrlSchemeKey);
    return removed == ERROR_SUCCESS || removed == ERROR_FILE_NOT_FOUND;
}

} // namespace quorvel::win32
