// Win32 helpers for the Quorvel desktop host.
//
// The Qt host program (host/main.cpp) calls these on Windows only. The header
// deliberately pulls in no Windows headers: window handles and messages are
// passed as void* (HWND and const MSG* respectively), so <windows.h> and its
// macros (min, max, ERROR, ...) never leak into Qt translation units.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quorvel::win32 {

// Connects stdout/stderr to a console. Quorvel is a GUI-subsystem program, so
// it has none by default: when started from a terminal it attaches to the
// parent's console; otherwise, only when a debugger is present, it allocates a
// console of its own. Streams already redirected to a file or pipe by the
// caller are left alone. The C++ streams are kept in sync with the C streams.
void attachConsole();

// Initialises COM for the calling thread as a single-threaded apartment (what
// native file dialogs, the clipboard and drag and drop expect). Returns true if
// COM is usable on this thread; only then must uninitCom() be called once.
bool initComApartmentThreaded();
void uninitCom();

// The program's command-line arguments, without the program path, as UTF-8.
// An argument that is not valid UTF-16 becomes the empty string (its position
// is kept); if the command line cannot be split, the list is empty.
std::vector<std::string> commandLineArguments();

// The same for a given command line (Windows splitting rules; the first
// element, the program, is dropped).
std::vector<std::string> argumentsFromCommandLine(const wchar_t* commandLine);

// The full path of the running program ("" if Windows cannot tell).
std::wstring programPath();

// UTF-16 to UTF-8. Reads at most 32,767 UTF-16 units (the longest Windows
// command line). Returns "" for nullptr and for input that is not valid UTF-16
// (an unpaired surrogate, for instance); never substitutes replacement
// characters, so a result is either exact or empty.
std::string utf8FromUtf16(const wchar_t* s);

// The user's "app mode" choice in Windows settings: true for light, false for
// dark, nullopt when the setting cannot be read (older Windows, policy).
std::optional<bool> appsUseLightTheme();

// Makes the native title bar of a top-level window (HWND) follow the app mode:
// dark title bar when apps use the dark theme. Does nothing when the setting
// is unknown. Call once the window exists and again after a theme change.
void applyTitleBarTheme(void* hwnd);

// True if `msg` (a const MSG*) announces a colour or theme change after which
// applyTitleBarTheme() should be called again: WM_DWMCOLORIZATIONCOLORCHANGED,
// WM_THEMECHANGED, or WM_SETTINGCHANGE for "ImmersiveColorSet".
bool isThemeChangeMessage(const void* msg);

// Asks Windows to scale the non-client area (title bar, menus) of a window
// (HWND) with the monitor DPI. Only has an effect while handling WM_NCCREATE
// and only matters without per-monitor v2 awareness. Silently skipped where
// User32 has no EnableNonClientDpiScaling (before Windows 10 1607).
void enableNonClientDpiScaling(void* hwnd);

// Registers the quorvel: URL scheme for the current user (HKCU, no elevation)
// so that links such as quorvel://… open `exePath` with the URL as argument.
// `exePath` must be an absolute path to the executable. Returns true when all
// registry values were written.
bool registerUrlScheme(const std::wstring& exePath);

// The command Windows runs for a quorvel: link: "<exePath>" "%1".
std::wstring urlSchemeCommand(const std::wstring& exePath);

enum class UrlScheme {
    AlreadyRegistered, // registered for `exePath` already: nothing was written
    Registered,        // was missing or named another program: written now
    Failed,            // could not be written (or `exePath` is unusable)
};

// Registers the scheme for `exePath` when the registration is missing,
// incomplete or names another program path; writes nothing when it is right.
UrlScheme ensureUrlScheme(const std::wstring& exePath);

// Removes the current user's registration of the scheme. True when it is gone
// (also when there was none).
bool unregisterUrlScheme();

} // namespace quorvel::win32
