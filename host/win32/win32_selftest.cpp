// Console self-test for the Win32 host helpers. Exits nonzero when a check failed. Covers:
// - UTF-16 to UTF-8 conversion of arguments, and the split of whole command lines, including
//   the command line this program is really started with (it starts a copy of itself);
// - the theme-change message filter;
// - the quorvel: URL scheme registration in the current user's registry (on a scratch key that
//   stands in for HKEY_CURRENT_USER, so a developer's own registration is never touched);
// - attaching to the console (through win32_console_probe.exe, a GUI-subsystem program like
//   quorvel.exe, which must sit next to this program).

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "win32_host.h"

#include <cstdio>
#include <cwchar>
#include <optional>
#include <string>
#include <vector>

namespace {

int failures = 0;

void check(bool ok, const char* what)
{
    if (!ok) {
        // Each failed check is reported on standard error and counted; wmain turns any nonzero
        // count into exit code 1 after all sections have run, so one failure does not stop the
        // later checks.
        std::fprintf(stderr, "FAIL: %s\n", what);
        ++failures;
    }
}

void checkUtf8(const wchar_t* in, const std::string& expected, const char* what)
{
    // Only the byte counts are printed on a mismatch, not the bytes themselves.
    const std::string got = quorvel::win32::utf8FromUtf16(in);
    if (got != expected) {
        std::fprintf(stderr, "FAIL: utf8FromUtf16 %s: got %zu bytes, expected %zu\n", what,
                     got.size(), expected.size());
        ++failures;
    }
}

void checkArguments(const wchar_t* commandLine, const std::vector<std::string>& expected, const char* what)
{
    // On a mismatch every converted argument is printed with its index, so a dropped or emptied
    // argument can be spotted.
    const auto got = quorvel::win32::argumentsFromCommandLine(commandLine);
    if (got != expected) {
        std::fprintf(stderr, "FAIL: arguments of %s: got %zu, expected %zu\n", what, got.size(), expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            std::fprintf(stderr, "  [%zu] %s\n", i, got[i].c_str());
        }
        ++failures;
    }
}

bool themeChange(UINT message, const wchar_t* area)
{
    // All other MSG fields stay zero; isThemeChangeMessage only looks at message and, for
    // WM_SETTINGCHANGE, at lParam as a wide string or null.
    MSG msg{};
    msg.message = message;
    msg.lParam = reinterpret_cast<LPARAM>(area);
    return quorvel::win32::isThemeChangeMessage(&msg);
}

// ---- the real command line ----

// What the copy started with non-ASCII arguments must see, in order, after the mode switch.
const wchar_t* const kChildCommandTail =
    L" --expect-arguments \"\u20AC 12,50\" \u0627\u0644\u0639\u0631\u0628\u064A\u0629 "
    L"\"Caf\u00E9 \u00DCn\u00EFc\u00F8d\u00E9\" \xD83D\xDE00 \"\" x\xD800y last";
// Matches kChildCommandTail element by element: the quoted pair "" gives the empty sixth entry,
// and x\xD800y holds an unpaired high surrogate, so utf8FromUtf16 returns "" and the seventh entry
// is empty while "last" still comes eighth.
const std::vector<std::string> kChildArguments = {
    "--expect-arguments",
    "\xE2\x82\xAC 12,50",
    "\xD8\xA7\xD9\x84\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A\xD8\xA9",
    "Caf\xC3\xA9 \xC3\x9Cn\xC3\xAF" "c\xC3\xB8" "d\xC3\xA9",
    "\xF0\x9F\x98\x80",
    "",
    "",  // the unpaired surrogate: empty, in its place
    "last",
};

// Runs `commandLine` and waits; its exit code, or nothing when it could not start.
std::optional<DWORD> run(std::wstring commandLine, DWORD flags, STARTUPINFOW* startup, bool inherit = false)
{
    // Used when the caller passes no STARTUPINFOW, so CreateProcessW always gets a valid structure
    // with cb set.
    STARTUPINFOW plain{};
    plain.cb = sizeof(plain);
    PROCESS_INFORMATION process{};
    // commandLine is taken by value because CreateProcessW may write into its command-line buffer;
    // inherit must be true only when STARTUPINFOW carries handles the child should receive.
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, inherit ? TRUE : FALSE, flags, nullptr,
                        nullptr, startup != nullptr ? startup : &plain, &process)) {
        return std::nullopt;
    }
    // The thread handle is never used, so it is closed at once; only the process handle is kept
    // for waiting and the exit code.
    CloseHandle(process.hThread);
    // Waits at most 60000 ms; code starts at 1 so that a failing GetExitCodeProcess reads as a
    // failed child rather than success.
    WaitForSingleObject(process.hProcess, 60000);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    return code;
}

std::wstring besideThisProgram(const wchar_t* name)
{
    std::wstring path = quorvel::win32::programPath();
    const auto slash = path.find_last_of(L"\\/");
    // Keeps everything up to and including the last slash; for C:\t\selftest.exe and name
    // win32_console_probe.exe the result is C:\t\win32_console_probe.exe, and with no slash (or an
    // empty program path) just the name.
    path.resize(slash == std::wstring::npos ? 0 : slash + 1);
    return path + name;
}

std::wstring quoted(const std::wstring& path) { return L"\"" + path + L"\""; }

void checkRealCommandLine()
{
    // The copy takes the --expect-arguments branch of wmain and exits 0 only when
    // commandLineArguments() equals kChildArguments; value_or(1) makes a copy that never started
    // fail the second check as well.
    const auto code = run(quoted(quorvel::win32::programPath()) + kChildCommandTail, 0, nullptr);
    check(code.has_value(), "a copy of the self-test starts");
    check(code.value_or(1) == 0, "non-ASCII arguments of the real command line arrive as UTF-8");
}

// ---- the URL scheme ----

// HKEY_CURRENT_USER points at a scratch key while this object lives.
class ScratchCurrentUser {
public:
    ScratchCurrentUser()
    {
        // Removes anything left by an earlier interrupted run, so every run starts from an empty
        // scratch key.
        RegDeleteTreeW(HKEY_CURRENT_USER, kScratch);
        // ok_ is true only when the key was created and RegOverridePredefKey redirected this
        // process's HKEY_CURRENT_USER to it, so the helpers' HKCU reads and writes land under
        // kScratch.
        ok_ = RegCreateKeyExW(HKEY_CURRENT_USER, kScratch, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                              &key_, nullptr)
                == ERROR_SUCCESS
            && RegOverridePredefKey(HKEY_CURRENT_USER, key_) == ERROR_SUCCESS;
    }
    ~ScratchCurrentUser()
    {
        // The override must be lifted first: only then does HKEY_CURRENT_USER name the real hive
        // again, so the deletes below find kScratch; RegDeleteTreeW empties the key and
        // RegDeleteKeyW removes the key itself.
        RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        if (key_ != nullptr) {
            RegCloseKey(key_);
        }
        RegDeleteTreeW(HKEY_CURRENT_USER, kScratch);
        RegDeleteKeyW(HKEY_CURRENT_USER, kScratch);
    }
    bool ok() const { return ok_; }
    HKEY key() const { return key_; }

private:
    static constexpr const wchar_t* kScratch = L"Software\\Quorvel\\SelfTestCurrentUser";
    HKEY key_ = nullptr;
    bool ok_ = false;
};

std::optional<std::wstring> value(HKEY root, const wchar_t* subKey, const wchar_t* name)
{
    // Reads through the scratch key handle directly, so the result does not depend on the override
    // still being active.
    wchar_t buffer[1024];
    DWORD bytes = sizeof(buffer);
    if (RegGetValueW(root, subKey, name, RRF_RT_REG_SZ, nullptr, buffer, &bytes) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return std::wstring(buffer);
}

bool keyExists(HKEY root, const wchar_t* subKey)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(key);
    return true;
}

std::optional<ULONGLONG> lastWritten(HKEY root, const wchar_t* subKey)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    FILETIME time{};
    const bool ok = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, &time)
        == ERROR_SUCCESS;
    RegCloseKey(key);
    if (!ok) {
        return std::nullopt;
    }
    // Joins the two 32-bit FILETIME halves into one 64-bit count, so two times compare with ==.
    return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

void checkUrlScheme()
{
    using quorvel::win32::UrlScheme;
    using quorvel::win32::ensureUrlScheme;

    // The steps below depend on one another: each one starts from the registry state the previous
    // one left.
    ScratchCurrentUser user;
    check(user.ok(), "a scratch key stands in for HKEY_CURRENT_USER");
    if (!user.ok()) {
        return;
    }
    const HKEY root = user.key();
    const wchar_t* scheme = L"Software\\Classes\\quorvel";
    const wchar_t* command = L"Software\\Classes\\quorvel\\shell\\open\\command";
    const std::wstring program = L"C:\\Program Files\\Quorvel \u20AC\\quorvel.exe";

    check(!keyExists(root, scheme), "no registration at first");
    check(ensureUrlScheme(program) == UrlScheme::Registered, "a missing registration is written");
    check(value(root, scheme, nullptr) == std::wstring(L"URL:Quorvel"), "scheme name");
    // An empty REG_SZ reads back as an empty string, while a missing value gives nullopt and fails
    // the comparison.
    check(value(root, scheme, L"URL Protocol") == std::wstring(), "URL Protocol marker (empty)");
    check(value(root, L"Software\\Classes\\quorvel\\DefaultIcon", nullptr) == L"\"" + program + L"\",0",
          "icon of the program");
    check(value(root, command, nullptr) == L"\"" + program + L"\" \"%1\"", "open command with the link");

    const auto written = lastWritten(root, command);
    // The pause lets a rewrite of the command key show a later last-write time; an unchanged time
    // shows that ensureUrlScheme wrote nothing.
    Sleep(50);
    check(ensureUrlScheme(program) == UrlScheme::AlreadyRegistered, "a right registration is left alone");
    check(lastWritten(root, command) == written, "nothing is written when it is right");
    std::wstring otherCase = program;
    // Only the drive letter changes case (C to c), which samePathText must still accept as the
    // same path.
    otherCase[0] = L'c';
    check(ensureUrlScheme(otherCase) == UrlScheme::AlreadyRegistered, "paths compare without regard to case");

    const std::wstring moved = L"D:\\Quorvel\\quorvel.exe";
    check(ensureUrlScheme(moved) == UrlScheme::Registered, "a registration for another path is replaced");
    check(value(root, command, nullptr) == L"\"" + moved + L"\" \"%1\"", "open command names the new path");

    // With the URL Protocol value gone, ensureUrlScheme reads nullopt for it and rewrites the
    // whole registration.
    RegDeleteKeyValueW(root, scheme, L"URL Protocol");
    check(ensureUrlScheme(moved) == UrlScheme::Registered, "an incomplete registration is repaired");
    check(value(root, scheme, L"URL Protocol") == std::wstring(), "URL Protocol marker is back");

    // usableProgramPath rejects the embedded quote before any key is opened, so the command still
    // names the moved path afterwards.
    check(ensureUrlScheme(L"C:\\a\"b.exe") == UrlScheme::Failed, "a path with a quote is refused");
    check(value(root, command, nullptr) == L"\"" + moved + L"\" \"%1\"", "a refused path writes nothing");

    check(quorvel::win32::unregisterUrlScheme(), "unregistering succeeds");
    check(!keyExists(root, scheme), "unregistering removes the scheme");
    // RegDeleteTreeW and RegDeleteKeyW now report ERROR_FILE_NOT_FOUND, which unregisterUrlScheme
    // counts as success.
    check(quorvel::win32::unregisterUrlScheme(), "unregistering without a registration succeeds");
}

// ---- the console ----

// Everything the console `output` shows, as text.
std::wstring screenText(HANDLE output)
{
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(output, &info)) {
        return {};
    }
    // The whole buffer, not just the visible window: for a 120 by 9001 buffer that is 1,080,120
    // cells read from the top-left corner, trimmed to what was actually read.
    const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    std::wstring text(cells, L' ');
    DWORD read = 0;
    ReadConsoleOutputCharacterW(output, text.data(), cells, COORD{0, 0}, &read);
    text.resize(read);
    return text;
}

void checkConsole()
{
    const std::wstring probe = quoted(besideThisProgram(L"win32_console_probe.exe"));

    // 1. Output redirected by whoever started the program stays where it was sent.
    SECURITY_ATTRIBUTES inheritable{sizeof(inheritable), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    check(CreatePipe(&readEnd, &writeEnd, &inheritable, 0) != 0, "a pipe for the probe");
    // Only the write end is handed to the probe; once this process closes its own copy, ReadFile
    // ends when the probe has exited and no writer is left.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW redirected{};
    redirected.cb = sizeof(redirected);
    redirected.dwFlags = STARTF_USESTDHANDLES;
    redirected.hStdOutput = writeEnd;
    redirected.hStdError = writeEnd;
    // run returns only after the probe has exited, so the loop below drains what it left in the
    // pipe.
    const auto redirectedCode = run(probe, 0, &redirected, true);
    CloseHandle(writeEnd);
    std::string piped;
    char chunk[256];
    DWORD got = 0;
    while (ReadFile(readEnd, chunk, sizeof(chunk), &got, nullptr) && got > 0) {
        piped.append(chunk, got);
    }
    CloseHandle(readEnd);
    check(redirectedCode.has_value(), "the console probe starts");
    // The euro sign arriving as its UTF-8 bytes shows that attachConsole left the inherited
    // standard output alone rather than reopening it on a console.
    check(piped.find("console-probe: out \xE2\x82\xAC") != std::string::npos, "redirected standard output is kept");
    check(piped.find("console-probe: err") != std::string::npos, "redirected standard error is kept");

    // 2. Started from a console without redirection: the probe writes to that console.
    HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, 0, nullptr);
    // When the self-test itself runs without a console, it allocates one so that this case can
    // still be checked.
    if (console == INVALID_HANDLE_VALUE && AllocConsole()) {
        console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    }
    check(console != INVALID_HANDLE_VALUE, "the self-test has a console");
    if (console != INVALID_HANDLE_VALUE) {
        // Started as a shell starts a program: Windows gives a GUI program no standard handles,
        // so it attaches to the console and reopens its streams there; Wine hands it the
        // console's handles, which it keeps.
        const auto attachedCode = run(probe, 0, nullptr);
        // Exit code 0 means the probe could open CONOUT$, that is, it ended up on the self-test's
        // console.
        check(attachedCode == DWORD{0}, "the probe attaches to the console of its parent");
        check(screenText(console).find(L"console-probe: out") != std::wstring::npos,
              "standard output reaches the parent's console");
        check(screenText(console).find(L"console-probe: err") != std::wstring::npos,
              "standard error reaches the parent's console");
        CloseHandle(console);
    }

    // 3. Started without any console (as from Explorer) and no debugger: no console opens. A copy
    //    of the self-test without a console starts the probe and passes on its exit code.
    const auto detachedCode =
        run(quoted(quorvel::win32::programPath()) + L" --start-probe-without-console", DETACHED_PROCESS, nullptr);
    check(detachedCode == DWORD{3}, "without a parent console no console opens");
}

int startProbeWithoutConsole()
{
    STARTUPINFOW bare{};
    bare.cb = sizeof(bare);
    // STARTF_USESTDHANDLES with all handles null gives the probe no usable standard handles, so
    // attachConsole treats nothing as redirected; with no parent console and no debugger it
    // returns without opening one.
    bare.dwFlags = STARTF_USESTDHANDLES;
    const auto code = run(quoted(besideThisProgram(L"win32_console_probe.exe")), 0, &bare);
    // 100 marks a probe that could not start, distinct from the probe's own 0 and 3.
    return static_cast<int>(code.value_or(100));
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    using quorvel::win32::utf8FromUtf16;

    // The two child modes are checked before any test runs, so a copy started by the checks below
    // only does its one job and exits.
    if (argc >= 2 && std::wcscmp(argv[1], L"--expect-arguments") == 0) {
        return quorvel::win32::commandLineArguments() == kChildArguments ? 0 : 1;
    }
    if (argc >= 2 && std::wcscmp(argv[1], L"--start-probe-without-console") == 0) {
        return startProbeWithoutConsole();
    }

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
    // 40000 units are cut at the 32767-unit limit; no surrogate is involved, so all 32767 units
    // convert.
    checkUtf8(longArgument.c_str(), std::string(32767, 'a'), "over-long argument");
    // The limit falls inside a surrogate pair: the whole pair is dropped, not
    // the whole argument.
    const std::wstring straddling = std::wstring(32766, L'b') + L"\xD83D\xDE00" + L"c";
    // The high surrogate lands at index 32766, the last unit kept, and the next unit is its low
    // surrogate, so units drops from 32767 to 32766 and only the b characters remain.
    checkUtf8(straddling.c_str(), std::string(32766, 'b'), "pair across the limit");

    checkArguments(L"quorvel.exe", {}, "the program alone");
    checkArguments(L"\"C:\\Program Files\\Quorvel\\quorvel.exe\" quorvel://invite?token=ab",
                   {"quorvel://invite?token=ab"}, "a link");
    checkArguments(L"q.exe \"\u20AC 12,50\" \u0627\u0644\u0639\u0631\u0628\u064A\u0629",
                   {"\xE2\x82\xAC 12,50", "\xD8\xA7\xD9\x84\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A\xD8\xA9"},
                   "quoted and Arabic arguments");
    // a\xD800 is not valid UTF-16 and becomes "", but "next" keeps its second position.
    checkArguments(L"q.exe a\xD800 next", {"", "next"}, "an argument that is no UTF-16 keeps its place");
    // Windows splitting turns \" into a literal quote inside c"d and "" into an empty argument.
    checkArguments(L"q.exe \"a b\" c\\\"d \"\"", {"a b", "c\"d", ""}, "quotes, escaped quotes, empty");
    checkArguments(nullptr, {}, "no command line");

    check(themeChange(WM_SETTINGCHANGE, L"ImmersiveColorSet"), "ImmersiveColorSet is a change");
    check(!themeChange(WM_SETTINGCHANGE, L"intl"), "locale change is no theme change");
    check(!themeChange(WM_SETTINGCHANGE, nullptr), "WM_SETTINGCHANGE without area");
    check(themeChange(WM_THEMECHANGED, nullptr), "WM_THEMECHANGED");
    check(themeChange(WM_DWMCOLORIZATIONCOLORCHANGED, nullptr), "colorization change");
    check(!themeChange(WM_PAINT, L"ImmersiveColorSet"), "other messages");
    check(!quorvel::win32::isThemeChangeMessage(nullptr), "null message");

    checkRealCommandLine();
    checkUrlScheme();
    checkConsole();

    if (failures != 0) {
        std::fprintf(stderr, "%d check(s) failed\n", failures);
        // Any failed check anywhere above makes the whole self-test exit 1.
        return 1;
    }
    std::puts("win32 self-test: ok");
    return 0;
}
