#pragma once

#include "engine/Assert.h"

#include <optional>
#include <string>
#include <utility>

namespace zimbly {

// The outcome of I/O, SQL or HTTP: a value or an error text. The caller must look at it.
template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : content(std::move(value)) {}
    static Result Failure(std::string message) {
        Result r;
        r.message = std::move(message);
        return r;
    }

    bool ok() const { return content.has_value(); }
    explicit operator bool() const { return ok(); }
    // The value; only of a result that is ok().
    T& value() {
        ExpectValue();
        return *content;
    }
    const T& value() const {
        ExpectValue();
        return *content;
    }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    // Empty when ok().
    const std::string& error() const { return message; }

private:
    Result() = default;
    void ExpectValue() const {
        ZIMBLY_ASSERT(content.has_value() && "a failed Result has no value: test ok() first and handle error()");
    }
    std::optional<T> content;
    std::string message;
};

// A Result without a value.
struct Ok {};
using Status = Result<Ok>;
inline Status Success() { return Status(Ok{}); }

}  // namespace zimbly
