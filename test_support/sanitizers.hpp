// Whether the tests run in the sanitizers' build, which checks memory rather than scores
// and runs several times slower: long numeric trials run one case there and all of them in
// the other build.
#pragma once

namespace eyewall::test_support {

#if defined(__SANITIZE_ADDRESS__)  // g++
inline constexpr bool kSanitizedBuild = true;
#elif defined(__has_feature)  // clang++
inline constexpr bool kSanitizedBuild = __has_feature(address_sanitizer);
#else
inline constexpr bool kSanitizedBuild = false;
#endif

}  // namespace eyewall::test_support
