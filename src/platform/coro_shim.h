// Chooses the coroutine header: the standard one where the library has it,
// <experimental/coroutine> on toolchains (Debian's Emscripten) that only
// ship that. Everything else names cf::coro::…
#pragma once

#if __has_include(<coroutine>) && !defined(CF_USE_EXPERIMENTAL_COROUTINE)
#include <coroutine>
namespace cf::coro {
using std::coroutine_handle;
using std::noop_coroutine;
using std::suspend_always;
using std::suspend_never;
}  // namespace cf::coro
#else
#include <experimental/coroutine>
namespace cf::coro {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace cf::coro
#endif
