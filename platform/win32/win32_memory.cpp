// The nothrow allocation forms the core uses, straight on the C library's heap. The runtime's
// own nothrow forms wrap the throwing ones in a try block, which would link the whole exception
// runtime, with its name demangler and printf, into a saver that never throws.
#include <cstdlib>
#include <new>

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return std::malloc(size != 0 ? size : 1);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return std::malloc(size != 0 ? size : 1);
}
