#pragma once

// The standard coroutine names wherever the routines are built. A standard library that has only
// the Coroutines TS header (the libc++ of the web build's Emscripten) gets the same names in std,
// so Routine and every routine read the same on each compiler; clang accepts the TS header's
// coroutine_traits under C++20.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::noop_coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
