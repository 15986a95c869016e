#pragma once

#include <cstdint>
#include <string_view>

// The run-time errors the module can stop with, by their numbers.
enum class ErrorCode : uint8_t {
    IllegalFunctionCall = 5,
    Overflow = 6,
    TypeMismatch = 13,
};

constexpr std::string_view errorText(ErrorCode code) {
    switch (code) {
    case ErrorCode::IllegalFunctionCall: return "Illegal function call";
    case ErrorCode::Overflow: return "Overflow";
    case ErrorCode::TypeMismatch: return "Type mismatch";
    }
    return "Unprintable error";
}

// Thrown by a failing operation; the module's error report catches it.
struct ModuleError {
    ErrorCode code;
};

[[noreturn]] inline void illegalFunctionCall() {
    throw ModuleError{ErrorCode::IllegalFunctionCall};
}
