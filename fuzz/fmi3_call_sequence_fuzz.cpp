// Arbitrary sequences of FMI 3.0 calls, in any order and with any arguments,
// as a careless or hostile importer might make them: up to three instances,
// handles null or live, value references in and out of the declared ones,
// counts that do not match, missing arrays, reals of every kind, allocations
// that fail. Besides what the sanitizers see, every call must keep the
// library's promises: a call either does its work or answers fmi3Error, which
// leaves the instance in the error state and is logged once when logging is
// on; refused requests touch nothing; reads give the table's bits; the clock
// moves only forward, or back to 0 on reset; every message is finished text
// without a line end and with every '#' doubled; no block outlives its
// instance.
//
// The input is read front to back: an operation byte, a slot byte, then the
// operation's arguments. Past the end every read gives zeros.
#include <math.h>

#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "failing_allocation.h"
#include "fmi3/fmi3_functions.h"
#include "fmi3/instance.h"
#include "fuzz_support.h"
#include "shared/model_identity.h"

namespace {

using hallblock::fmi3::Instance;
using hallblock::fmi3::State;

constexpr fmi3ValueReference timeReference = 28;

using fuzz_support::require;
using fuzz_support::sameBits;

class Input : public fuzz_support::ByteReader {
  public:
    using ByteReader::ByteReader;

    double real() {
        static const double named[] = {0.0,     -0.0,     1.0,      -1.0,      0.5,  0.01,
                                       0.015,   0.1,      5.0,      60.0,      1e15, 1e20,
                                       DBL_MAX, -DBL_MAX, INFINITY, -INFINITY, NAN,  4.9e-324};
        const std::uint8_t selector = byte();
        const std::size_t count = sizeof named / sizeof named[0];
        if (selector < count) {
            return named[selector];
        }
        return static_cast<double>(selector) / 16.0;
    }

    fmi3ValueReference reference() {
        const std::uint8_t selector = byte();
        return selector >= 0xF0 ? 0xFFFFFFFFu : selector % 32;
    }
};

struct Message {
    fmi3Status status;
    std::string category;
};

std::vector<Message> messages;

void logMessage(fmi3InstanceEnvironment, fmi3Status status, fmi3String category,
                fmi3String message) {
    require(category != nullptr && message != nullptr, "a category and a message");
    const std::size_t length = std::strlen(message);
    require(length == 0 || message[length - 1] != '\n', "no line end");
    for (std::size_t i = 0; i < length; ++i) {
        if (message[i] == '#') {
            require(i + 1 < length && message[i + 1] == '#', "'#' doubled");
            ++i;
        }
    }
    messages.push_back({status, category});
}

struct Slot {
    fmi3Instance handle = nullptr;
    bool loggingOn = false; // all categories, as instantiated or last switched
    bool errorsLogged = false;
};

const Instance& recordOf(fmi3Instance handle) {
    return *static_cast<const Instance*>(handle);
}

// What every call must leave standing: on fmi3Error the error state and, with
// the error category on, one message; on success no error message.
void checkOutcome(const Slot& slot, fmi3Status status, std::size_t messagesBefore) {
    require(status == fmi3OK || status == fmi3Warning || status == fmi3Error, "a known status");
    const std::size_t logged = messages.size() - messagesBefore;
    if (slot.handle == nullptr) {
        return;
    }
    if (status == fmi3Error) {
        require(recordOf(slot.handle).session.state == State::error,
                "an error leaves the error state");
        require(logged == (slot.errorsLogged ? 1u : 0u), "an error is logged once");
        if (logged == 1) {
            require(messages.back().status == fmi3Error &&
                        messages.back().category == "logStatusError",
                    "logged as an error");
        }
    } else {
        for (std::size_t i = messagesBefore; i < messages.size(); ++i) {
            require(messages[i].status != fmi3Error, "no error message on success");
        }
    }
}

std::vector<double> tableOf(fmi3Instance handle) {
    const Instance& m = recordOf(handle);
    std::vector<double> table(std::begin(m.model.values), std::end(m.model.values));
    table.push_back(m.model.time);
    return table;
}

bool sameTable(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in(data, size);
    failing_allocation::Record& allocation = failing_allocation::record();
    allocation = {};
    messages.clear();
    Slot slots[3];
    double steps = 0.0;
    for (int op = 0; op < fuzz_support::maxOperations && !in.done(); ++op) {
        const std::uint8_t operation = in.byte();
        Slot& slot = slots[in.byte() % 3];
        const std::size_t before = messages.size();
        fmi3Instance c = slot.handle;
        switch (operation % 12) {
        case 0: { // instantiate into a free slot
            if (c != nullptr) {
                break;
            }
            const std::uint8_t flags = in.byte();
            const bool loggingOn = (flags & 1) != 0;
            allocation.failAt = (flags & 0x30) == 0x30 ? allocation.allocations + 1 + flags % 3 : 0;
            const char* token = (flags & 2) != 0 ? "{not the token#}" : hallblock::modelGuid;
            c = fmi3InstantiateCoSimulation((flags & 4) != 0 ? "" : "room", token,
                                            (flags & 8) != 0 ? "/tmp/res/" : nullptr, false,
                                            loggingOn, (flags & 0x40) != 0, false, nullptr, 0,
                                            nullptr, logMessage, nullptr);
            allocation.failAt = 0;
            const std::size_t logged = messages.size() - before;
            require(c != nullptr || logged == (loggingOn ? 1u : 0u), "a refusal is logged once");
            require(c == nullptr || logged == 0, "nothing logged for an instance");
            if (c != nullptr) {
                require(recordOf(c).session.state == State::instantiated, "a new instance");
                slot = {c, loggingOn, loggingOn};
            }
            break;
        }
        case 1: // free, sometimes a null handle
            fmi3FreeInstance(c);
            slot = {};
            break;
        case 2: {
            const double start = in.real();
            const bool stopDefined = (in.byte() & 1) != 0;
            const double stop = in.real();
            const fmi3Status s =
                fmi3EnterInitializationMode(c, false, 0.0, start, stopDefined, stop);
            checkOutcome(slot, s, before);
            break;
        }
        case 3:
            checkOutcome(slot, fmi3ExitInitializationMode(c), before);
            break;
        case 4:
        case 5: { // get or set up to three values
            const std::size_t n = in.byte() % 4;
            const std::uint8_t shape = in.byte();
            fmi3ValueReference vr[3];
            double values[3];
            for (std::size_t i = 0; i < 3; ++i) {
                vr[i] = in.reference();
                values[i] = in.real();
            }
            const std::size_t nValues = (shape & 1) != 0 ? (n + 1) % 4 : n;
            const fmi3ValueReference* vrs = (shape & 2) != 0 ? nullptr : vr;
            double* array = (shape & 4) != 0 ? nullptr : values;
            const std::vector<double> copy(values, values + 3);
            if (c == nullptr) {
                require((operation % 12 == 4
                             ? fmi3GetFloat64(nullptr, vrs, n, array, nValues)
                             : fmi3SetFloat64(nullptr, vrs, n, array, nValues)) == fmi3Error,
                        "a null instance is refused");
                break;
            }
            const std::vector<double> table = tableOf(c);
            const fmi3Status s = operation % 12 == 4 ? fmi3GetFloat64(c, vrs, n, array, nValues)
                                                     : fmi3SetFloat64(c, vrs, n, array, nValues);
            checkOutcome(slot, s, before);
            if (s != fmi3OK) {
                require(sameTable(tableOf(c), table), "a refused request touches nothing");
                require(sameTable(std::vector<double>(values, values + 3), copy),
                        "a refused request writes nothing");
            } else if (operation % 12 == 4) {
                require(sameTable(tableOf(c), table), "a read changes nothing");
                for (std::size_t i = 0; i < n; ++i) {
                    require(
                        sameBits(values[i], vr[i] == timeReference ? table.back() : table[vr[i]]),
                        "a read gives the table's bits");
                }
            }
            break;
        }
        case 6: { // step, within the budget
            const double point = in.real();
            const double stepSize = in.real();
            if (c == nullptr) {
                break;
            }
            const Instance& m = recordOf(c);
            // The loop runs to the interval end or to just past a finite stop
            // time; an end it never reaches is refused before any step.
            double bound = point + stepSize;
            if (m.model.stopTimeDefined != 0 && isfinite(m.model.stopTime) &&
                !(m.model.stopTime + 0.02 >= bound)) {
                bound = m.model.stopTime + 0.02;
            }
            if (m.session.state == State::stepMode && stepSize > 0.0 && isfinite(bound) &&
                bound > m.model.time) {
                const double due = (bound - m.model.time) / 0.01;
                if (!(due + steps <= fuzz_support::stepBudget)) {
                    break;
                }
                steps += due;
            }
            const double clock = m.model.time;
            fmi3Boolean flags[3] = {true, true, true};
            fmi3Float64 last = NAN;
            const fmi3Status s =
                fmi3DoStep(c, point, stepSize, true, &flags[0], &flags[1], &flags[2], &last);
            checkOutcome(slot, s, before);
            require(!(m.model.time < clock), "the clock never runs back");
            if (s == fmi3OK) {
                require(!flags[0] && !flags[1] && !flags[2], "no event, no stop, no early return");
                require(sameBits(last, m.model.time), "lastSuccessfulTime is the clock");
            }
            break;
        }
        case 7:
            checkOutcome(slot, fmi3Terminate(c), before);
            break;
        case 8: {
            const fmi3Status s = fmi3Reset(c);
            checkOutcome(slot, s, before);
            if (c != nullptr) {
                require(s == fmi3OK && recordOf(c).model.time == 0.0 &&
                            recordOf(c).session.state == State::instantiated,
                        "reset gives a new instance");
            }
            break;
        }
        case 9: { // switch logging, by name or all at once
            const bool on = (in.byte() & 1) != 0;
            const std::uint8_t which = in.byte() % 4;
            const fmi3String names[] = {"logStatusError", "logStatusWarning", "other#"};
            const fmi3Status s = which == 0 ? fmi3SetDebugLogging(c, on, 0, nullptr)
                                            : fmi3SetDebugLogging(c, on, 1, &names[which - 1]);
            checkOutcome(slot, s, before);
            if (c != nullptr && (which == 0 || which == 1)) {
                slot.errorsLogged = on;
            }
            break;
        }
        case 10: { // what the model does not offer
            fmi3FMUState state = nullptr;
            const std::vector<double> table = c != nullptr ? tableOf(c) : std::vector<double>();
            const fmi3Status s =
                (in.byte() & 1) != 0 ? fmi3GetFMUState(c, &state) : fmi3EnterEventMode(c);
            require(s == fmi3Error && state == nullptr, "refused");
            checkOutcome(slot, s, before);
            if (c != nullptr) {
                require(sameTable(tableOf(c), table), "a refusal touches nothing");
            }
            break;
        }
        case 11: { // a type the model has no variable of
            const std::size_t n = in.byte() % 2;
            const fmi3ValueReference vr[] = {in.reference()};
            fmi3Int32 value[] = {7};
            const fmi3Status s = fmi3GetInt32(c, vr, n, value, n);
            checkOutcome(slot, s, before);
            require(value[0] == 7, "nothing written");
            break;
        }
        }
    }
    for (Slot& slot : slots) {
        fmi3FreeInstance(slot.handle);
    }
    require(allocation.liveBlocks.empty(), "no block outlives its instance");
    require(allocation.foreignFrees == 0, "only blocks handed out are freed");
    return 0;
}
