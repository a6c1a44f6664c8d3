#pragma once

#include <windows.h>
#include <objbase.h>

namespace torlu::platform {

// The calling thread in a single-threaded COM apartment, without OLE1's DDE, for the object's
// lifetime, as the shell's calls require. A thread that already belongs to a multithreaded
// apartment stays there: COM answers that with RPC_E_CHANGED_MODE, and only a successful join
// is left again.
class ComApartment {
  public:
    ComApartment()
        : joined_(SUCCEEDED(
              CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
    ~ComApartment() {
        if (joined_) {
            CoUninitialize();
        }
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

  private:
    bool joined_;
};

}  // namespace torlu::platform
