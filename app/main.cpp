// The device program's entry point: runs the capture application.
#include "app/Application.h"

namespace
{
// The frame buffer, the virtual screen and the input reader exist before
// main runs and are destroyed after it returns.
struct TStaticDevices
    {
    TStaticDevices() { TakeDevices(); }
    } gStaticDevices;
}

int main()
    {
    return RunApplication();
    }
