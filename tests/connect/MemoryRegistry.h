/*
 * Answers registry reads from a map of nodes that a test fills through addKey, set and lock. Node
 * paths and value names are folded to lower case on both writing and reading, so lookups ignore
 * the case of ASCII letters, while subkey names keep their first spelling. Opening a key hands out
 * a copy of its node, so keys must be prepared before the code under test opens them.
 */
#pragma once

#include "platform/Registry.h"

#include <map>
#include <variant>

namespace lz::test {

// A registry held in memory for the discovery tests on machines that have none;
// the real registry is tested under Wine in the platform tests.
class MemoryRegistry final : public Registry {
public:
    using Value = std::variant<std::u16string, std::int32_t>;

    // Creates the key and its parents; subkeys enumerate in creation order.
    void addKey(RegistryRoot root, const std::u16string& path) {
        // Walks the path from the top: for A\B it makes A and then A\B, listing B under A. The
        // first part is listed under the empty path.
        std::u16string sofar;
        for (std::size_t start = 0;;) {
            const std::size_t sep = path.find(u'\\', start);
            // At the last part sep is npos, and the count is then larger than what remains, so
            // substr takes the rest.
            const std::u16string part = path.substr(start, sep - start);
            const std::u16string parent = sofar;
            sofar = sofar.empty() ? part : sofar + u"\\" + part;
            // A part is listed with its parent only when its key is new, so a repeated call adds
            // no duplicate child.
            if (!m_keys.count({root, fold(sofar)})) {
                m_keys[{root, fold(sofar)}];
                m_keys[{root, fold(parent)}].children.push_back(part);
            }
            if (sep == std::u16string::npos) {
                break;
            }
            start = sep + 1;
        }
    }
    void set(RegistryRoot root, const std::u16string& path, const std::u16string& name,
             Value value) {
        addKey(root, path);
        m_keys[{root, fold(path)}].values[fold(name)] = std::move(value);
    }
    // A key that is listed by its parent but refuses to open.
    void lock(RegistryRoot root, const std::u16string& path) {
        addKey(root, path);
        m_keys[{root, fold(path)}].locked = true;
    }

    // Null stands for a missing and for a locked key alike.
    std::unique_ptr<RegistryKey> open(RegistryRoot root, std::u16string_view path) const override {
        const auto it = m_keys.find({root, fold(std::u16string(path))});
        if (it == m_keys.end() || it->second.locked) {
            return nullptr;
        }
        return std::make_unique<Key>(it->second);
    }

private:
    struct Node {
        std::map<std::u16string, Value> values;
        std::vector<std::u16string> children;
        bool locked = false;
    };
    class Key final : public RegistryKey {
    public:
        explicit Key(Node node) : m_node(std::move(node)) {}
        std::optional<std::u16string> readText(std::u16string_view name) const override {
            const auto it = m_node.values.find(fold(std::u16string(name)));
            if (it == m_node.values.end()) {
                return std::nullopt;
            }
            // A number is readable as text, 1 as u"1"; readInteger does not convert the other way.
            if (const auto* i = std::get_if<std::int32_t>(&it->second)) {
                const std::string digits = std::to_string(*i);
                return std::u16string(digits.begin(), digits.end());
            }
            return std::get<std::u16string>(it->second);
        }
        std::optional<std::int32_t> readInteger(std::u16string_view name) const override {
            const auto it = m_node.values.find(fold(std::u16string(name)));
            if (it == m_node.values.end()) {
                return std::nullopt;
            }
            if (const auto* i = std::get_if<std::int32_t>(&it->second)) {
                return *i;
            }
            return std::nullopt;
        }
        std::vector<std::u16string> subkeyNames() const override { return m_node.children; }

    private:
        Node m_node;
    };

    // Letters outside A to Z stay as they are, so Ó and ó remain different names.
    static std::u16string fold(std::u16string s) {
        for (auto& c : s) {
            if (c >= u'A' && c <= u'Z') {
                c = static_cast<char16_t>(c + 32);
            }
        }
        return s;
    }

    std::map<std::pair<RegistryRoot, std::u16string>, Node> m_keys;
};

} // namespace lz::test
