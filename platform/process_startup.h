// GDI+ and OLE, started once and kept until the process ends. The runtime, the picture
// decoders, the image lists, the engine and the web views all draw or host until the very
// end, so nothing shuts them down; every start-up the program makes goes through here.
#pragma once

#include <windows.h>

// Starts GDI+ on the first call, with version (1 when 0); later calls start nothing and
// give the same answer. token, when given, receives the process's GDI+ token.
bool StartGdiplus(ULONG_PTR* token = nullptr, UINT32 version = 1);

// OLE on the calling thread (single-threaded apartment), once per thread: undoing it
// each time a web view goes would unload and reload the control's libraries on every tab.
bool StartOle();
