/*
 * Carries texts and exceptions over to C callers. Texts become heap copies that the caller owns. A
 * caught exception is thrown once more to find its type, then wrapped and returned as a handle.
 */
#include "ombix/capi/boundary.h"

#include <algorithm>

namespace Ombix {

namespace {

/// Stands in for what a host's own table may throw that is no `std::exception`.
class UnknownException final : public std::exception {
public:
    [[nodiscard]] const char* what() const noexcept override { return "unknown exception"; }
};

}  // namespace

Null_Argument::Null_Argument(const char* name) : Exception("The argument \"%1\" is null.") {
    addParam(name);
}

std::uint16_t* newUtf16Copy(const String& text) {
    const std::uint16_t* units = text.toUtf16();
    // One more unit for the terminating 0, which `toUtf16` supplies.
    const std::size_t length = std::size_t{text.getLength()} + 1;
    auto* copy = new std::uint16_t[length];
    std::copy_n(units, length, copy);
    return copy;
}

Ombix_Error currentError() noexcept {
    try {
        // Needs an exception in flight, so call this only from a catch block. `Exception` comes
        // first because it is also a `std::exception`, and the later handler would keep only its
        // text.
        throw;
    } catch (const Exception& error) {
        return handleOf(wrapException(error));
    } catch (const std::exception& error) {
        return handleOf(wrapStdException(error));
    } catch (...) {
        return handleOf(wrapStdException(UnknownException()));
    }
}

}  // namespace Ombix
