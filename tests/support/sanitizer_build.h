// Whether the tests are built with the address sanitizer. Such a build
// holds freed memory back and shadows every byte, and runs byte loops many
// times slower: a test of a memory bound tells its figures there instead of
// bounding them.
#pragma once

namespace peltori::testing {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool SanitizerBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool SanitizerBuild = true;
#else
constexpr bool SanitizerBuild = false;
#endif
#else
constexpr bool SanitizerBuild = false;
#endif

}  // namespace peltori::testing
