#include "platform/EndRequest.h"

#include <windows.h>

#include <sddl.h>

namespace lz {

namespace {

constexpr wchar_t EndRequestName[] = L"Local\\Lumbrazetal-terminar";

// Made once and never closed. SYSTEM, Administrators (an installer elevated
// from another account) and the object's owner, the kiosk's user, may signal it.
HANDLE endRequest() {
    static const HANDLE event = [] {
        SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, FALSE};
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        if (ConvertStringSecurityDescriptorToSecurityDescriptorW(
                L"D:(A;;GA;;;SY)(A;;GA;;;BA)(A;;GA;;;OW)", SDDL_REVISION_1, &descriptor, nullptr))
            attributes.lpSecurityDescriptor = descriptor;
        // Auto-reset: each request ends one kiosk, and a kiosk started while
        // the installer runs takes a request still waiting and ends too.
        HANDLE made = CreateEventW(&attributes, FALSE, FALSE, EndRequestName);
        if (descriptor)
            LocalFree(descriptor);
        return made;
    }();
    return event;
}

} // namespace

struct EndRequestWaiter::State {
    HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
};

EndRequestWaiter::EndRequestWaiter() : m(std::make_unique<State>()) {}

EndRequestWaiter::~EndRequestWaiter() {
    if (m->stop)
        CloseHandle(m->stop);
}

bool EndRequestWaiter::wait() {
    const HANDLE request = endRequest();
    if (!m->stop || !request)
        return false;
    const HANDLE handles[] = {m->stop, request};
    return WaitForMultipleObjects(2, handles, FALSE, INFINITE) == WAIT_OBJECT_0 + 1;
}

bool EndRequestWaiter::waitFor(std::chrono::milliseconds timeout) {
    const HANDLE request = endRequest();
    return request &&
           WaitForSingleObject(request, static_cast<DWORD>(timeout.count())) == WAIT_OBJECT_0;
}

void EndRequestWaiter::stop() {
    if (m->stop)
        SetEvent(m->stop);
}

} // namespace lz
