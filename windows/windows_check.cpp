// Loads hallblock.dll out of an unpacked hallblock.fmu, from the platform
// folder HALLBLOCK_PLATFORM of the build (win64, win32), the way an importer on
// Windows does (LoadLibrary, then GetProcAddress for every function) and holds
// it to what the Linux suite holds the shared object to: the refusals and
// their messages, the path made from a resource location with a drive letter,
// and the reference trajectory bit for bit.
//
// Usage: hallblock_windows_check <unpacked FMU folder> <reference trajectory>
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "check_report.h"
#include "fmi/messages.h"
#include "importer.h"
#include "shared/model_identity.h"
#include "shared/model_instance.h"
#include "trajectory.h"

namespace {

using hallblock::Refusal;

// Gives the format, not the finished text. For refusals without arguments the two are the same,
// which is why the table below uses it for both.
const char* messageOf(Refusal refusal) {
    return hallblock::messageFormat(refusal);
}

using check_report::expect;
using check_report::expectEqual;

// The handle is the address of the record; the path and the clock are read
// from it, as no FMI function reports them.
const hallblock::ModelInstance& recordOf(fmi2Component c) {
    // The cast checks nothing: this program and the DLL must be built with the same layout of
    // ModelInstance, and the reference is valid only until fmi2FreeInstance.
    return *static_cast<const hallblock::ModelInstance*>(c);
}

// Holds the recorder to exactly one message and compares everything the logger was given. The
// caller empties the recorder beforehand, or messages from earlier calls are counted too. The
// format and the formatted message are compared separately, so a wrong argument shows up even if
// the format is right.
void expectOneError(const std::string& label, const void* environment, const char* instanceName,
                    const char* format, const std::string& message) {
    const importer::Recorder& record = importer::recorder();
    expect(record.log.size() == 1, label + ": one message logged");
    // A missing message is already counted as a failure; returning here keeps log[0] from reading
    // an empty vector.
    if (record.log.empty()) {
        return;
    }
    const importer::LogEntry& entry = record.log[0];
    expect(entry.environment == environment, label + ": environment");
    expectEqual(entry.instanceName, instanceName, label + ": instance name");
    expect(entry.status == fmi2Error, label + ": status fmi2Error");
    expectEqual(entry.category, "error", label + ": category");
    expectEqual(entry.format, format, label + ": format");
    expectEqual(entry.message, message, label + ": message");
}

// Neither function takes a component, so they can be called before there is an instance.
void checkVersion(importer::Library& fmu) {
    expectEqual(fmu.fmi2GetVersion(), "2.0", "fmi2GetVersion");
    expectEqual(fmu.fmi2GetTypesPlatform(), "default", "fmi2GetTypesPlatform");
}

void checkRefusals(importer::Library& fmu) {
    // A set of callbacks without allocateMemory. Its environment is its own address, a value that
    // is not null and belongs to no other set, so a refusal that logs a null or foreign
    // environment is noticed.
    static const fmi2CallbackFunctions noAllocate = {
        importer::logger, nullptr, importer::freeMemory, nullptr,
        const_cast<fmi2CallbackFunctions*>(&noAllocate)};
    const char* guid = hallblock::modelGuid;
    // A prefix of the right GUID, so a comparison that stops at the end of the shorter string
    // would wrongly accept it.
    const std::string wrongGuid = std::string(guid).substr(0, 19);
    const fmi2CallbackFunctions* ok = &importer::callbacks;
    const struct {
        const char* label;
        const char* instanceName;
        fmi2Type type;
        const char* guid;
        const fmi2CallbackFunctions* functions;
        // Which allocation fails, counted from 1; 0 lets them all succeed. The record is allocated
        // first and the name second.
        std::size_t failAt;
        // Whether the logger should receive the environment from the callbacks or a null pointer.
        bool componentEnvironment; // or null
        // The name the message should carry: with an empty instance name the logger gets "?",
        // otherwise the name passed in.
        const char* loggedName;
        const char* format;
        std::string message;
    } refusals[] = {
        {"empty name", "", fmi2CoSimulation, guid, ok, 0, false, "?",
         messageOf(Refusal::missingInstanceName), messageOf(Refusal::missingInstanceName)},
        {"no allocateMemory", "room", fmi2CoSimulation, guid, &noAllocate, 0, true, "room",
         messageOf(Refusal::missingMemoryCallback), messageOf(Refusal::missingMemoryCallback)},
        {"null GUID", "room", fmi2CoSimulation, nullptr, ok, 0, true, "room",
         messageOf(Refusal::missingGuid), messageOf(Refusal::missingGuid)},
        {"half the GUID", "room", fmi2CoSimulation, wrongGuid.c_str(), ok, 0, false, "room",
         messageOf(Refusal::wrongGuid),
         importer::formatted(messageOf(Refusal::wrongGuid), wrongGuid.c_str(), guid)},
        {"model exchange", "room", fmi2ModelExchange, guid, ok, 0, false, "room",
         messageOf(Refusal::notCoSimulation), messageOf(Refusal::notCoSimulation)},
        {"no memory for the record", "room", fmi2CoSimulation, guid, ok, 1, true, "room",
         messageOf(Refusal::outOfMemoryForInstance), messageOf(Refusal::outOfMemoryForInstance)},
        {"no memory for the name", "room", fmi2CoSimulation, guid, ok, 2, true, "room",
         messageOf(Refusal::outOfMemoryForName), messageOf(Refusal::outOfMemoryForName)},
    };
    importer::Recorder& record = importer::recorder();
    for (const auto& r : refusals) {
        // Emptied for each case, so that the single message counted further down is this case's
        // own.
        record.clear();
        record.failAt = r.failAt;
        const fmi2Component c = fmu.fmi2Instantiate(
            r.instanceName, r.type, r.guid, "file:///C:/res", r.functions, fmi2False, fmi2False);
        expect(c == nullptr, std::string(r.label) + ": refused");
        expectOneError(r.label,
                       r.componentEnvironment ? r.functions->componentEnvironment : nullptr,
                       r.loggedName, r.format, r.message);
        // Matters most when the name's allocation fails: the record already exists by then and has
        // to be given back before the refusal returns.
        expect(record.liveBlocks.empty(), std::string(r.label) + ": nothing left allocated");
    }
}

// The stop time 0.05 ends an interval of 0.1, and an infinite one alike.
void checkStopTime(importer::Library& fmu) {
    importer::Recorder& record = importer::recorder();
    // With an infinite interval the call can end only because the stop time is tested at the inner
    // steps, not just at the end of the interval.
    for (const double size : {0.1, static_cast<double>(INFINITY)}) {
        const std::string label = "stop time, interval " + std::to_string(size);
        record.clear();
        const fmi2Component c =
            fmu.fmi2Instantiate("room", fmi2CoSimulation, hallblock::modelGuid, nullptr,
                                &importer::callbacks, fmi2False, fmi2False);
        expect(c != nullptr, label + ": instantiated");
        // The calls below need an instance. The failure is already counted, so the check gives up.
        if (c == nullptr) {
            return;
        }
        expect(fmu.fmi2SetupExperiment(c, fmi2False, 0.0, 0.0, fmi2True, 0.05) == fmi2OK,
               label + ": fmi2SetupExperiment");
        expect(fmu.fmi2EnterInitializationMode(c) == fmi2OK,
               label + ": fmi2EnterInitializationMode");
        expect(fmu.fmi2ExitInitializationMode(c) == fmi2OK, label + ": fmi2ExitInitializationMode");
        expect(fmu.fmi2DoStep(c, 0.0, size, fmi2True) == fmi2Error,
               label + ": fmi2DoStep past the stop time");
        // Six steps: the clock reaches 0.05 after five and is not yet past it.
        expectEqual(importer::hex(recordOf(c).time), importer::hex(0.060000000000000005),
                    label + ": clock after the refusal");
        // The message is expected with a null environment and the name "hallblock", although the
        // instance was created as "room". The format is filled with 0.06 while the clock holds
        // 0.060000000000000005, so it must print too few digits to tell them apart.
        const char* pastStopTime = messageOf(Refusal::stopTimeExceeded);
        expectOneError(label, nullptr, "hallblock", pastStopTime,
                       importer::formatted(pastStopTime, 0.06, 0.05));
        fmu.fmi2FreeInstance(c);
    }
}

// Creates an instance only to read the path made from `location`. Failures come back as text in
// angle brackets, so they appear as the actual value in the caller's comparison.
std::string resourcePath(importer::Library& fmu, const std::string& location) {
    const fmi2Component c =
        fmu.fmi2Instantiate("room", fmi2CoSimulation, hallblock::modelGuid, location.c_str(),
                            &importer::callbacks, fmi2False, fmi2False);
    if (c == nullptr) {
        return "<not instantiated>";
    }
    const char* path = recordOf(c).resourcePath;
    // Copied into a string before the instance is freed, since the path belongs to the instance.
    const std::string result = path != nullptr ? path : "<null>";
    fmu.fmi2FreeInstance(c);
    return result;
}

void checkResourceLocation(importer::Library& fmu, const std::string& unpacked) {
    // The cases cover a drive letter after three slashes and after one, %20 turned into a space,
    // and a server name turned into a UNC path. A closing backslash is added when missing and not
    // doubled when the location already ends in a slash.
    const struct {
        const char* location;
        const char* path;
    } cases[] = {
        {"file:///C:/Program%20Files/room/resources", "C:\\Program Files\\room\\resources\\"},
        {"file:/D:/room/resources/", "D:\\room\\resources\\"},
        {"file://server/share/resources", "\\\\server\\share\\resources\\"},
    };
    for (const auto& k : cases) {
        expectEqual(resourcePath(fmu, k.location), k.path, k.location);
    }

    // The location of a folder of the unpacked FMU, as an importer writes it,
    // must give a path that Windows finds the files under.
    std::string location = "file:///" + unpacked + "/binaries/" HALLBLOCK_PLATFORM;
    for (char& ch : location) {
        ch = ch == '\\' ? '/' : ch;
    }
    const std::string path = resourcePath(fmu, location);
    expectEqual(path, unpacked + "\\binaries\\" HALLBLOCK_PLATFORM "\\", location);
    // Asks the file system rather than comparing text. The invalid value is tested on its own,
    // because it has every bit set and its directory bit says nothing.
    const DWORD attributes = GetFileAttributesA((path + "hallblock.dll").c_str());
    expect(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0,
           "the DLL is found under " + path);
}

// Reads the reference rows, runs the model and compares the two as text, so rows match only if
// their hexadecimal numbers agree in every digit.
void checkTrajectory(importer::Library& fmu, const char* referenceFile) {
    std::ifstream file(referenceFile);
    expect(file.good(), std::string("reference trajectory ") + referenceFile + " opened");
    std::vector<std::string> expected;
    for (std::string line; std::getline(file, line);) {
        // Removed before the test for an empty line, so a line with nothing but a carriage return
        // is skipped, and a row does not differ merely by its line ending.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty() && line[0] != '#') {
            expected.push_back(line);
        }
    }
    // Also catches a reference that could not be read: with no rows on either side, the row
    // comparison alone would find nothing wrong.
    expect(expected.size() == 97, "97 communication points in the reference");
    // Earlier checks provoke messages on purpose; without this they would count against the
    // reference run.
    importer::recorder().clear();
    const std::vector<std::string> actual = trajectory::run(fmu, hallblock::modelGuid);
    check_report::expectSameRows(actual, expected);
    expect(importer::recorder().log.empty(), "nothing logged in the reference run");
}

} // namespace

int main(int argc, char** argv) {
    return check_report::run(
        argc, argv, "binaries/" HALLBLOCK_PLATFORM "/hallblock.dll",
        [](const std::string& unpacked, const char* reference) {
            {
                // The platform macro must be a string literal, as it is joined with its neighbours
                // before the + is applied. The inner block ends the Library's life, and with it
                // the use of the DLL, before the memory is counted.
                importer::Library fmu(unpacked + "\\binaries\\" HALLBLOCK_PLATFORM
                                                 "\\hallblock.dll");
                checkVersion(fmu);
                checkRefusals(fmu);
                checkStopTime(fmu);
                checkResourceLocation(fmu, unpacked);
                checkTrajectory(fmu, reference);
            }
            // Once the DLL is unloaded, as at the end of an importer's run.
            const importer::Recorder& record = importer::recorder();
            // The recorder belongs to this program and not to the DLL, so it can still be read
            // after the unload.
            expect(record.liveBlocks.empty(), "every block given back");
            expect(record.foreignFrees == 0, "no block freed that was not handed out");
        });
}
