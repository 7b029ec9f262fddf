// Loads the FMI 3.0 hallblock.dll out of an unpacked hallblock-fmi3.fmu, from
// the platform folder HALLBLOCK_PLATFORM of the build (x86_64-windows,
// x86-windows), the way an importer on Windows does (LoadLibrary, then
// GetProcAddress for all 75 functions) and holds it to what the Linux suite
// holds the shared object to: the messages the library formats itself, which must read as on Linux
// (infinities, exponents, '#'), the resource path kept as given, and the
// reference trajectory bit for bit.
//
// Usage: hallblock_windows_check_fmi3 <unpacked FMU folder> <reference trajectory>
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cmath>
#include <string>
#include <vector>

#include "check_report.h"
#include "fmi3/instance.h"
#include "importer3.h"
#include "shared/model_identity.h"
#include "trajectory3.h"

namespace {

using check_report::expect;
using check_report::expectEqual;

void expectOneError(const std::string& label, const std::string& text) {
    const std::vector<importer3::Message>& log = importer3::messages();
    expect(log.size() == 1, label + ": one message logged");
    if (log.empty()) {
        return;
    }
    expect(log[0].status == fmi3Error, label + ": status fmi3Error");
    expect(log[0].environment == &importer3::environment, label + ": environment");
    expectEqual(log[0].category, "logStatusError", label + ": category");
    expectEqual(log[0].text, text, label + ": message");
}

fmi3Instance instantiate(importer3::Library& fmu, const char* token, const char* path) {
    return fmu.fmi3InstantiateCoSimulation("room", token, path, false, true, false, false, nullptr,
                                           0, &importer3::environment, importer3::logMessage,
                                           nullptr);
}

void checkInstantiation(importer3::Library& fmu) {
    expectEqual(fmu.fmi3GetVersion(), "3.0", "fmi3GetVersion");
    importer3::messages().clear();
    expect(instantiate(fmu, "{7c6b#1}", nullptr) == nullptr, "wrong token refused");
    expectOneError("wrong token", std::string("fmi3InstantiateCoSimulation: Wrong instantiation "
                                              "token {7c6b##1}. Expected ") +
                                      hallblock::modelGuid + ".");
    importer3::messages().clear();
    const char* path = "C:\\Program Files\\room\\resources\\";
    const fmi3Instance c = instantiate(fmu, hallblock::modelGuid, path);
    expect(c != nullptr, "instantiated");
    if (c != nullptr) {
        const char* kept = static_cast<const hallblock::fmi3::Instance*>(c)->session.resourcePath;
        expectEqual(kept != nullptr ? kept : "<null>", path, "resource path kept as given");
        fmu.fmi3FreeInstance(c);
    }
    expect(importer3::messages().empty(), "nothing logged for a good instance");
}

// Formatted by the library: with the Windows C runtime's printf these would
// read "-1.#INF", "1e+020" and the like.
void checkFormattedMessages(importer3::Library& fmu) {
    const struct {
        bool stopTimeDefined;
        double point, size;
        const char* text;
    } cases[] = {
        {false, 0.0, -INFINITY, "fmi3DoStep: The communication step size -inf is not positive."},
        {false, 0.0, 1e20, "Unreachable communication interval end: 1e+20 from model time 0"},
        {true, 0.0, 0.1, "Exceeded model finish time: 0.06 > 0.05"},
    };
    for (const auto& k : cases) {
        const fmi3Instance c = instantiate(fmu, hallblock::modelGuid, nullptr);
        expect(c != nullptr, k.text);
        if (c == nullptr) {
            continue;
        }
        expect(fmu.fmi3EnterInitializationMode(c, false, 0.0, 0.0, k.stopTimeDefined, 0.05) ==
                       fmi3OK &&
                   fmu.fmi3ExitInitializationMode(c) == fmi3OK,
               "initialized");
        importer3::messages().clear();
        fmi3Boolean flags[3];
        fmi3Float64 last = 0.0;
        expect(fmu.fmi3DoStep(c, k.point, k.size, true, &flags[0], &flags[1], &flags[2], &last) ==
                   fmi3Error,
               std::string(k.text) + ": refused");
        expectOneError(k.text, k.text);
        fmu.fmi3FreeInstance(c);
    }
}

void checkTrajectory(importer3::Library& fmu, const char* referenceFile) {
    const std::vector<std::string> expected = trajectory3::referenceRows(referenceFile);
    expect(expected.size() == 97, "97 communication points in the reference");
    const std::vector<std::string> actual = trajectory3::run(fmu, hallblock::modelGuid);
    check_report::expectSameRows(actual, expected);
}

} // namespace

int main(int argc, char** argv) {
    return check_report::run(
        argc, argv, "the FMI 3.0 binaries/" HALLBLOCK_PLATFORM "/hallblock.dll",
        [](const std::string& unpacked, const char* reference) {
            importer3::Library fmu(unpacked + "\\binaries\\" HALLBLOCK_PLATFORM "\\hallblock.dll");
            checkInstantiation(fmu);
            checkFormattedMessages(fmu);
            checkTrajectory(fmu, reference);
        });
}
