// The four COM self-registration exports of the Windows build. The library declares no COM
// class and no type library: registering does nothing and succeeds, no class object exists,
// and unloading is always allowed (no object or lock is ever held).
#include <windows.h>

extern "C" HRESULT __stdcall DllRegisterServer() {
    return S_OK;
}

extern "C" HRESULT __stdcall DllUnregisterServer() {
    return S_OK;
}

extern "C" HRESULT __stdcall DllGetClassObject(REFCLSID, REFIID, LPVOID* object) {
    if (object) {
        *object = nullptr;
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

extern "C" HRESULT __stdcall DllCanUnloadNow() {
    return S_OK;
}
