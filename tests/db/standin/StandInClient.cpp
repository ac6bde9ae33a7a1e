// A stand-in for the Firebird client library, for the tests of the run-time
// search. Built with LZ_CLIENT_3 it exports the entry point of Firebird 3 and
// later; without it only a call every older client has.

#ifdef _WIN32
#define LZ_EXPORT extern "C" __declspec(dllexport)
#else
#define LZ_EXPORT extern "C" __attribute__((visibility("default")))
#endif

#ifdef LZ_CLIENT_3
LZ_EXPORT void* fb_get_master_interface() {
    return nullptr;
}
#else
LZ_EXPORT long isc_attach_database() {
    return 0;
}
#endif
