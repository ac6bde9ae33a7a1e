/*
 * Stands in for the registry where there is none: both views share one stateless object whose open
 * gives null.
 */
#include "platform/Registry.h"

namespace lz {

namespace {

class NoRegistry final : public Registry {
public:
    std::unique_ptr<RegistryKey> open(RegistryRoot, std::u16string_view) const override {
        return nullptr;
    }
};

} // namespace

const Registry& systemRegistry() {
    static const NoRegistry registry;
    return registry;
}

const Registry& nativeRegistry() {
    return systemRegistry();
}

} // namespace lz
