#pragma once

// The server's class object and its two exported answers. The server object holds the current display model; its
// model interface is a part of it that shares its reference count, so the part lives exactly as long as the server.

#include "interfaces/postgfx.h"

namespace tessara::postgfx {

/// A class factory for CLSID_PostGfxServer; E_FAIL for any other class.
HRESULT getClassObject(const CLSID& clsid, const IID& iid, void** object);
/// S_FALSE once a server object has been made, or while the server is locked.
HRESULT canUnloadNow();

} // namespace tessara::postgfx
