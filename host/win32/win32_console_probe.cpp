// A GUI-subsystem program for the self-test of attachConsole(): like quorvel.exe it starts without
// a console, calls attachConsole() and writes one line to standard output and one to standard
// error. Its exit code tells whether it ended up connected to a console: 0 connected, 3 not.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "win32_host.h"

#include <cstdio>
#include <iostream>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    quorvel::win32::attachConsole();

    std::cout << "console-probe: out \xE2\x82\xAC" << std::endl;
    std::fputs("console-probe: err\n", stderr);
    std::fflush(stderr);

    // Opening CONOUT$ works exactly when the process is connected to a console.
    HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE) {
        return 3;
    }
    CloseHandle(console);
    return 0;
}
