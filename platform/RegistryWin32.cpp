/*
 * Reads the Windows registry through two long-lived registry objects that differ only in the view
 * flag they add when opening a key. An opened key is handed to the caller as an object that owns
 * the handle. Both value readers go through one query that fetches the raw bytes and the stored
 * type, and then interpret them.
 */
#include "platform/Registry.h"

#include "platform/Win32Text.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

namespace lz {

namespace {

// Owns the handle it is given and closes it once; copying is barred because two owners would close
// the same handle.
class Win32Key final : public RegistryKey {
public:
    explicit Win32Key(HKEY key) : m_key(key) {}
    ~Win32Key() override { RegCloseKey(m_key); }
    Win32Key(const Win32Key&) = delete;
    Win32Key& operator=(const Win32Key&) = delete;

    std::optional<std::u16string> readText(std::u16string_view name) const override {
        DWORD type = 0;
        std::vector<BYTE> data;
        if (!query(name, type, data)) {
            return std::nullopt;
        }
        switch (type) {
        case REG_DWORD: {
            DWORD v = 0;
            // The copy is bounded by both sizes, so a short value fills the low bytes and leaves
            // zeros above: bytes 34 12 give 0x1234, read as "4660".
            std::memcpy(&v, data.data(), std::min<std::size_t>(data.size(), sizeof v));
            return fromWide(std::to_wstring(v));
        }
        case REG_QWORD: {
            unsigned long long v = 0;
            std::memcpy(&v, data.data(), std::min<std::size_t>(data.size(), sizeof v));
            return fromWide(std::to_wstring(v));
        }
        // An expandable string keeps its %NAME% parts unexpanded, and a multi-string gives just
        // its first entry. An odd last byte is dropped: 7 bytes make 3 characters.
        default: {
            // Strings (and anything else) as stored, up to the first terminator.
            std::u16string text(data.size() / 2, u'\0');
            std::memcpy(text.data(), data.data(), text.size() * 2);
            if (const auto nul = text.find(u'\0'); nul != std::u16string::npos) {
                text.resize(nul);
            }
            return text;
        }
        }
    }

    std::optional<std::int32_t> readInteger(std::u16string_view name) const override {
        DWORD type = 0;
        std::vector<BYTE> data;
        // Stricter than readText: a number stored as text is refused, not parsed. The bits are
        // taken as signed, so 0xFFFFFFFF reads as -1.
        if (!query(name, type, data) || type != REG_DWORD || data.size() != sizeof(DWORD)) {
            return std::nullopt;
        }
        std::int32_t v = 0;
        std::memcpy(&v, data.data(), sizeof v);
        return v;
    }

    std::vector<std::u16string> subkeyNames() const override {
        std::vector<std::u16string> names;
        for (DWORD index = 0;; ++index) {
            wchar_t name[256]; // the registry's limit for a key name is 255
            // Set again on each round, because the call takes the room including the terminator
            // and overwrites it with the name's length without it.
            DWORD length = 256;
            const LONG rc =
                RegEnumKeyExW(m_key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
            // Any failure ends the list, not just running out of subkeys; the names gathered so
            // far are returned.
            if (rc != ERROR_SUCCESS) {
                break;
            }
            names.push_back(fromWide(std::wstring_view(name, length)));
        }
        return names;
    }

private:
    // Asks for the size in bytes first, then for the data. Another process may change the value in
    // between, so the pair is repeated up to four times before giving up.
    bool query(std::u16string_view name, DWORD& type, std::vector<BYTE>& data) const {
        const std::wstring wname = wide(name);
        for (int attempt = 0; attempt < 4; ++attempt) {
            DWORD size = 0;
            if (RegQueryValueExW(m_key, wname.c_str(), nullptr, &type, nullptr, &size) !=
                ERROR_SUCCESS) {
                return false;
            }
            data.assign(size, 0);
            const LONG rc =
                RegQueryValueExW(m_key, wname.c_str(), nullptr, &type, data.data(), &size);
            if (rc == ERROR_SUCCESS) {
                // The value may have shrunk since it was measured; the second call also refreshed
                // type, so type and bytes belong together.
                data.resize(size);
                return true;
            }
            if (rc != ERROR_MORE_DATA) { // grown between the two calls: ask again
                return false;
            }
        }
        return false;
    }

    HKEY m_key;
};

class Win32Registry final : public Registry {
public:
    explicit Win32Registry(REGSAM view) : m_view(view) {}

    std::unique_ptr<RegistryKey> open(RegistryRoot root, std::u16string_view path) const override {
        HKEY key = nullptr;
        const HKEY base =
            root == RegistryRoot::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
        // A key that is absent and one the user may not read both end as null.
        if (RegOpenKeyExW(base, wide(path).c_str(), 0, KEY_READ | m_view, &key) != ERROR_SUCCESS) {
            return nullptr;
        }
        return std::make_unique<Win32Key>(key);
    }

private:
    REGSAM m_view;
};

} // namespace

const Registry& systemRegistry() {
    static const Win32Registry registry(KEY_WOW64_32KEY);
    return registry;
}

const Registry& nativeRegistry() {
    // With no view flag Windows picks the view that matches the program's own bitness.
    static const Win32Registry registry(0);
    return registry;
}

} // namespace lz
