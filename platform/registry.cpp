/*
 * Keeps each root as a flat map from a whole lower-case key path to its named values. Levels exist
 * only as text within the path, so a key can be set without its parents, and `deleteKey` finds the
 * keys below by their prefix.
 */
#include "platform/registry.h"

#include <map>

namespace tessara::registry {
namespace {

using Values = std::map<std::string, std::string>;
using Keys = std::map<std::string, Values>;

Keys& keysOf(Root root) {
    static Keys classes;
    static Keys localMachine;
    return root == Root::Classes ? classes : localMachine;
}

// Changes ASCII letters only, whatever the locale.
std::string lowerCase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

} // namespace

void setValue(Root root, std::string_view key, std::string_view name, std::string_view value) {
    keysOf(root)[lowerCase(key)][lowerCase(name)] = value;
}

std::optional<std::string> getValue(Root root, std::string_view key, std::string_view name) {
    const auto values = keysOf(root).find(lowerCase(key));
    // A missing key and a missing name both answer nothing, which differs from a stored empty
    // value.
    if (values == keysOf(root).end())
        return std::nullopt;
    const auto value = values->second.find(lowerCase(name));
    if (value == values->second.end())
        return std::nullopt;
    return value->second;
}

void deleteKey(Root root, std::string_view key) {
    const std::string name = lowerCase(key);
    // The added backslash spares siblings: deleting "a" takes "a\b" but leaves "ab".
    std::erase_if(keysOf(root),
                  [&](const auto& entry) { return entry.first == name || entry.first.starts_with(name + '\\'); });
}

} // namespace tessara::registry
