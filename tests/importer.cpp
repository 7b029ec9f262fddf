#include "importer.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace importer {

// Programs that load a library of their choosing are built without a path.
#ifdef HALLBLOCK_LIBRARY_PATH
Library& builtLibrary() {
    static Library library(HALLBLOCK_LIBRARY_PATH);
    return library;
}
#endif

bool readTable(Library& fmu, fmi2Component c, unsigned count, std::vector<double>& values) {
    std::vector<fmi2ValueReference> refs;
    for (fmi2ValueReference vr = 0; vr < count; ++vr) {
        refs.push_back(vr);
    }
    values.assign(refs.size(), 0.0);
    return fmu.fmi2GetReal(c, refs.data(), refs.size(), values.data()) == fmi2OK;
}

void Recorder::clear() {
    log.clear();
    allocations = 0;
    failAt = 0;
    foreignFrees = 0;
}

Recorder& recorder() {
    static Recorder instance;
    return instance;
}

void logger(fmi2ComponentEnvironment environment, fmi2String instanceName, fmi2Status status,
            fmi2String category, fmi2String message, ...) {
    va_list args;
    va_start(args, message);
    std::string text = formattedList(message, args);
    va_end(args);
    recorder().log.push_back({environment, instanceName != nullptr ? instanceName : "<null>",
                              status, category != nullptr ? category : "<null>", message,
                              std::move(text)});
}

void* allocateMemory(std::size_t nobj, std::size_t size) {
    Recorder& r = recorder();
    ++r.allocations;
    if (r.failAt != 0 && r.allocations == r.failAt) {
        return nullptr;
    }
    // Filled with a pattern rather than zeros: the library must not rely on
    // a cleared block.
    const std::size_t bytes = nobj * size == 0 ? 1 : nobj * size;
    void* block = std::malloc(bytes);
    std::fill_n(static_cast<unsigned char*>(block), bytes, 0xA5);
    r.liveBlocks.insert(block);
    return block;
}

void freeMemory(void* obj) {
    Recorder& r = recorder();
    if (r.liveBlocks.erase(obj) == 0) {
        ++r.foreignFrees;
        return;
    }
    std::free(obj);
}

std::string formatted(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = formattedList(format, args);
    va_end(args);
    return text;
}

std::string formattedList(const char* format, va_list arguments) {
    char text[1024];
    std::vsnprintf(text, sizeof text, format, arguments);
    return text;
}

const fmi2CallbackFunctions callbacks = {logger, allocateMemory, freeMemory, nullptr,
                                         const_cast<fmi2CallbackFunctions*>(&callbacks)};

double clockAfter(int steps, double start) {
    double t = start;
    for (int i = 0; i < steps; ++i) {
        t = 0.01 + t;
    }
    return t;
}

std::string digits(double x) {
    char text[40];
    std::snprintf(text, sizeof text, "%.16g", x);
    return text;
}

// Written out from the bits in the form glibc's printf("%a") gives, which is
// the form of the reference files: C runtimes differ in how they print %a
// (the Windows ones among them), the bits do not.
std::string hex(double x) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    const bool negative = (bits >> 63) != 0;
    const auto biased = static_cast<int>((bits >> 52) & 0x7ff);
    std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    std::string text = negative ? "-" : "";
    if (biased == 0x7ff) {
        return text + (fraction == 0 ? "inf" : "nan");
    }
    if (biased == 0 && fraction == 0) {
        return text + "0x0p+0";
    }
    // Subnormal numbers keep the exponent of the smallest normal one and a
    // leading 0.
    const int exponent = biased == 0 ? -1022 : biased - 1023;
    text += biased == 0 ? "0x0" : "0x1";
    if (fraction != 0) {
        text += '.';
        for (int shift = 48; shift >= 0 && fraction != 0; shift -= 4) {
            text += "0123456789abcdef"[(fraction >> shift) & 0xf];
            fraction &= (std::uint64_t{1} << shift) - 1;
        }
    }
    text += exponent < 0 ? "p-" : "p+";
    text += std::to_string(exponent < 0 ? -exponent : exponent);
    return text;
}

} // namespace importer
