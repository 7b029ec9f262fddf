// Arbitrary sequences of calls into the exported functions, as a careless or
// hostile importer might make them: up to four instances at once, handles
// null or live, value references in and out of the table, reals of every
// kind (NaN, infinities, subnormals, the largest), negative and huge
// intervals, stop times anywhere, allocations that fail. Besides what the
// sanitizers see, every call must leave the library's promises standing:
// refused requests touch nothing, reads give the table's bits, the clock
// never runs back, a refusal to step is logged, no block outlives its
// instance.
//
// The input is read front to back: an operation byte, a handle byte, then
// the operation's arguments. Past the end every read gives zeros.
#include <math.h>

#include <algorithm>
#include <cfloat>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "c_importer.h"
#include "fmi/messages.h"
#include "fmi2/fmi2_functions.h"
#include "fuzz_support.h"
#include "shared/model_identity.h"
#include "shared/model_instance.h"

namespace {

using hallblock::ModelInstance;

constexpr std::size_t tableSize = 28;

using fuzz_support::require;
using fuzz_support::sameBits;

class Input : public fuzz_support::ByteReader {
  public:
    using ByteReader::ByteReader;

    std::uint32_t u32() {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            value |= static_cast<std::uint32_t>(byte()) << (8 * i);
        }
        return value;
    }

    double raw() {
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) {
            bits |= static_cast<std::uint64_t>(byte()) << (8 * i);
        }
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    // A selector byte: one of the values worth trying, or eight raw bytes.
    double real() {
        static const double named[] = {
            0.0,     -0.0,       1.0,          -1.0,         0.5,           0.01,
            0.015,   0.1,        1.0 / 3.0,    300.0,        3600.0,        28800.0,
            290.0,   87725000.0, 2147483647.5, 2147483648.0, -2147483649.0, 1e6,
            1e13, // reachable, but some 10^15 steps away
            1e17, // beyond the point where the clock stops moving
            DBL_MAX, -DBL_MAX,   DBL_MIN,      4.9e-324,     INFINITY,      -INFINITY,
            NAN,     -NAN};
        const std::uint8_t selector = byte();
        const std::size_t count = sizeof named / sizeof named[0];
        return selector < count ? named[selector] : raw();
    }

    int integer() {
        static const int named[] = {0, 1, -1, 2, 5, INT32_MIN, INT32_MAX};
        const std::uint8_t selector = byte();
        const std::size_t count = sizeof named / sizeof named[0];
        return selector < count ? named[selector] : static_cast<int>(u32());
    }

    // Mostly a reference of the table, sometimes one just past it, now and
    // then any 32-bit value.
    fmi2ValueReference reference() {
        const std::uint8_t selector = byte();
        if (selector >= 0xF0) {
            return u32();
        }
        return selector % 32;
    }

    // Up to 63 bytes; the string ends at the first zero byte among them.
    std::string text() {
        std::string value;
        const std::size_t length = byte() % 64;
        for (std::size_t i = 0; i < length; ++i) {
            value.push_back(static_cast<char>(byte()));
        }
        return value;
    }
};

// A string in a block of exactly its length and NUL, so that a read past its
// end, or a use once the call has returned, is an error AddressSanitizer
// sees.
class ExactString {
  public:
    explicit ExactString(const std::string& text)
        : block_(new char[std::strlen(text.c_str()) + 1]) {
        std::strcpy(block_, text.c_str());
    }
    ~ExactString() { delete[] block_; }
    ExactString(const ExactString&) = delete;
    ExactString& operator=(const ExactString&) = delete;
    const char* get() const { return block_; }

  private:
    char* block_;
};

// The importer's side: an allocator that hands out blocks of exactly the size
// asked for, filled with a pattern, and fails when told to; a logger that
// checks every message.
struct Importer {
    std::map<void*, std::size_t> liveBlocks;
    int allocations = 0;
    int failAt = 0; // the allocation number that fails; 0: none
    int messages = 0;
    const char* lastFormat = nullptr; // the table's entry of the latest message
};

Importer importer;

void* allocateMemory(std::size_t nobj, std::size_t size) {
    ++importer.allocations;
    if (importer.allocations == importer.failAt || (size != 0 && nobj > SIZE_MAX / size)) {
        return nullptr;
    }
    const std::size_t bytes = nobj * size;
    void* block = std::malloc(bytes == 0 ? 1 : bytes);
    std::memset(block, 0xA5, bytes);
    importer.liveBlocks[block] = bytes;
    return block;
}

void freeMemory(void* obj) {
    require(importer.liveBlocks.erase(obj) == 1, "only blocks handed out are freed");
    std::free(obj);
}

void logger(fmi2ComponentEnvironment, fmi2String instanceName, fmi2Status status,
            fmi2String category, fmi2String message, ...) {
    // The library logs with constant formats only, those of its table: text
    // from outside is an argument, never the format.
    const char* known = nullptr;
    for (const hallblock::RefusalMessage& entry : hallblock::refusalMessages) {
        if (std::strcmp(entry.format, message) == 0) {
            known = entry.format;
        }
    }
    require(known != nullptr, "a known message format");
    importer.lastFormat = known;
    require(instanceName != nullptr && status == fmi2Error && std::strcmp(category, "error") == 0,
            "an error with a name, in category \"error\"");
    char text[512];
    va_list args;
    va_start(args, message);
    std::vsnprintf(text, sizeof text, message, args);
    va_end(args);
    ++importer.messages;
}

const fmi2CallbackFunctions fullCallbacks = {logger, allocateMemory, freeMemory, nullptr, nullptr};
const fmi2CallbackFunctions noLogger = {nullptr, allocateMemory, freeMemory, nullptr, nullptr};
const fmi2CallbackFunctions noAllocate = {logger, nullptr, freeMemory, nullptr, nullptr};
const fmi2CallbackFunctions noFree = {logger, allocateMemory, nullptr, nullptr, nullptr};

// One instance the importer holds, and what it knows of it.
struct Slot {
    fmi2Component c = nullptr;
    std::string name;
    double clock = 0.0;     // the clock as last seen
    std::size_t blocks = 0; // blocks its creation left allocated
};

struct Session {
    Slot slots[4];
    double stepsLeft = fuzz_support::stepBudget;
};

const ModelInstance& recordOf(fmi2Component c) {
    return *static_cast<const ModelInstance*>(c);
}

// What holds for every live instance after every call.
void checkInstances(const Session& session) {
    std::size_t blocks = 0;
    for (const Slot& slot : session.slots) {
        if (slot.c == nullptr) {
            continue;
        }
        const ModelInstance& m = recordOf(slot.c);
        require(m.functions == &fullCallbacks, "the callbacks stay in place");
        require(std::strcmp(m.instanceName, slot.name.c_str()) == 0, "the name stays");
        require(sameBits(m.stepSize, hallblock::integrationStep), "the step stays 0.01");
        require(m.time >= slot.clock, "the clock never runs back");
        if (m.resourcePath != nullptr) {
            require(importer.liveBlocks.count(m.resourcePath) == 1, "the path is a live block");
        }
        blocks += slot.blocks;
    }
    require(importer.liveBlocks.size() == blocks, "no block but those of live instances");
}

void instantiate(Input& in, Slot& slot) {
    if (slot.c != nullptr) {
        fmi2FreeInstance(slot.c);
        slot = Slot{};
    }
    const std::uint8_t flags = in.byte();
    std::string name;
    bool nullName = false;
    switch (flags & 3) {
    case 0:
        name = "room";
        break;
    case 1:
        name = "";
        break;
    case 2:
        nullName = true;
        break;
    default:
        name = in.text();
        break;
    }
    int type = fmi2CoSimulation;
    switch ((flags >> 2) & 3) {
    case 1:
        type = fmi2ModelExchange;
        break;
    case 2:
        type = in.integer();
        break;
    default:
        break;
    }
    std::string guid = hallblock::modelGuid;
    bool nullGuid = false;
    switch ((flags >> 4) & 3) {
    case 2:
        guid = in.text();
        break;
    case 3:
        nullGuid = true;
        break;
    default:
        break;
    }
    const fmi2CallbackFunctions* functions = &fullCallbacks;
    const std::uint8_t which = in.byte();
    if ((flags >> 6) == 3) {
        const fmi2CallbackFunctions* const choices[] = {nullptr, &noLogger, &noAllocate, &noFree};
        functions = choices[which % 4];
    }
    const int failAfter = in.byte() % 8;
    const bool nullLocation = in.byte() % 4 == 0;
    const std::string location = in.text();

    const ExactString nameBlock(name);
    const ExactString guidBlock(guid);
    const ExactString locationBlock(location);
    const std::size_t before = importer.liveBlocks.size();
    const int messagesBefore = importer.messages;
    importer.allocations = 0;
    importer.failAt = failAfter;
    fmi2Component c =
        instantiateWithTypeValue(fmi2Instantiate, nullName ? nullptr : nameBlock.get(), type,
                                 nullGuid ? nullptr : guidBlock.get(),
                                 nullLocation ? nullptr : locationBlock.get(), functions);
    importer.failAt = 0;

    // Created exactly when nothing is missing or wrong and the record and the
    // name could be allocated; a failed path allocation is no refusal.
    const bool callbacksUsable = functions == &fullCallbacks;
    const bool accepted = callbacksUsable && !nullName && nameBlock.get()[0] != '\0' && !nullGuid &&
                          std::strcmp(guidBlock.get(), hallblock::modelGuid) == 0 &&
                          type == fmi2CoSimulation && failAfter != 1 && failAfter != 2;
    require((c != nullptr) == accepted, "created exactly when nothing is refused");
    const bool logs = functions != nullptr && functions->logger != nullptr;
    require(importer.messages - messagesBefore == (accepted || !logs ? 0 : 1),
            "every refusal logs one message, a success none");
    if (c == nullptr) {
        require(importer.liveBlocks.size() == before, "a refusal leaves no block behind");
        return;
    }
    slot.c = c;
    slot.name = nameBlock.get();
    slot.blocks = importer.liveBlocks.size() - before;
    const ModelInstance& m = recordOf(c);
    require(m.time == 0.0 && m.stopTimeDefined == 0, "a new instance starts at 0");
    for (double value : m.values) {
        require(sameBits(value, 0.0), "a new instance's table is all zeros");
    }
}

// Whether the latest message is the one of `refusal`.
bool isLast(hallblock::Refusal refusal) {
    return importer.lastFormat != nullptr &&
           std::strcmp(importer.lastFormat, hallblock::messageFormat(refusal)) == 0;
}

// Steps over the interval, unless that would take more steps than the input
// has left. A far but reachable interval end is a fair request (1e13 s from
// now is some 10^15 steps, days of work), and so is a far stop time that ends
// the loop of an infinite interval; fmi2DoStep has no bound of its own for
// them, and asking for them proves nothing but the fuzzer's patience, so such
// calls are left out. Interval ends the clock can never reach, with no stop
// time it gets past first, are made: the library must refuse them at once.
void doStep(Input& in, Session& session, Slot* slot, fmi2Component c) {
    const double point = in.real();
    const double size = in.real();
    const int noSetPrior = in.integer();
    const int messagesBefore = importer.messages;
    if (c == nullptr) {
        require(fmi2DoStep(c, point, size, noSetPrior) == fmi2Error, "no step without instance");
        return;
    }
    const ModelInstance& m = recordOf(c);
    const double clock = m.time;
    const double step = m.stepSize;
    const double tEnd = point + size;
    const bool ahead = size != 0.0 && tEnd > clock;
    // The clock, which grows by additions of the step, gets past a value
    // exactly when an addition still moves it there.
    const double lastBelow = nextafter(tEnd, -INFINITY);
    const bool endReached = clock + step >= tEnd || (!isinf(tEnd) && lastBelow + step > lastBelow);
    const bool stopTimeEnds =
        m.stopTimeDefined != 0 && (clock > m.stopTime || m.stopTime + step > m.stopTime);
    const bool unreachable = ahead && !endReached && !stopTimeEnds;
    if (ahead && !unreachable) {
        double end = endReached ? tEnd : INFINITY;
        if (m.stopTimeDefined != 0 && m.stopTime < end) {
            end = m.stopTime;
        }
        // A stop time behind the clock ends the call at once: no steps, and
        // no budget given back.
        const double steps = std::max(0.0, (end - clock) / step) + 2.0;
        if (!(steps <= session.stepsLeft)) {
            return;
        }
        session.stepsLeft -= steps;
    }
    importer.lastFormat = nullptr;
    const fmi2Status status = fmi2DoStep(c, point, size, noSetPrior);
    require(status == fmi2OK || status == fmi2Error, "fmi2DoStep says OK or Error");
    require(importer.messages - messagesBefore == (status == fmi2Error ? 1 : 0),
            "a refused step logs one message, a step none");
    if (!ahead || unreachable) {
        require(sameBits(m.time, clock), "no step when the interval ends behind or never");
        require(status == (unreachable ? fmi2Error : fmi2OK), "refused only when unreachable");
    }
    if (unreachable) {
        require(isLast(hallblock::Refusal::unreachableIntervalEnd),
                "an unreachable end is refused as such");
    } else if (status == fmi2Error) {
        require(isLast(hallblock::Refusal::stopTimeExceeded),
                "any other refusal is the stop time's");
        require(m.stopTimeDefined != 0 && m.time > m.stopTime, "refused only past the stop time");
    } else if (ahead) {
        require(!(tEnd > m.time), "a step that is not refused reaches the interval end");
    }
    if (ahead && !endReached && !unreachable) {
        require(status == fmi2Error, "an end the clock never reaches ends at the stop time");
    }
    if (slot != nullptr) {
        require(m.time >= clock, "the clock never runs back");
        slot->clock = m.time;
    }
}

enum class Access { real, integer, boolean };

// How fmi2GetInteger reads an entry: truncated toward zero where that fits,
// the most negative integer for everything else, NaN included.
fmi2Integer asInteger(double x) {
    if (x > -2147483649.0 && x < 2147483648.0) {
        return static_cast<fmi2Integer>(x);
    }
    return INT32_MIN;
}

// One typed read or write of n elements. Refused requests (a reference past
// the table, a missing array) touch neither the table nor the values.
void access(Input& in, fmi2Component c, Access type, bool write) {
    const std::size_t n = in.byte() % 33;
    const std::uint8_t arrays = in.byte();
    std::vector<fmi2ValueReference> refs(n);
    bool inTable = true;
    for (fmi2ValueReference& vr : refs) {
        vr = in.reference();
        inTable = inTable && vr < tableSize;
    }
    std::vector<fmi2Real> reals(n);
    std::vector<fmi2Integer> integers(n);
    for (std::size_t i = 0; i < n; ++i) {
        reals[i] = write ? in.real() : -1.5;
        integers[i] = write ? in.integer() : -7;
    }
    // Exact copies, so that reading past nvr elements is seen.
    fmi2ValueReference* vr = n == 0 ? nullptr : new fmi2ValueReference[n];
    std::copy(refs.begin(), refs.end(), vr);
    fmi2Real* realValues = n == 0 ? nullptr : new fmi2Real[n];
    fmi2Integer* intValues = n == 0 ? nullptr : new fmi2Integer[n];
    std::copy(reals.begin(), reals.end(), realValues);
    std::copy(integers.begin(), integers.end(), intValues);
    const bool nullRefs = n > 0 && arrays % 16 == 1;
    const bool nullValues = n > 0 && arrays % 16 == 2;

    double before[tableSize] = {};
    if (c != nullptr) {
        std::memcpy(before, recordOf(c).values, sizeof before);
    }
    const fmi2ValueReference* refArg = nullRefs ? nullptr : vr;
    fmi2Status status = fmi2Error;
    switch (type) {
    case Access::real:
        status = write ? fmi2SetReal(c, refArg, n, nullValues ? nullptr : realValues)
                       : fmi2GetReal(c, refArg, n, nullValues ? nullptr : realValues);
        break;
    case Access::integer:
        status = write ? fmi2SetInteger(c, refArg, n, nullValues ? nullptr : intValues)
                       : fmi2GetInteger(c, refArg, n, nullValues ? nullptr : intValues);
        break;
    case Access::boolean:
        status = write ? fmi2SetBoolean(c, refArg, n, nullValues ? nullptr : intValues)
                       : fmi2GetBoolean(c, refArg, n, nullValues ? nullptr : intValues);
        break;
    }
    const bool acceptable = c != nullptr && (n == 0 || (inTable && !nullRefs && !nullValues));
    require(status == (acceptable ? fmi2OK : fmi2Error), "refused exactly when unusable");
    if (c != nullptr && (!acceptable || !write)) {
        require(std::memcmp(before, recordOf(c).values, sizeof before) == 0,
                "a read or a refused write changes no entry");
    }
    if (!acceptable || write) {
        for (std::size_t i = 0; i < n; ++i) {
            require(sameBits(realValues[i], reals[i]) && intValues[i] == integers[i],
                    "a write or a refused read changes no value");
        }
    } else if (type == Access::real) {
        for (std::size_t i = 0; i < n; ++i) {
            require(sameBits(realValues[i], recordOf(c).values[vr[i]]), "a read gives the bits");
        }
    } else if (type == Access::integer) {
        for (std::size_t i = 0; i < n; ++i) {
            require(intValues[i] == asInteger(recordOf(c).values[vr[i]]),
                    "truncated toward zero, or the most negative integer");
        }
    } else {
        for (std::size_t i = 0; i < n; ++i) {
            require(intValues[i] == (recordOf(c).values[vr[i]] == 1.0 ? 1 : 0),
                    "true exactly for 1.0");
        }
    }
    if (acceptable && write) {
        // The last write to an entry wins.
        std::vector<bool> seen(tableSize);
        for (std::size_t i = n; i-- > 0;) {
            if (seen[vr[i]]) {
                continue;
            }
            seen[vr[i]] = true;
            const double expected = type == Access::real      ? reals[i]
                                    : type == Access::integer ? static_cast<double>(integers[i])
                                    : integers[i] != 0        ? 1.0
                                                              : 0.0;
            require(sameBits(recordOf(c).values[vr[i]], expected), "the last write wins");
        }
    }
    delete[] vr;
    delete[] realValues;
    delete[] intValues;
}

void strings(Input& in, fmi2Component c) {
    const fmi2ValueReference vr[2] = {in.reference(), in.reference()};
    fmi2String values[2] = {"kept", "kept"};
    const std::size_t n = in.byte() % 3;
    require(fmi2GetString(c, vr, n, values) == fmi2Error, "strings are refused");
    require(fmi2SetString(c, vr, n, values) == fmi2Error, "strings are refused");
    require(std::strcmp(values[0], "kept") == 0 && std::strcmp(values[1], "kept") == 0,
            "a refused read writes nothing");
}

void continuousStates(Input& in, fmi2Component c) {
    const std::size_t nx = in.byte() % 4;
    fmi2Real* x = nx == 0 ? nullptr : new fmi2Real[nx];
    for (std::size_t i = 0; i < nx; ++i) {
        x[i] = -2.5;
    }
    const fmi2Status status = fmi2GetContinuousStates(c, x, nx);
    require(status == (c != nullptr && nx == 1 ? fmi2OK : fmi2Error), "exactly one state");
    if (status == fmi2OK) {
        require(sameBits(x[0], recordOf(c).values[25]), "the state is the stored heat");
    }
    delete[] x;
}

// The functions offered only as fixed answers write nothing through their
// output arguments.
void fixedAnswers(Input& in, fmi2Component c) {
    const bool live = c != nullptr;
    fmi2Status status = fmi2Pending;
    fmi2Real real = -3.5;
    fmi2Integer integer = -9;
    fmi2Boolean boolean = 7;
    fmi2String string = "kept";
    int stateStore = 0;
    fmi2FMUstate state = &stateStore;
    std::size_t size = 12345;
    fmi2Byte bytes[4] = {1, 2, 3, 4};
    const fmi2ValueReference vr[1] = {in.reference()};
    const fmi2Integer order[1] = {in.integer()};
    fmi2Real values[1] = {-4.5};
    const fmi2Real known[1] = {in.real()};
    const fmi2StatusKind kind = fmi2DoStepStatus;

    require(fmi2GetStatus(c, kind, &status) == (live ? fmi2OK : fmi2Error), "status");
    require(fmi2GetRealStatus(c, kind, &real) == (live ? fmi2OK : fmi2Error), "status");
    require(fmi2GetIntegerStatus(c, kind, &integer) == (live ? fmi2OK : fmi2Error), "status");
    require(fmi2GetBooleanStatus(c, kind, &boolean) == (live ? fmi2OK : fmi2Error), "status");
    require(fmi2GetStringStatus(c, kind, &string) == (live ? fmi2Discard : fmi2Error), "status");
    require(fmi2GetFMUstate(c, &state) == (live ? fmi2Discard : fmi2Error), "state");
    require(fmi2SetFMUstate(c, state) == (live ? fmi2Discard : fmi2Error), "state");
    require(fmi2FreeFMUstate(c, &state) == (live ? fmi2Discard : fmi2Error), "state");
    require(fmi2SerializedFMUstateSize(c, state, &size) == (live ? fmi2Discard : fmi2Error),
            "state");
    require(fmi2SerializeFMUstate(c, state, bytes, sizeof bytes) ==
                (live ? fmi2Discard : fmi2Error),
            "state");
    require(fmi2DeSerializeFMUstate(c, bytes, sizeof bytes, &state) ==
                (live ? fmi2Discard : fmi2Error),
            "state");
    require(fmi2GetDirectionalDerivative(c, vr, 1, vr, 1, known, values) ==
                (live ? fmi2Discard : fmi2Error),
            "derivatives");
    require(fmi2SetRealInputDerivatives(c, vr, 1, order, known) == fmi2Error, "derivatives");
    require(fmi2GetRealOutputDerivatives(c, vr, 1, order, values) == fmi2Error, "derivatives");
    require(fmi2CancelStep(c) == fmi2Error, "no cancelling");
    require(status == fmi2Pending && sameBits(real, -3.5) && integer == -9 && boolean == 7 &&
                std::strcmp(string, "kept") == 0 && state == &stateStore && size == 12345 &&
                bytes[0] == 1 && bytes[3] == 4 && sameBits(values[0], -4.5),
            "fixed answers write nothing");

    const std::string category = in.text();
    const fmi2String categories[2] = {category.c_str(), "error"};
    const int loggingOn = in.integer();
    const std::size_t count = in.byte() % 3;
    const fmi2Status logging = fmi2SetDebugLogging(c, loggingOn, count, categories);
    require(logging == (live ? fmi2OK : fmi2Error), "debug logging");
    require(std::strcmp(fmi2GetVersion(), "2.0") == 0, "version");
    require(std::strcmp(fmi2GetTypesPlatform(), "default") == 0, "platform");
}

void run(Input& in, Session& session) {
    for (int operation = 0; operation < fuzz_support::maxOperations && !in.done(); ++operation) {
        const std::uint8_t code = in.byte();
        const std::uint8_t target = in.byte();
        Slot& slot = session.slots[target & 3];
        // Now and then a null handle instead of the slot's instance.
        const bool nullHandle = (target & 0x30) == 0x30;
        fmi2Component c = nullHandle ? nullptr : slot.c;
        Slot* live = c != nullptr ? &slot : nullptr;
        switch (code % 17) {
        case 0:
            instantiate(in, slot);
            break;
        case 1:
            fmi2FreeInstance(c);
            if (live != nullptr) {
                slot = Slot{};
            }
            break;
        case 2: {
            const int toleranceDefined = in.integer();
            const double tolerance = in.real();
            const double startTime = in.real();
            const int stopTimeDefined = in.integer();
            const double stopTime = in.real();
            const fmi2Status s = fmi2SetupExperiment(c, toleranceDefined, tolerance, startTime,
                                                     stopTimeDefined, stopTime);
            require(s == (live ? fmi2OK : fmi2Error), "setup");
            break;
        }
        case 3:
            require(fmi2EnterInitializationMode(c) == (live ? fmi2OK : fmi2Error), "enter");
            break;
        case 4:
            require(fmi2ExitInitializationMode(c) == (live ? fmi2OK : fmi2Error), "exit");
            break;
        case 5:
            require(fmi2Reset(c) == (live ? fmi2OK : fmi2Error), "reset");
            break;
        case 6:
            require(fmi2Terminate(c) == (live ? fmi2OK : fmi2Error), "terminate");
            break;
        case 7:
            access(in, c, Access::real, true);
            break;
        case 8:
            access(in, c, Access::real, false);
            break;
        case 9:
            access(in, c, Access::integer, true);
            break;
        case 10:
            access(in, c, Access::integer, false);
            break;
        case 11:
            access(in, c, Access::boolean, true);
            break;
        case 12:
            access(in, c, Access::boolean, false);
            break;
        case 13:
            strings(in, c);
            break;
        case 14:
            continuousStates(in, c);
            break;
        case 15:
            doStep(in, session, live, c);
            break;
        default:
            fixedAnswers(in, c);
            break;
        }
        checkInstances(session);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    importer = Importer{};
    Session session;
    Input in(data, size);
    run(in, session);
    for (Slot& slot : session.slots) {
        fmi2FreeInstance(slot.c);
        slot = Slot{};
    }
    require(importer.liveBlocks.empty(), "every block given back");
    return 0;
}
