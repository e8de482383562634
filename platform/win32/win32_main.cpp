// The Windows GUI entry: hands the instance handle and the command-line text to the core.
#include <windows.h>

#include "app/entry.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    return SaverMain(static_cast<platform::Module>(reinterpret_cast<std::uintptr_t>(instance)),
                     commandLine != nullptr ? commandLine : "");
}
