#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lz {

enum class RegistryRoot { CurrentUser, LocalMachine };

// An open registry key, read access only; closed when destroyed.
class RegistryKey {
public:
    virtual ~RegistryKey() = default;
    // The value as text whatever its stored type (numbers in decimal), or
    // nothing when the value is missing.
    virtual std::optional<std::u16string> readText(std::u16string_view name) const = 0;
    // A 32-bit integer value; nothing when it is missing or stored as another type.
    virtual std::optional<std::int32_t> readInteger(std::u16string_view name) const = 0;
    // The names of the subkeys, in the order the registry enumerates them.
    virtual std::vector<std::u16string> subkeyNames() const = 0;
};

class Registry {
public:
    virtual ~Registry() = default;
    // Nothing when the key does not open.
    virtual std::unique_ptr<RegistryKey> open(RegistryRoot root,
                                              std::u16string_view path) const = 0;
};

// The machine's registry through its 32-bit view, where the 32-bit programs
// (Microsip among them) keep their keys; on POSIX no key opens.
const Registry& systemRegistry();
// The registry in the running program's own view (64-bit for a 64-bit program),
// where software of the program's bitness registers; on POSIX no key opens.
const Registry& nativeRegistry();

} // namespace lz
